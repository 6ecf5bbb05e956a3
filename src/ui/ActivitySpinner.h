#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// The platform's large activity spinner: twelve spokes fading round a circle.
class ActivitySpinner : public QWidget {
    Q_OBJECT

public:
    explicit ActivitySpinner(QWidget* parent = nullptr, QColor color = Qt::white);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    const QColor& color() const { return spokeColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer;
    QColor spokeColor;
    int step = 0;
};
