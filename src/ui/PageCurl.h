#pragma once

#include <QEvent>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QVariantAnimation;
struct Platform;

// The view transition between two screens of a stack: the old page curls up and away to show the
// new one, or the new page curls down over the old. Drawn as an overlay from grabbed pictures of
// both views; the views themselves are left alone.
class PageCurl : public QWidget {
    Q_OBJECT

public:
    enum class Direction { Up, Down };

    // Sent to the incoming screen right before it is pictured: a screen with per-appearance work
    // does it then, once, and counts its showing after the curl as that same appearance.
    static QEvent::Type prepareEvent();

    // Starts a transition of `seconds` (scaled by the platform's animations) over `host`; `done`
    // runs once it is over, unless `host` is destroyed first. At zero length it is over on the next
    // turn of the main queue.
    static void transition(Platform& platform, QWidget* host, QWidget* from, QWidget* to,
                           const QRect& toFrame, Direction direction, double seconds,
                           std::function<void()> done);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PageCurl(QWidget* host, QPixmap from, QPixmap to, QPoint toOffset, Direction direction);

    QPixmap fromPicture;
    QPixmap toPicture;
    QPoint toOffset;
    Direction direction;
    double progress = 0;
};
