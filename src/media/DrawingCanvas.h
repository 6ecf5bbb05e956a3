#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

// The two layers of a finger drawing: `mainImage` holds what is finished, `tempDrawImage` the
// stroke in progress, shown over it at `opacity`. Mouse, pen and touch all draw as a finger does.
// Each pointer event paints one segment into the stroke layer and repaints only the area it
// touched, so long strokes keep up with the pointer's full event rate.
class DrawingCanvas : public QWidget {
    Q_OBJECT

public:
    explicit DrawingCanvas(QWidget* parent = nullptr);

    // The finished drawing at the layers' resolution; null while the canvas is empty.
    const QImage& mainImage() const { return finished; }
    bool isEmpty() const { return finished.isNull(); }
    // Puts `image` (any size) on the canvas, stretched over the whole of it.
    void setMainImage(const QImage& image);
    void clear();

    // The drawing at `scale` pixels per unit of the canvas; transparent where nothing is drawn.
    QImage snapshot(qreal scale) const;

    void setStrokeColor(const QColor& color) { strokeColor = color; }
    QColor color() const { return strokeColor; }
    void setOpacity(qreal value) { opacity = value; }
    void setBrush(qreal width) { brush = width; }

    void touchesBegan(const QPointF& point);
    void touchesMoved(const QPointF& point);
    void touchesEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    bool event(QEvent* event) override;

private:
    QSize layerSize() const;
    QImage blankLayer() const;
    void strokeTo(const QPointF& point, qreal alpha);

    QImage finished;
    QImage tempDrawImage;
    QRectF strokeBounds; // what the stroke in progress has painted
    QPointF lastPoint;
    bool mouseSwiped = false;
    bool tracking = false; // a stroke began here and has not ended
    QColor strokeColor = Qt::black;
    qreal brush = 5;
    qreal opacity = 1;
};
