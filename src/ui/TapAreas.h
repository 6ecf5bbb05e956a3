#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAbstractButton;
class QMouseEvent;
class QWidget;

// Taps that miss a small button by a little still reach it, as on a phone, where a finger
// covers more than a button's picture: each button of the window takes the taps of an area at
// least 44 × 44 points about its middle, where nothing else on screen takes them, and what is
// drawn stays where it is. Where two areas meet, the tap goes to the nearer button.
class TapAreas : public QObject {
    Q_OBJECT

public:
    static constexpr int minimumSide = 44;

    // For every button of `window`, now and later.
    static void install(QWidget* window);

    // The button a tap at `point` (window coordinates) that no control took goes to, or none.
    static QAbstractButton* targetAt(QWidget* window, const QPoint& point);
    // The area whose taps `button` takes, in its window's coordinates: what shows of it, grown
    // to minimumSide each way about its middle, within the window.
    static QRect tapRect(const QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TapAreas(QWidget* window);
    // Hands the tap to the button, at the point of it nearest to where the finger is.
    void forward(QMouseEvent* event, QEvent::Type type);

    QWidget* window;
    // The button that took the press, until the release.
    QPointer<QAbstractButton> held;
    // A handed-on tap that the button did not take comes back up to the window: it ends here.
    bool forwarding = false;
};
