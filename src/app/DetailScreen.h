#pragma once

#include <QPoint>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "platform/PageSound.h"

class KeyboardLift;
class QPropertyAnimation;
class QPushButton;
class WebView;
struct Platform;

// The base of the screens a stack opens over its root: the challenge, multiple-choice, photo,
// drawing, check-in, approval and information screens. It gives each of them
//  - the paper page with a header title (setPageTitle) and a back button (btnBack) that leaves
//    by a page flip back with the "pageflipback" sound; override backButtonTapped to save first,
//    and call closeScreen to leave;
//  - a description web view (descriptionView; set its geometry) and showDescription /
//    showPage to fill it;
//  - the timer-expired check: `timerExpired` is copied from the preferences at every appearance,
//    and timeIsUp() is asked before anything is recorded;
//  - the keyboard lift: liftWhileEditing(field) moves the screen up while that field is edited
//    and an on-screen keyboard shows (never with a physical keyboard).
// Per-appearance work goes in viewWillAppear, which runs after the copies above are fresh.
//
//     void saveAnswer()
//     {
//         if (timeIsUp())
//             return; // the time's-up popup is up; nothing is stored, the screen stays
//         ...store the answer...
//         closeScreen();
//     }
class DetailScreen : public QWidget {
    Q_OBJECT

public:
    explicit DetailScreen(Platform& platform, const QString& title = QString(),
                          QWidget* parent = nullptr);
    ~DetailScreen() override;

    // The back button. This one only closes the screen.
    virtual void backButtonTapped();
    // Plays the flip-back sound and flips back to the screen below; false when there is none or
    // a flip is already running.
    bool closeScreen();

    // True when the copied `timerExpired` says the hunt's time is up. The app delegate has then
    // been asked for the time's-up popup, and the caller must record nothing and stay open.
    bool timeIsUp();

    // The challenge description in the page frame, with \' shown as ', and no base address.
    void showDescription(const QString& description);
    // Any finished page (an information page), its images resolving against `baseUrl`.
    void showPage(const QString& html, const QUrl& baseUrl = QUrl());

    // Lifts the screen while `field` has focus and the on-screen keyboard shows.
    void liftWhileEditing(QWidget* field);
    // The same by hand, for fields whose editing is not a plain focus change.
    void editingBegan(QWidget* field);
    void editingEnded();
    // How far the screen moved up for the field being edited; 0 while nothing is lifted.
    int animatedDistance() const { return distance; }

    void setPageTitle(const QString& title);
    const QString& pageTitle() const { return title; }

protected:
    // Called at every appearance, after `timerExpired` was copied and the sound loaded.
    virtual void viewWillAppear() {}

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    Platform& platform;
    // "timerExpired" as it stood when the screen last appeared.
    QString timerExpired;
    PageSound flipBackPlayer;
    QPushButton* btnBack = nullptr;
    WebView* descriptionView = nullptr;

private:
    // The per-appearance work: the copies, the sound, viewWillAppear.
    void appear();
    void updateBackButton();
    void lift();
    void drop();
    void moveTo(const QPoint& target);
    // Where the screen rests once a running lift or drop is over.
    QPoint settledPos() const;

    QString title;
    KeyboardLift* keyboardLift = nullptr;
    QWidget* editedField = nullptr;
    QPropertyAnimation* liftAnimation = nullptr;
    int distance = 0;
    // A page curl had this screen appear before it pictured it; its showing is that appearance.
    bool preparedForCurl = false;
};
