#pragma once

class MainQueue;
class QAbstractScrollArea;

// A phone's lists show a moment of their scroll indicator as they appear, so the player sees
// there is more below. Here the vertical bar's handle is drawn dark for that moment.
namespace ScrollIndicators {

// How long the indicator stands out.
constexpr double flashSeconds = 0.75;

// Once the list has laid out its rows: flashes its indicator when they do not all fit, and
// does nothing otherwise. Scrolling ends the flash early.
void flashWhenShown(QAbstractScrollArea* area, MainQueue& queue);
// Whether the indicator stands out now.
bool isFlashing(const QAbstractScrollArea* area);
// The phone's slim indicator over the content's right edge in place of a desktop scroll bar.
void useSlimIndicator(QAbstractScrollArea* area);

} // namespace ScrollIndicators
