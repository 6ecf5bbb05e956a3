#pragma once

#include <QString>

class QWidget;

// What a screen reader is told about the widgets that Qt cannot describe by itself: the tab bar
// and its tabs (painted, not widgets), the alerts, and the custom-painted views (the drawing
// canvas, the activity spinner). Qt asks the factory for each widget's interface; it goes in
// before the first window shows and may be installed again (it is installed once).
namespace AccessibleWidgets {

void install();

// A picture that only decorates (a frame, a ruled line, a card's background) is left out of what
// a screen reader reads: it stands in the tree as a plain filler with nothing to say.
void markDecorative(QWidget* widget);

// Tells the assistive technologies that `alert` is up, for them to read it out.
void announceAlert(QWidget* alert);

} // namespace AccessibleWidgets
