#include "ui/PageCurl.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "ui/Animations.h"

PageCurl::PageCurl(QWidget* host, QPixmap from, QPixmap to, QPoint toOffset, Direction direction)
    : QWidget(host), fromPicture(std::move(from)), toPicture(std::move(to)), toOffset(toOffset),
      direction(direction)
{
    // Covers the whole stack, so taps during the turn reach no screen.
    setGeometry(host->rect());
    raise();
    show();
}

QEvent::Type PageCurl::prepareEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void PageCurl::transition(Platform& platform, QWidget* host, QWidget* from, QWidget* to,
                          const QRect& toFrame, Direction direction, double seconds,
                          std::function<void()> done)
{
    const int length = platform.animations.milliseconds(seconds);
    if (length <= 0 || !host) {
        platform.queue.after(0, std::move(done), host);
        return;
    }
    if (to->size() != toFrame.size())
        to->resize(toFrame.size());
    QEvent prepare(prepareEvent());
    QCoreApplication::sendEvent(to, &prepare);
    auto* curl = new PageCurl(host, from ? from->grab() : QPixmap(), to->grab(), toFrame.topLeft(),
                              direction);
    auto* animation = new QVariantAnimation(curl);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(length);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, curl, [curl](const QVariant& value) {
        curl->progress = value.toDouble();
        curl->update();
    });
    connect(animation, &QVariantAnimation::finished, curl, [curl, done = std::move(done)] {
        curl->deleteLater();
        done();
    });
    animation->start();
}

void PageCurl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    // Up: the old page lifts from the bottom edge and rolls away over the top.
    // Down: the new page unrolls from the top over the old one.
    const bool up = direction == Direction::Up;
    const QPixmap& below = up ? toPicture : fromPicture;
    const QPoint belowAt = up ? toOffset : QPoint();
    const QPixmap& page = up ? fromPicture : toPicture;
    const QPoint pageAt = up ? QPoint() : toOffset;
    painter.drawPixmap(belowAt, below);

    const double p = up ? progress : 1.0 - progress;
    const int edge = int((1.0 - p) * h); // the page's lower edge; above it the page still lies flat
    const int fold = int(qMin(0.18 * h, double(edge)) * (1.0 - p * 0.6));
    painter.save();
    painter.setClipRect(0, 0, width(), edge);
    painter.drawPixmap(pageAt, page);
    painter.restore();

    if (fold <= 0 || edge <= 0 || edge >= h)
        return;
    // The rolled-over back of the page: a pale band with a soft shadow beneath it.
    const QRectF band(0, edge - fold, width(), fold);
    QLinearGradient shadow(0, edge, 0, qMin(h, edge + fold / 2 + 6));
    shadow.setColorAt(0, QColor(0, 0, 0, 90));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(0, edge, width(), fold / 2 + 6), shadow);
    QLinearGradient back(0, band.top(), 0, band.bottom());
    back.setColorAt(0, QColor(0xd9, 0xcf, 0xb8));
    back.setColorAt(0.7, QColor(0xf7, 0xf1, 0xe1));
    back.setColorAt(1, QColor(0xc9, 0xbd, 0xa2));
    painter.fillRect(band, back);
}
