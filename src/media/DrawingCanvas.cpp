/*
 * Turns mouse, pen and touch input into strokes on a two-layer drawing. The event handlers reduce
 * their events to touchesBegan(), touchesMoved() and touchesEnded(), which have to come in that
 * order: moves and ends with no begin before them are ignored. Moves paint opaque segments into
 * tempDrawImage, and the end of the stroke merges that layer into finished at the chosen opacity
 * and wipes it. strokeBounds ties these steps together, since merging, wiping and showing the
 * stroke all rely on it.
 */
#include "media/DrawingCanvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTouchEvent>

#include <cmath>

DrawingCanvas::DrawingCanvas(QWidget* parent) : QWidget(parent)
{
    // Without this attribute Qt delivers no touch events to the widget, and the touch cases in
    // event() would not run.
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Allowed because paintEvent() fills the whole damaged area with white before drawing; Qt then
    // skips erasing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

QSize DrawingCanvas::layerSize() const
{
    // Layers follow the screen's pixel density, so strokes stay sharp on high-DPI screens.
    const qreal scale = devicePixelRatioF();
    // Rounded up so the last partial pixel is covered: 101 units at a density of 1.5 give 152
    // pixels. At least one pixel each way, because a zero-sized QImage is null and null means an
    // empty canvas here.
    return QSize(std::max(1, int(std::ceil(width() * scale))),
                 std::max(1, int(std::ceil(height() * scale))));
}

QImage DrawingCanvas::blankLayer() const
{
    QImage layer(layerSize(), QImage::Format_ARGB32_Premultiplied);
    // Lets painters on the layer work in widget units, the same ones the pointer events use.
    layer.setDevicePixelRatio(devicePixelRatioF());
    layer.fill(Qt::transparent);
    return layer;
}

void DrawingCanvas::setMainImage(const QImage& image)
{
    if (image.isNull()) {
        clear();
        return;
    }
    finished = blankLayer();
    QPainter painter(&finished);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, width(), height()), image);
    painter.end();
    update();
}

void DrawingCanvas::clear()
{
    finished = QImage();
    update();
}

QImage DrawingCanvas::snapshot(qreal scale) const
{
    // Keeps a pixel ratio of 1, so a 300 by 200 canvas at scale 2 gives 600 by 400 pixels. A
    // stroke still in progress is not included.
    QImage drawing(QSize(qRound(width() * scale), qRound(height() * scale)),
                   QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    if (!finished.isNull()) {
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(), QSizeF(drawing.size())), finished);
    }
    return drawing;
}

void DrawingCanvas::touchesBegan(const QPointF& point)
{
    mouseSwiped = false;
    tracking = true;
    // Nothing is painted yet; the first move draws from here, and a tap puts its dot here.
    lastPoint = point;
}

void DrawingCanvas::touchesMoved(const QPointF& point)
{
    if (!tracking)
        return;
    mouseSwiped = true;
    // Full alpha, because the opacity is applied once to the whole layer. At 0.5, two overlapping
    // translucent segments would build up to 0.75 and show darker joints.
    strokeTo(point, 1);
}

void DrawingCanvas::touchesEnded()
{
    if (!tracking)
        return;
    tracking = false;
    // A tap without movement leaves a round dot as wide as the brush.
    if (!mouseSwiped)
        strokeTo(lastPoint, opacity);
    if (tempDrawImage.isNull())
        return;
    // Created only when a stroke is merged, so isEmpty() stays true until then.
    if (finished.isNull())
        finished = blankLayer();
    // Only the part the stroke touched is merged and cleared.
    const QRectF area = strokeBounds.intersected(QRectF(0, 0, width(), height()));
    QPainter merge(&finished);
    merge.setOpacity(opacity);
    // The target is in widget units but the source is in pixels: at a ratio of 2, an area at (10,
    // 20) sized 30 by 40 is read from (20, 40) sized 60 by 80.
    merge.drawImage(area, tempDrawImage,
                    QRectF(area.topLeft() * tempDrawImage.devicePixelRatio(),
                           area.size() * tempDrawImage.devicePixelRatio()));
    merge.end();
    QPainter wipe(&tempDrawImage);
    // With the default mode, filling with a transparent colour would change nothing and the old
    // stroke would stay.
    wipe.setCompositionMode(QPainter::CompositionMode_Clear);
    wipe.fillRect(area, Qt::transparent);
    wipe.end();
    strokeBounds = QRectF();
    update(area.toAlignedRect());
}

void DrawingCanvas::strokeTo(const QPointF& point, qreal alpha)
{
    // The layer is reused from stroke to stroke; after a change of size a new one starts, with its
    // bounds reset to match.
    if (tempDrawImage.isNull() || tempDrawImage.size() != layerSize()) {
        tempDrawImage = blankLayer();
        strokeBounds = QRectF();
    }
    QColor ink = strokeColor;
    ink.setAlphaF(float(alpha));
    QPainter painter(&tempDrawImage);
    painter.setRenderHint(QPainter::Antialiasing);
    if (point == lastPoint) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(point, brush / 2, brush / 2);
    } else {
        painter.setPen(QPen(ink, brush, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(lastPoint, point);
    }
    painter.end();
    // Half the brush covers the round caps and 2 more the smoothed edge; a brush of 5 reaches 4.5.
    // Pixels outside the bounds would be neither merged nor wiped.
    const qreal reach = brush / 2 + 2;
    // Strokes going left or up give negative sizes, hence normalized(). From (50, 20) to (10, 20)
    // this yields (5.5, 15.5) sized 49 by 9.
    const QRectF segment =
        QRectF(lastPoint, point).normalized().adjusted(-reach, -reach, reach, reach);
    strokeBounds = strokeBounds.united(segment);
    lastPoint = point;
    update(segment.toAlignedRect());
}

void DrawingCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, Qt::white);
    // Only the damaged part of each layer is drawn.
    auto drawPart = [&](const QImage& layer) {
        const qreal scale = layer.devicePixelRatio();
        painter.drawImage(QRectF(area), layer,
                          QRectF(QPointF(area.topLeft()) * scale, QSizeF(area.size()) * scale));
    };
    if (!finished.isNull())
        drawPart(finished);
    if (!tempDrawImage.isNull() && !strokeBounds.isEmpty()) {
        // The same opacity as in the merge, so the stroke keeps its look when it ends.
        painter.setOpacity(opacity);
        drawPart(tempDrawImage);
    }
}

void DrawingCanvas::mousePressEvent(QMouseEvent* event)
{
    // Touch and pen arrive as their own events; the mouse copies Qt makes of them are dropped.
    if (event->source() != Qt::MouseEventNotSynthesized || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    touchesBegan(event->position());
}

void DrawingCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // Checks buttons(), since button() reports no button for a move event.
    if (event->source() != Qt::MouseEventNotSynthesized || !(event->buttons() & Qt::LeftButton))
        return;
    touchesMoved(event->position());
}

void DrawingCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->source() != Qt::MouseEventNotSynthesized || event->button() != Qt::LeftButton)
        return;
    touchesEnded();
}

void DrawingCanvas::tabletEvent(QTabletEvent* event)
{
    switch (event->type()) {
    case QEvent::TabletPress:
        touchesBegan(event->position());
        break;
    case QEvent::TabletMove:
        // A hovering pen also sends moves, with no button down.
        if (event->buttons() != Qt::NoButton)
            touchesMoved(event->position());
        break;
    case QEvent::TabletRelease:
        touchesEnded();
        break;
    default:
        break;
    }
    // Qt makes a mouse event out of a tablet event that is not accepted.
    event->accept();
}

bool DrawingCanvas::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        if (touch->points().isEmpty())
            return true;
        // Any one of the fingers draws.
        const QEventPoint& point = touch->points().first();
        if (event->type() == QEvent::TouchBegin)
            touchesBegan(point.position());
        else if (event->type() == QEvent::TouchEnd)
            touchesEnded();
        else if (point.state() == QEventPoint::Updated)
            touchesMoved(point.position());
        // Accepting the begin event is what makes Qt send the updates and the end of the same
        // touch.
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}
