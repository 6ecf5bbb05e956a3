#include "ui/AppLook.h"

#include <QFont>
#include <QWidget>

#include "ui/AppFonts.h"
#include "ui/KeyboardNavigation.h"
#include "ui/TapAreas.h"

namespace AppLook {

QString buttonStyle()
{
    return QStringLiteral("QPushButton, QToolButton { color: white; background: %1;"
                          " border: 2px solid %2; border-radius: 8px; padding: 6px 14px; }"
                          "QPushButton:pressed, QToolButton:pressed { background: %3; }"
                          "QPushButton:disabled, QToolButton:disabled { color: #c9d3c6; }")
        .arg(button, buttonEdge, buttonPressed);
}

void useBodyFace(QWidget* widget, int size)
{
    const QFont face = AppFonts::font(AppFonts::body, size);
    widget->setFont(face);
    // A style sheet on the widget hands its children the application's font, not this one;
    // the face named in the sheet reaches them all, laid out once polished.
    widget->setStyleSheet(QStringLiteral("* { font-family: \"%1\"; font-size: %2px; }")
                              .arg(face.family())
                              .arg(size) +
                          widget->styleSheet());
}

void dressFileDialog(QWidget* dialog)
{
    // The folder row's small tool buttons keep their icons; only text buttons turn green.
    dialog->setStyleSheet(
        QStringLiteral("QFileDialog { background: %1; border: 1px solid #c9b48a; }"
                       "QLabel { color: %2; }"
                       "QListView, QTreeView, QLineEdit, QComboBox { background: white;"
                       " color: %2; border: 1px solid #c9b48a; border-radius: 4px; }"
                       "QListView::item:selected, QTreeView::item:selected { background: %3;"
                       " color: white; }")
            .arg(paper, ink, button) +
        QStringLiteral("QDialogButtonBox QPushButton { color: white; background: %1;"
                       " border: 2px solid %2; border-radius: 8px; padding: 6px 12px;"
                       " min-width: 60px; }"
                       "QDialogButtonBox QPushButton:pressed { background: %3; }"
                       "QDialogButtonBox QPushButton:disabled { color: #c9d3c6; }")
            .arg(button, buttonEdge, buttonPressed));
    useBodyFace(dialog, 13);
    // A window of its own: the ring and the wider taps of the app's window do not reach it.
    KeyboardNavigation::install(dialog);
    TapAreas::install(dialog);
}

} // namespace AppLook
