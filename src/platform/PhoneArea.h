#pragma once

#include <QRect>

class QWidget;

// The part of a top-level window that the phone's screens and the sheets over them use: all of
// it, unless the window is wider than the layouts (a landscape screen filled), where they stand
// in the middle.
QRect phoneArea(const QWidget* window);
void setPhoneArea(QWidget* window, const QRect& area);
