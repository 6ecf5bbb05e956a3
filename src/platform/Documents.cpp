/*
 * Keeps one cleaned folder path and joins file names to it with a slash.
 */
#include "platform/Documents.h"

#include <QDir>
#include <QStandardPaths>

Documents::Documents(QString folderPath) : folder(QDir::cleanPath(std::move(folderPath)))
{
    // Creates missing parents too, and succeeds when the folder is already there.
    QDir().mkpath(folder);
}

QString Documents::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/Documents");
}

QString Documents::filePath(const QString& name) const
{
    return folder + QLatin1Char('/') + name;
}
