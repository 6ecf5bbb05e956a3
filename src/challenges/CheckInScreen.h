#pragma once

#include <QPointer>

#include "app/DetailScreen.h"
#include "platform/Location.h"
#include "store/QuestStore.h"

class Hunt;
class QPushButton;
class WaitPrompt;

// A check-in challenge: the players go to the place the challenge names and tap Check In. One
// fix of the device's position is taken; within 0.05 miles (inclusive) the challenge is answered
// and accepted at once, farther away the players are told to get closer. Every step goes to the
// field log.
//
// An attempt is module-wide: while one runs on any check-in screen, further taps are ignored.
// Leaving the screen cancels its attempt, so the next check-in screen is not blocked.
class CheckInScreen : public DetailScreen {
    Q_OBJECT

public:
    static constexpr double metresToMiles = 0.000621371192;
    static constexpr double limitMiles = 0.05;
    static constexpr int timeoutSeconds = 15;
    static constexpr double promptDelay = 0.75;

    explicit CheckInScreen(Platform& platform, Hunt& hunt, QWidget* parent = nullptr);
    ~CheckInScreen() override;

    void viewDidLoad();
    void checkIn();
    void stopUpdatingLocations();
    void findDistance();
    // Miles from currentLocation to the point the two texts give; NaN when they give no point
    // on Earth. Text that is not a number counts as 0.
    double geoCodeUsingAddress(const QString& latitude, const QString& longitude) const;
    // True when the row was written.
    bool checkedIn();
    void backButtonTapped() override;

    // Whether an attempt runs anywhere in the app.
    static bool checkInBusy();
    static bool withinLimit(double miles) { return miles <= limitMiles; }

protected:
    void viewWillAppear() override;

private:
    enum class Start { FirstTime, Authorised };

    void buildViews();
    void startLocating(Start start);
    void didUpdateLocation(const GeoFix& fix);
    void didFailWithError(const LocationError& error);
    // Ends this screen's attempt without an answer: no more fixes, no time-out, not busy.
    void abandonAttempt();
    void hidePromptLater();
    void log(const QString& message);

    WebView* chlgView = nullptr;
    QPushButton* btnCheckIn = nullptr;
    GeoFix currentLocation;
    Hunt& hunt; // hears of each answer stored
    QuestStore& store; // the hunt's
    // The attempt's own receiver of the location service's answers; a new one per attempt, so
    // nothing of an earlier attempt reaches this one.
    QPointer<QObject> locationManager;
};
