#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "platform/Alerts.h"

class QLabel;
class QPushButton;

// One alert on screen: a paper card centred over a dimmed window, the title in the header face,
// the message centred below it and the buttons in their written order. It covers the whole
// window, so nothing behind it can be tapped. Return presses the default and Escape the cancel
// button; both are the first button, the one written as the cancel button, so a stray key never
// takes the destructive choice.
class AlertView : public QWidget {
    Q_OBJECT

public:
    AlertView(QWidget* window, int id, const AlertRecord& alert);

    int alertId() const { return id; }
    QLabel* titleLabel() const { return title; }
    QLabel* messageLabel() const { return message; }
    const QList<QPushButton*>& buttons() const { return buttonList; }
    QRect cardGeometry() const;
    static constexpr int defaultButton = 0;
    static constexpr int cancelButton = 0;

signals:
    void answered(int buttonIndex);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void layOut();

    int id;
    QWidget* card;
    QLabel* title;
    QLabel* message;
    QList<QPushButton*> buttonList;
};

// Shows `alerts` over `window` one at a time, in the order shown, as AlertViews; while one is up,
// input to the window goes nowhere else, and the next waits until it is answered.
void installQtAlertPresenter(Alerts& alerts, QWidget* window);
