/*
 * Grabs a widget into a PNG, creating the folder first; a null widget or unset variable is quietly
 * skipped.
 */
#include "common/Screenshots.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("LARKWAY_SCREENSHOTS");
    if (folder.isEmpty() || !widget)
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")), "PNG");
}
