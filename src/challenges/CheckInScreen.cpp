/*
 * Takes one check-in attempt from tap to verdict. checkIn() tests the clock and the location
 * permission, startLocating() asks for a fix after a short delay, and the service answers with a
 * fix, a failure or a time-out. A fix goes to findDistance(), which measures it against the target
 * held in the preferences and, when near enough, has checkedIn() write the row before the screen
 * closes. The file-level flag, owner and prompt are shared by all check-in screens, so each path
 * that ends an attempt has to go through setBusy(nullptr), or the next tap on any of them is
 * ignored.
 */
#include "challenges/CheckInScreen.h"

#include <QPushButton>

#include <cmath>

#include "app/FileLogger.h"
#include "app/PreferenceKeys.h"
#include "challenges/ChallengeControls.h"
#include "hunt/Hunt.h"
#include "platform/Alerts.h"
#include "platform/LeadingInteger.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "ui/KeyboardNavigation.h"
#include "ui/Storyboard.h"
#include "ui/WaitPrompt.h"
#include "ui/WebView.h"

namespace {

// Shared by every check-in screen: one attempt at a time in the whole app.
bool busy = false;
// Once true, a further fix only refreshes currentLocation; it is not measured or scored again.
bool locationReceived = false;
QPointer<WaitPrompt> waitPrompt;
// The screen whose attempt is running, so leaving it can end that attempt.
CheckInScreen* attemptOwner = nullptr;

// Flag and owner change together, so busy is true exactly while attemptOwner is set. Null ends the
// attempt for the whole app.
void setBusy(CheckInScreen* owner)
{
    busy = owner != nullptr;
    attemptOwner = owner;
}

} // namespace

CheckInScreen::CheckInScreen(Platform& platform, Hunt& hunt, QWidget* parent)
    : DetailScreen(platform, tr("CHECK-IN"), parent), hunt(hunt),
      store(hunt.store)
{
    // viewDidLoad() uses chlgView, which is null until buildViews() has set it.
    buildViews();
    viewDidLoad();
}

CheckInScreen::~CheckInScreen()
{
    // attemptOwner is a plain pointer that outlives the screen; left set, it would dangle and keep
    // check-in blocked everywhere.
    abandonAttempt();
}

bool CheckInScreen::checkInBusy()
{
    return busy;
}

void CheckInScreen::buildViews()
{
    // At a height of 480 or less the button starts at 84 + 200 + 20 = 304, otherwise at 84 + 260 +
    // 20 = 364. Without a storyboard the taller layout is used.
    const bool compact = platform.storyboard && platform.storyboard->screenSize().height() <= 480;
    const int pageHeight = compact ? 200 : 260;
    chlgView = descriptionView;
    chlgView->setGeometry(20, 84, 280, pageHeight);
    btnCheckIn = ChallengeControls::actionButton(this, tr("Check In"),
                                                 QRect(70, 84 + pageHeight + 20, 180, 40));
    btnCheckIn->setObjectName(QStringLiteral("btnCheckIn"));
    connect(btnCheckIn, &QPushButton::clicked, this, &CheckInScreen::checkIn);
    KeyboardNavigation::setDefaultButton(this, {btnCheckIn});
}

void CheckInScreen::viewDidLoad()
{
    chlgView->setAttribute(Qt::WA_TranslucentBackground);
    chlgView->setAutoFillBackground(false);
}

void CheckInScreen::viewWillAppear()
{
    showDescription(platform.preferences.string(Key::chlgDesc).value_or(QString()));
}

void CheckInScreen::log(const QString& message)
{
    if (platform.logger)
        platform.logger->log(message);
}

void CheckInScreen::hidePromptLater()
{
    // Copied now because waitPrompt may hold a newer attempt's prompt when the delay ends; this
    // call must remove only its own. The copy turns null if the prompt is deleted first.
    const QPointer<WaitPrompt> prompt = waitPrompt;
    if (!prompt)
        return;
    platform.queue.after(
        promptDelay,
        [prompt] {
            if (prompt)
                prompt->remove();
        },
        prompt);
}

void CheckInScreen::checkIn()
{
    // The flag is already set during the delay before the request, so a double tap still starts
    // one attempt.
    if (busy)
        return;
    // Tested before setBusy(), so a refused tap leaves no attempt behind.
    if (timeIsUp())
        return;
    setBusy(this);
    waitPrompt = WaitPrompt::showOver(this);

    Location* location = platform.location;
    if (!location || !location->servicesEnabled()) {
        log(QStringLiteral("Location services not enabled"));
        // Each early exit frees the attempt itself, as no location signal will follow to do it.
        setBusy(nullptr);
        hidePromptLater();
        platform.alerts.show(tr("Location services not enabled"),
                             tr("Please go to Settings => Privacy and turn Location "
                                "Services on."),
                             {QCoreApplication::translate("Alerts", "Okay")}, {}, this);
        return;
    }
    switch (location->authorisation()) {
    case Location::Authorisation::NotDetermined:
        platform.queue.after(
            promptDelay, [this] { startLocating(Start::FirstTime); }, this);
        return;
    case Location::Authorisation::Authorised:
        platform.queue.after(
            promptDelay, [this] { startLocating(Start::Authorised); }, this);
        return;
    default:
        log(QStringLiteral("Not allowed to get location"));
        setBusy(nullptr);
        hidePromptLater();
        platform.alerts.show(tr("Not allowed to get location"),
                             tr("Please go to Settings => Privacy => Location "
                                "Services and enable Larkway."),
                             {QCoreApplication::translate("Alerts", "Okay")}, {}, this);
        return;
    }
}

void CheckInScreen::startLocating(Start start)
{
    // Left (or ended) while the prompt's delay ran.
    if (attemptOwner != this)
        return;
    // Needs no null test: checkIn() schedules this call only after finding a service.
    Location* location = platform.location;
    setBusy(this);
    // Deleting the old receiver drops its connections too. The three below use the new one as
    // context, so they can all be cut through that one object.
    delete locationManager;
    locationManager = new QObject(this);
    connect(location, &Location::fixReceived, locationManager,
            [this](const GeoFix& fix) { didUpdateLocation(fix); });
    connect(location, &Location::failed, locationManager,
            [this](const LocationError& error) { didFailWithError(error); });
    connect(location, &Location::timedOut, locationManager, [this] { stopUpdatingLocations(); });
    // The first attempt may wait on the user's answer to the permission question, so it has
    // no time-out.
    const bool authorised = start == Start::Authorised;
    // With permission already given the limit is 15 * 1000 = 15000 milliseconds.
    location->requestFix(Location::nearestTenMetres, authorised ? timeoutSeconds * 1000 : 0);
    locationReceived = false;
    log(authorised ? QStringLiteral("Started updating location")
                   : QStringLiteral("First time running. Started location check to prompt user."));
}

// Stops the request (and with it its time-out) and lets go of the attempt's receiver.
static void releaseManager(Location* location, QPointer<QObject>& manager)
{
    if (location)
        location->cancel();
    if (manager) {
        // Disconnected right away, since deleteLater() leaves the object alive until the event
        // loop gets to it. Immediate deletion is no option: this may run inside a slot connected
        // to that very object.
        QObject::disconnect(location, nullptr, manager, nullptr);
        manager->deleteLater();
        manager = nullptr;
    }
}

void CheckInScreen::didUpdateLocation(const GeoFix& fix)
{
    currentLocation = fix;
    if (locationReceived)
        return;
    // The attempt is closed before the distance is judged, so no time-out can follow the fix, and
    // a player who is too far away can tap again.
    releaseManager(platform.location, locationManager);
    setBusy(nullptr);
    log(QStringLiteral("Location received"));
    locationReceived = true;
    findDistance();
}

// Common end of a time-out and of each failure: releases the receiver, frees the flag, then tells
// the player.
void CheckInScreen::stopUpdatingLocations()
{
    releaseManager(platform.location, locationManager);
    setBusy(nullptr);
    log(QStringLiteral("No location data available. Permission may be denied"));
    platform.alerts.show(tr("No location data available."),
                         tr("Permission may be denied. Please check permission and try again."),
                         {QCoreApplication::translate("Alerts", "Okay")}, {}, this);
    hidePromptLater();
}

void CheckInScreen::didFailWithError(const LocationError& error)
{
    // Each branch ends in stopUpdatingLocations(), which shows its own alert. The default branch
    // adds a second one with the service's description.
    switch (error.code) {
    case LocationError::AccessDenied:
        log(QStringLiteral("Location access was denied: ") + error.description);
        stopUpdatingLocations();
        break;
    case LocationError::LocationUnknown:
        log(QStringLiteral("Unknown location"));
        stopUpdatingLocations();
        break;
    default:
        log(error.description);
        stopUpdatingLocations();
        platform.alerts.show(tr("Error retrieving location"), error.description,
                             {QCoreApplication::translate("Alerts", "OK")}, {}, this);
        break;
    }
}

double CheckInScreen::geoCodeUsingAddress(const QString& latitude, const QString& longitude) const
{
    const double metres = platform.location
                              ? platform.location->distanceBetween(
                                    currentLocation.latitude, currentLocation.longitude,
                                    latitude.toDouble(), longitude.toDouble())
                              : std::nan("");
    // 80 metres give about 0.0497 miles and pass the limit of 0.05; 81 metres give about 0.0503
    // and do not. NaN, the result without a location service, stays NaN here for findDistance() to
    // catch.
    return metres * metresToMiles;
}

void CheckInScreen::findDistance()
{
    const Preferences& preferences = platform.preferences;
    const QString latitude = preferences.string(Key::chlgLat).value_or(QString());
    const QString longitude = preferences.string(Key::chlgLong).value_or(QString());
    const QString points = preferences.string(Key::chlgPts).value_or(QString());

    const double miles = geoCodeUsingAddress(latitude, longitude);
    // "nan" or a latitude past the pole would otherwise compare as "not too far".
    if (!std::isfinite(miles))
        log(QStringLiteral("Exception: ") +
            QStringLiteral("No distance to the check-in location (%1, %2).")
                .arg(latitude, longitude));
    // An unusable distance and a long one get the same alert; only the log tells them apart.
    if (!std::isfinite(miles) || !withinLimit(miles)) {
        if (std::isfinite(miles))
            log(QStringLiteral("Too far away from check-in location. ") +
                QString::asprintf("%0.2f", miles));
        platform.alerts.show(tr("Too far away!"), tr("Get closer to the check-in location."),
                             {QCoreApplication::translate("Alerts", "OK")}, {}, this);
    } else if (checkedIn()) {
        log(QStringLiteral("Successful check-in. ") + points + QStringLiteral(" gained."));
        // Unlike the other alerts, this one is not handed the screen, which the next call closes.
        platform.alerts.show(tr("Successful Check-in"), tr("%1 points gained!").arg(points),
                             {QCoreApplication::translate("Alerts", "OK")});
        backButtonTapped();
    }
    hidePromptLater();
}

// The hunt is signalled only after the store reports Written, so its listeners do not hear of an
// answer that was not kept. On false, findDistance() shows no success and leaves the screen open.
bool CheckInScreen::checkedIn()
{
    const QString chlgID = platform.preferences.string(Key::chlgID).value_or(QString());
    const QuestStore::Write written = store.saveCheckIn(leadingInteger(chlgID), yes, yes);
    if (written == QuestStore::Write::Written) {
        emit hunt.answerRecorded(leadingInteger(chlgID));
        return true;
    }
    // Not opened, failed, or no such row: the points were not counted, so the players hear so
    // and may try again.
    log(QStringLiteral("Unable to save check-in for challenge ") + chlgID);
    store.answerNotSaved();
    return false;
}

void CheckInScreen::abandonAttempt()
{
    // Another check-in screen may own the running attempt, and closing this one must not cancel
    // it.
    if (attemptOwner != this)
        return;
    releaseManager(platform.location, locationManager);
    setBusy(nullptr);
}

void CheckInScreen::backButtonTapped()
{
    // Does nothing after a successful check-in, where the attempt has already ended; it matters
    // when the player leaves while a fix is awaited.
    abandonAttempt();
    closeScreen();
}
