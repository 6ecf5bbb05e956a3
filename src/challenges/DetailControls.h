#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;
class WebView;

// The pieces every challenge detail screen is made of, in the app's paper look.
namespace DetailControls {

// The back arrow at the top left of the header band.
QPushButton* backButton(QWidget* screen);
// The screen's title in the header band.
QLabel* headerLabel(QWidget* screen, const QString& title);
// The description page's web view: transparent, not opaque, clipping to its bounds.
WebView* descriptionView(QWidget* screen, const QRect& frame);
// A rounded green button with a caption.
QPushButton* actionButton(QWidget* screen, const QString& caption, const QRect& frame);

} // namespace DetailControls
