#pragma once

#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

// Controls the challenge screens share, in the app's paper look.
namespace DetailControls {

// A rounded green button with a caption.
QPushButton* actionButton(QWidget* screen, const QString& caption, const QRect& frame);

} // namespace DetailControls
