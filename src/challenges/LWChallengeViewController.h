#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QRectF>
#include <QWidget>

#include "platform/PageSound.h"

class AnswerTextView;
class QLabel;
class QPushButton;
class WebView;
struct Platform;

// One trivia or action challenge, opened from the challenge list. A trivia challenge is
// answered in the text box, an action challenge is marked complete (and marked again to undo).
// Everything it shows comes from the list's hand-off in the preference store.
class LWChallengeViewController : public QWidget {
    Q_OBJECT

public:
    explicit LWChallengeViewController(Platform& platform, QWidget* parent = nullptr);

    void viewDidLoad();
    void viewWillAppear();

    void getAnswer();
    void saveAnswer();
    void backButtonTapped();
    void closeScreen();
    void textViewDidBeginEditing();
    void textViewDidEndEditing();

    // How far the screen moves up so the text box stays above an on-screen keyboard, from the
    // box's and the screen's rectangles in window coordinates.
    static double keyboardLiftDistance(const QRectF& textRect, const QRectF& viewRect,
                                       bool portrait);

    QLabel* lblHeader;
    QPushButton* btnBack;
    WebView* chlgView;
    AnswerTextView* txtAnswer;
    QPushButton* btnAnswer;
    QLabel* imgAnswerBackground;
    QPushButton* btnMarkComplete;
    PageSound flipBackPlayer;

    double animatedDistance = 0;
    QString timerExpired;
    QString strCategory;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildViews();
    void slideTo(const QPoint& place);

    Platform& platform;
    bool lifted = false;
    QPoint restingPos;
    QPointer<QPropertyAnimation> slide;
};
