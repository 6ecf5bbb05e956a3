#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLabel;

// The nearly invisible button over the popup picture's own close mark.
class TimePopUpButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit TimePopUpButton(QWidget* parent);
    double alpha() const { return 0.1; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The time's-up box: the "times_up" picture with a close button over it, on white with round
// corners that clip it. It starts fully transparent; the app delegate fades it in.
class TimePopUp : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 200;
    static constexpr int cornerRadius = 10;

    explicit TimePopUp(QWidget* window);

    QLabel* imageView() const { return image; }
    TimePopUpButton* closeButton() const { return button; }

signals:
    void closeTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* image;
    TimePopUpButton* button;
};
