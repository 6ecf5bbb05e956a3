#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "platform/ApplicationDelegate.h"
#include "platform/MainQueue.h"

class QLabel;
class NavigationController;
class Storyboard;
class TabBarController;
class TimePopUp;
struct Platform;

// The app delegate: builds the window for the screen height (the layout, the tab bar with its
// three navigation stacks, the countdown label over every tab), follows the app going to the
// background and coming back, and runs the hunt countdown with its time's-up popup.
class LWAppDelegate : public QObject, public ApplicationDelegate {
    Q_OBJECT

public:
    // Puts itself into `platform.delegate` (and makes a storyboard when the platform has none).
    explicit LWAppDelegate(Platform& platform);
    ~LWAppDelegate() override;

    // Start-up: layout, tab bar look, countdown label "...." (hidden until a hunt runs), "None"
    // under "timerExpired", stale popup and prompt flags cleared; shows the window. Returns true.
    bool applicationDidFinishLaunchingWithOptions();
    void initializeStoryBoardBasedOnScreenSize();

    void applicationWillResignActive() {}
    void applicationDidEnterBackground();
    void applicationWillEnterForeground() {}
    void applicationDidBecomeActive();
    void applicationWillTerminate() {}

    // Follows the Qt application state (and the window being minimised or hidden). Only a hidden
    // or suspended app is in the background (applicationDidEnterBackground); coming back from
    // there calls applicationDidBecomeActive. Focus moving to another window is the phone's
    // "will resign active": nothing happens, the countdown goes on.
    void followApplicationState();
    void applicationStateChanged(Qt::ApplicationState state);

    // The hunt countdown.
    void startCodeScanned(qint64 hours, qint64 minutes) override;
    void countDown();
    static QString stringFromTimeInterval(double interval);
    void checkTimer();
    void stopTimer() override;
    void showTimePopUp() override;
    void closeTimePopUp();
    void setTimePopUpStatus(const QString& status);
    std::optional<QString> getTimePopUpStatus() const;

    QWidget* window() const override { return mainWindow.get(); }
    TabBarController* tabBarController() const { return tabBar; }
    NavigationController* navigationControllerAt(int tab) const;
    // Whether the countdown ticks.
    bool isCountingDown() const { return countdownTimer.has_value(); }
    // From now to the end moment, as the last tick found it.
    double secondsRemaining() const { return secondsLeft; }

    static inline const QString countdownPlaceholder = QStringLiteral("....");

signals:
    // checkTimer set the hunt running: after a restart that is after the home screen appeared.
    void huntResumed();
    // The app came to the front, at start-up too: what it waits on from outside is asked anew.
    void becameActive();

public:
    static inline const QString expiredText =
        QStringLiteral(QT_TRANSLATE_NOOP("LWAppDelegate", "Expired"));

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startTick();
    void buildTabs();

    QLabel* lblCountdown = nullptr;
    int countdownY = 0;     // the label's y: 374 on the 480 layout, 463 on 568, height - 105 else
    double secondsLeft = 0; // from now to the end moment, as the last tick found it
    std::optional<MainQueue::TaskId> countdownTimer;
    QPointer<TimePopUp> timePopUp;

    Platform& platform;
    std::unique_ptr<Storyboard> ownStoryboard;
    std::unique_ptr<QWidget> mainWindow;
    TabBarController* tabBar = nullptr;
    bool foreground = false;
};
