#pragma once

#include <QString>

class QWidget;

// The colours of the home screen that the camera screens and their dialogs share, so they read
// as the same app: ink on paper, green buttons with a cream edge.
namespace AppLook {

inline const QString ink = QStringLiteral("#4a2f1b");
inline const QString paper = QStringLiteral("#fbf6e9");
inline const QString button = QStringLiteral("#2f5d3a");
inline const QString buttonPressed = QStringLiteral("#3f7a4d");
inline const QString buttonEdge = QStringLiteral("#f2e6c9");

// The home screen's button, for QPushButton and QToolButton alike.
QString buttonStyle();
// Gives `widget` and everything in it the body face at `size` points.
void useBodyFace(QWidget* widget, int size);
// The "Open Image" dialog on paper, in the app's faces and buttons.
void dressFileDialog(QWidget* dialog);

} // namespace AppLook
