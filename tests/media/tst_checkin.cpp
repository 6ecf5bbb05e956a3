/*
 * Runs the check-in challenge from a tap on Check In to its alerts, field log lines and database
 * row. CheckInRig builds an app with one such challenge, opens its screen and taps. Positions then
 * come from the shell's fake location, which a test answers by hand, or from a QtLocation that
 * replays an NMEA log or wraps a FailingPositionSource. With the fake, time moves when a test
 * advances the device queue; with QtLocation, the tests also wait on the real event loop. The
 * helpers at the top write the logs and read back what the app recorded.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGeoCoordinate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>

#include "FailingPositionSource.h"
#include "app/PreferenceKeys.h"
#include "challenges/CheckInScreen.h"
#include "common/ChallengeShell.h"
#include "common/CodeImages.h"
#include "common/QuestServerProcess.h"
#include "common/ScreenDrivers.h"
#include "common/Screenshots.h"
#include "platform/qt/QtLocation.h"
#include "scan/ReaderScreen.h"
#include "scan/ScannerControl.h"
#include "scoring/PointsScreen.h"
#include "ui/QtAlertPresenter.h"

namespace {

// The default target of CheckInRig spells out the same two numbers as text, so the two must change
// together or a fix delivered here no longer counts as being on the spot.
const QGeoCoordinate bandstand(51.5074, -0.1278);
const double milesPerMetre = CheckInScreen::metresToMiles;

// The checksum of an NMEA sentence is the XOR of the bytes between "$" and "*", so the body comes
// in without either. It is written as two upper-case hex digits: "AB" gives 0x41 ^ 0x42 = 0x03,
// hence "03".
QString nmeaChecksum(const QByteArray& body)
{
    quint8 sum = 0;
    for (const char c : body)
        sum ^= quint8(c);
    return QString::asprintf("%02X", sum);
}

// "ddmm.mmmmmmm,N": seven decimals of minutes keep the place to a fifth of a millimetre.
QString nmeaAngle(double degrees, int width, char positive, char negative)
{
    // The sign is turned into a letter before fabs drops it. With 51.5074 and width 2 the result
    // is "5130.4440000,N"; with -0.1278 and width 3 it is "00007.6680000,W", as 0.1278 * 60 is
    // 7.668.
    const char hemisphere = degrees < 0 ? negative : positive;
    degrees = std::fabs(degrees);
    const int whole = int(degrees);
    // The minutes are padded to ten characters, two digits, a point and seven decimals, so that
    // 7.668 becomes 07.6680000 and the digits before it still read as whole degrees.
    return QString::asprintf("%0*d%010.7f,%c", width, whole, (degrees - whole) * 60, hemisphere);
}

// A few seconds of fixes at one place, with correct checksums.
void writeNmea(const QString& path, const QGeoCoordinate& at)
{
    QFile file(path);
    // QVERIFY returns from the function it stands in when it fails, which is why this helper is
    // void.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString position = nmeaAngle(at.latitude(), 2, 'N', 'S') + QLatin1Char(',') +
                             nmeaAngle(at.longitude(), 3, 'E', 'W');
    // The three seconds are stamped 101500.00 to 101502.00. The RMC and GGA sentences of one
    // second share stamp and position, so they describe the same fix.
    for (int second = 0; second < 3; ++second) {
        const QString stamp = QString::asprintf("1015%02d.00", second);
        for (const QString& body :
             {"GPRMC," + stamp + ",A," + position + ",0.0,0.0,180626,,,A",
              "GPGGA," + stamp + "," + position + ",1,08,0.9,21.0,M,45.7,M,,"}) {
            const QByteArray sentence = body.toLatin1();
            file.write("$" + sentence + "*" + nmeaChecksum(sentence).toLatin1() + "\r\n");
        }
    }
}

// The messages of the field log, without their dates.
QStringList loggedMessages(const ChallengeShell& shell)
{
    // The log is read from the file in the shell's documents folder, so the tests see what was
    // really written. A log that does not exist gives an empty list, the same as one without
    // lines.
    QFile file(QDir(shell.device.documentsPath()).filePath(FileLogger::fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList messages;
    // Taking everything from section 1 onwards cuts at the first " - " and keeps later ones, so a
    // message that contains the separator itself comes back whole.
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        messages << line.section(QStringLiteral(" - "), 1);
    return messages;
}

// Reads ANSWER and ACCEPTED through a connection of its own, so the result is what the database
// file holds and not what a screen remembers. A missing row gives a one-element list, which can
// never equal the two columns of a row that is there.
QStringList rowState(const ChallengeShell& shell, qint64 id)
{
    Database db(shell.store.databasePath());
    Statement select(db, "SELECT ANSWER, ACCEPTED FROM LARKWAY WHERE ID = ?");
    select.bindInt64(1, id);
    if (select.step() != Step::Row)
        return {QStringLiteral("(no row)")};
    return {select.columnText(0), select.columnText(1)};
}

// The app with one check-in challenge worth 25 points at the bandstand, opened from the list.
struct CheckInRig {
    // The coordinates are text because they go into the challenge's field string as they stand,
    // which lets a test plant a target that is no number at all.
    explicit CheckInRig(const QString& latitude = QStringLiteral("51.5074"),
                        const QString& longitude = QStringLiteral("-0.1278"))
    {
        id = shell.addChallenge(QStringLiteral("chkin"), QStringLiteral("Bandstand"),
                                QStringLiteral("Check in at the bandstand."), 0,
                                "chkin|x|25|25|Bandstand|Check in at the bandstand.|" + latitude +
                                    "|" + longitude + "|9");
        shell.store.updateRows("UPDATE LARKWAY SET POINTS = 25 WHERE ID = ?", {id});
        // Taken once the row is complete and before a screen has opened; tests compare with it to
        // show that a refused or cancelled attempt left both columns as they were.
        untouched = rowState(shell, id);
    }
    // Goes through the list, as a player does, and can be called again after the screen was left.
    // Row 0 is the check-in because it is the rig's one challenge.
    CheckInScreen* open()
    {
        shell.showList();
        shell.tapRow(0);
        return shell.topAs<CheckInScreen>();
    }
    // A tap on Check In, and the prompt's delay before locating starts.
    void tapCheckIn(CheckInScreen* screen, int taps = 1)
    {
        // The taps all fall before the queue moves, so with two of them the second lands while the
        // first is still in its prompt delay.
        for (int i = 0; i < taps; ++i)
            drive(screen).tapCheckIn();
        shell.device.queue.advance(CheckInScreen::promptDelay);
    }
    QStringList alertTitles() const { return shell.device.alertTitles(); }

    ChallengeShell shell;
    // Refers into shell, so shell has to be declared first. It stays bound to the fake: once a
    // test points device.platform.location at a QtLocation, values set or read here no longer
    // concern the running attempt.
    FakeLocation& location = shell.device.location;
    qint64 id = -1;
    QStringList untouched;
};

// The macro has to expand to a string literal, since it is joined to the relative path at compile
// time.
const QString nmeaFolder = QStringLiteral(LARKWAY_FIXTURES "/../../tools/nmea");

} // namespace

// Whether a check-in is busy is asked of the CheckInScreen class and not of one screen, so that
// state outlives a rig. An attempt left open by one row could hold up the next, hence the repeated
// checks that it has ended. A slot with a _data partner runs once for each row of it.
class CheckInTest : public QObject {
    Q_OBJECT

private slots:
    // The distances bracket the limit: 80.466 m lies 1.2 mm inside it and 80.469 m lies 1.8 mm
    // outside, both well above the rounding of the angles in the log.
    void nmeaReplayIsMeasuredAgainstTheLimit_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("outcomeLine");
        // The limit, 0.05 miles, is 80.4672 m.
        QTest::newRow("at the bandstand") << 10.0 << true << "Successful check-in. 25 gained.";
        QTest::newRow("just inside 0.05 miles")
            << 80.466 << true << "Successful check-in. 25 gained.";
        // The distance is logged with two decimals, so a refusal just past the limit still reads
        // 0.05.
        QTest::newRow("just past 0.05 miles")
            << 80.469 << false << "Too far away from check-in location. 0.05";
        // Dividing by the app's own factor turns miles into metres, here about 82.08 m, which is
        // also logged as 0.05.
        QTest::newRow("0.051 miles")
            << 0.051 / milesPerMetre << false << "Too far away from check-in location. 0.05";
        // 2000 m are about 1.2427 miles, logged as 1.24.
        QTest::newRow("across the river")
            << 2000.0 << false << "Too far away from check-in location. 1.24";
    }
    void nmeaReplayIsMeasuredAgainstTheLimit()
    {
        QFETCH(double, metres);
        QFETCH(bool, accepted);
        QFETCH(QString, outcomeLine);
        QTemporaryDir dir;
        const QString log = dir.filePath("walk.nmea");
        // Azimuth 0 is due north, so the place differs from the bandstand in latitude alone.
        writeNmea(log, bandstand.atDistanceAndAzimuth(metres, 0));
        // Outlives the screens, as the app's does.
        QtLocation location(log);
        CheckInRig rig;
        // Set before the screen opens. The rig is declared after the location and so is destroyed
        // first, which keeps this pointer valid as long as the shell lives.
        rig.shell.device.platform.location = &location;

        auto* screen = rig.open();
        QVERIFY(screen);
        rig.tapCheckIn(screen);
        const QString outcome = accepted ? "Successful Check-in" : "Too far away!";
        // The replay runs in real time in the event loop. Ten seconds are less than the 15 s
        // time-out of an attempt, so a log that yields no fix fails here before that time-out
        // comes.
        QTRY_VERIFY_WITH_TIMEOUT(rig.alertTitles().contains(outcome), 10000);
        QVERIFY(!CheckInScreen::checkInBusy());

        // Qt asks the user nothing, so even the first attempt runs under the time-out.
        const QStringList expected{"Started updating location", "Location received", outcomeLine};
        // The whole log is compared, so an extra line, such as the one for a first use, would fail
        // the test too.
        QCOMPARE(loggedMessages(rig.shell), expected);
        if (accepted) {
            QCOMPARE(rig.shell.device.alerts.last()->message, "25 points gained!");
            QCOMPARE(rowState(rig.shell, rig.id), QStringList({"Yes", "Yes"}));
            // Success leads back to the list without the alert being answered; settling lets that
            // change of screen finish first.
            rig.shell.settle();
            QVERIFY(rig.shell.list() == rig.shell.top());
            return;
        }
        QCOMPARE(rig.shell.device.alerts.last()->message, "Get closer to the check-in location.");
        QCOMPARE(rowState(rig.shell, rig.id), rig.untouched);
        QVERIFY(rig.shell.top() == screen);

        // The players may try again at once; the log is replayed from its start.
        rig.shell.device.alerts.answer(rig.shell.device.alerts.count() - 1, 0);
        rig.tapCheckIn(screen);
        // Answered alerts stay in the record, so the second attempt brings the count to 2 and not
        // back to 1.
        QTRY_COMPARE_WITH_TIMEOUT(rig.shell.device.alerts.count(), 2, 10000);
        QCOMPARE(rig.shell.device.alerts.last()->title, "Too far away!");
        // Skips the three lines of the first attempt.
        QCOMPARE(loggedMessages(rig.shell).mid(3),
                 QStringList({"Started updating location", "Location received", outcomeLine}));
    }

    // The demo event of `make run` with the position logs it replays: far away the check-in is
    // refused, at the bandstand it counts at once on the points tab.
    void theDemoCheckInCountsFromTheReplayedPosition()
    {
        // Both sources are declared before the shell, so they are still there while it is torn
        // down.
        QtLocation far(nmeaFolder + "/far-away.nmea");
        QtLocation here(nmeaFolder + "/bandstand.nmea");
        QuestServerProcess server(demoFolder);
        QVERIFY2(server.start(), qPrintable(server.error()));
        ChallengeShell shell;
        QVERIFY(shell.startDemoHunt(server));
        // Alerts drawn over the window, for the pictures.
        installQtAlertPresenter(shell.device.alerts, shell.delegate->window());

        // Selects the points tab as a side effect; showList brings the challenge list back for the
        // next check-in. Of a text such as "10/25" the part before the slash, 10, is returned.
        auto approvedPoints = [&shell] {
            shell.delegate->tabBarController()->setSelectedIndex(2);
            auto* points = qobject_cast<PointsScreen*>(
                shell.delegate->navigationControllerAt(2)->viewControllerAt(0));
            // "approved/total"
            return points ? drive(points).collected().section('/', 0, 0)
                          : QString("(no points tab)");
        };
        const QString before = approvedPoints();

        // Does one whole check-in from the given source and closes its alert. If the tapped row
        // opens no check-in screen it returns quietly, and the comparison of alert titles after
        // the call fails instead.
        auto checkInFrom = [&shell](Location& location, const QString& picture) {
            shell.device.platform.location = &location;
            shell.showList();
            shell.tapRow(int(shell.shownTexts().indexOf("Bandstand")));
            auto* screen = shell.topAs<CheckInScreen>();
            if (!screen)
                return;
            saveScreenshot(shell.delegate->window(), "checkin-568");
            // Alerts add up over both calls, so the wait below looks for one more than there were
            // and not for a fixed number.
            const int alerts = shell.device.alerts.count();
            drive(screen).tapCheckIn();
            // Taken before the queue moves, so the picture shows the state during the prompt
            // delay.
            saveScreenshot(shell.delegate->window(), "checkin-wait-568");
            shell.device.queue.advance(CheckInScreen::promptDelay);
            QTRY_VERIFY_WITH_TIMEOUT(shell.device.alerts.count() > alerts, 10000);
            shell.settle();
            // Gives the window real time to paint the alert before the picture is taken.
            QTest::qWait(50);
            saveScreenshot(shell.delegate->window(), picture);
            shell.device.alerts.answer(shell.device.alerts.count() - 1, 0);
        };
        checkInFrom(far, "checkin-too-far-568");
        QCOMPARE(shell.device.alertTitles(), QStringList{"Too far away!"});
        QVERIFY(shell.topAs<CheckInScreen>());
        // A refusal leaves the check-in screen open, so it has to be left before the points are
        // read and the list is used again.
        drive(shell.topAs<CheckInScreen>()).tapBack();
        shell.settle();
        QCOMPARE(approvedPoints(), before);

        checkInFrom(here, "checkin-success-568");
        QCOMPARE(shell.device.alertTitles(), (QStringList{"Too far away!", "Successful Check-in"}));
        QCOMPARE(shell.device.alerts.last()->message, "10 points gained!");
        shell.settle();
        QCOMPARE(shell.top(), shell.list());
        // Compared with the earlier total, since the demo hunt may start with approved points; the
        // check-in has to add exactly its 10.
        QCOMPARE(approvedPoints().toInt(), before.toInt() + 10);
    }

    // nextafter gives the smallest double above 0.05. Accepting the one and refusing the other
    // pins the comparison to "at most", with no room for a tolerance.
    void limitIsInclusive()
    {
        QVERIFY(CheckInScreen::withinLimit(0.05));
        QVERIFY(!CheckInScreen::withinLimit(std::nextafter(0.05, 1.0)));
        // The desktop's distance is Qt's own.
        QtLocation qt;
        // An azimuth of 37 degrees changes latitude and longitude together, so swapped or dropped
        // arguments would show up in the distance.
        const QGeoCoordinate there = bandstand.atDistanceAndAzimuth(80.4, 37);
        QCOMPARE(qt.distanceBetween(bandstand.latitude(), bandstand.longitude(), there.latitude(),
                                    there.longitude()),
                 bandstand.distanceTo(there));
    }

    // A timeoutMs of 0 is a request without a time-out: at first use the user may take any time
    // over the system's question. The "services off" row is authorised, which shows that disabled
    // services are enough to refuse.
    void howAnAttemptStarts_data()
    {
        using A = Location::Authorisation;
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<A>("status");
        QTest::addColumn<int>("timeoutMs"); // -1: no request
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("alert");
        QTest::newRow("authorised") << true << A::Authorised << 15000 << "Started updating location"
                                    << "";
        QTest::newRow("first use") << true << A::NotDetermined << 0
                                   << "First time running. Started location check to prompt user."
                                   << "";
        QTest::newRow("services off")
            << false << A::Authorised << -1 << "Location services not enabled"
            << "Location services not enabled";
        QTest::newRow("denied") << true << A::Denied << -1 << "Not allowed to get location"
                                << "Not allowed to get location";
        QTest::newRow("restricted") << true << A::Restricted << -1 << "Not allowed to get location"
                                    << "Not allowed to get location";
    }
    // Refused rows end at once with one alert and no request; the others leave a single request
    // pending, whose time-out and accuracy are checked before it is answered.
    void howAnAttemptStarts()
    {
        QFETCH(bool, enabled);
        QFETCH(Location::Authorisation, status);
        QFETCH(int, timeoutMs);
        QFETCH(QString, line);
        QFETCH(QString, alert);
        CheckInRig rig;
        rig.location.enabled = enabled;
        rig.location.status = status;
        auto* screen = rig.open();
        // Two quick taps: one attempt. A refusal ends its attempt at once, so it takes one.
        rig.tapCheckIn(screen, timeoutMs < 0 ? 1 : 2);
        QCOMPARE(loggedMessages(rig.shell), QStringList{line});
        if (timeoutMs < 0) {
            QVERIFY(rig.location.requests.isEmpty());
            QCOMPARE(rig.alertTitles(), QStringList{alert});
            QVERIFY(!CheckInScreen::checkInBusy());
            return;
        }
        QCOMPARE(rig.location.requests.size(), 1);
        QCOMPARE(rig.location.requests[0].timeoutMs, timeoutMs);
        QCOMPARE(rig.location.requests[0].desiredAccuracy, 10.0);
        QVERIFY(CheckInScreen::checkInBusy());
        QVERIFY(rig.alertTitles().isEmpty());
        // The fix is delivered to finish the attempt, so that the busy state does not carry over
        // into the next row.
        QVERIFY(rig.location.deliver(bandstand.latitude(), bandstand.longitude()));
        QVERIFY(!CheckInScreen::checkInBusy());
    }

    // The system's source refused access from inside a call (GeoClue does so while asked what
    // it supports): the attempt ends with the no-data alert, the app goes on, and the next tap
    // tries again.
    void aSourceFailingInsideACallEndsTheAttempt_data()
    {
        using S = FailingPositionSource;
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("alerts");
        const QString noData = "No location data available.";
        QTest::newRow("refused while asked what it supports")
            << int(S::SupportedMethods) << int(S::AccessError) << QStringList{noData};
        QTest::newRow("refused while told the methods")
            << int(S::PreferredMethods) << int(S::AccessError) << QStringList{noData};
        QTest::newRow("refused at start")
            << int(S::StartUpdates) << int(S::AccessError) << QStringList{noData};
        QTest::newRow("closed at start") << int(S::StartUpdates) << int(S::ClosedError)
                                         << QStringList{noData, "Error retrieving location"};
        QTest::newRow("unknown error while asked")
            << int(S::SupportedMethods) << int(S::UnknownSourceError)
            << QStringList{noData, "Error retrieving location"};
    }
    void aSourceFailingInsideACallEndsTheAttempt()
    {
        QFETCH(int, call);
        QFETCH(int, error);
        QFETCH(QStringList, alerts);
        int made = 0;
        // The third argument makes the sources, so the test decides what fails and can count them.
        // It captures the locals by reference and they are declared first, so they outlive the
        // location.
        QtLocation location({}, nullptr, [&](QObject* parent) {
            ++made;
            return new FailingPositionSource(FailingPositionSource::Call(call),
                                             QGeoPositionInfoSource::Error(error), parent);
        });
        CheckInRig rig;
        rig.shell.device.platform.location = &location;
        auto* screen = rig.open();
        for (int attempt = 1; attempt <= 2; ++attempt) {
            rig.tapCheckIn(screen);
            // The record grows by one row's alerts per attempt: with two expected, the second
            // attempt waits for four and the next line compares the last two.
            QTRY_COMPARE(rig.alertTitles().size(), alerts.size() * attempt);
            QCOMPARE(rig.alertTitles().mid(alerts.size() * (attempt - 1)), alerts);
            QVERIFY(!CheckInScreen::checkInBusy());
            QVERIFY(!location.isRequesting());
            QVERIFY(rig.shell.top() == screen);
            // Answers the alerts from the first record on, including those closed in the attempt
            // before, so nothing is left open when the next tap comes.
            for (int id = 0; id < rig.shell.device.alerts.count(); ++id)
                rig.shell.device.alerts.answer(id, 0);
        }
        // Availability was read at each tap, and each attempt had a source of its own.
        QCOMPARE(made, 4);
        QCOMPARE(rowState(rig.shell, rig.id), rig.untouched);
    }

    // A log that never gives a fix, replayed by the real source: the attempt ends at the time-out,
    // never before the 15 s have passed.
    void aLogWithoutAFixEndsAtTheTimeOut()
    {
        QtLocation location(QStringLiteral(LARKWAY_FIXTURES "/no-fix.nmea"));
        CheckInRig rig;
        rig.shell.device.platform.location = &location;
        auto* screen = rig.open();
        // Started before the tap, so what is measured cannot be shorter than the wait itself. The
        // bound is 15000 - 10 = 14990 ms; a timer 5 % early would fire at 14250 ms and fail.
        QElapsedTimer elapsed;
        elapsed.start();
        rig.tapCheckIn(screen);
        QTRY_VERIFY_WITH_TIMEOUT(rig.alertTitles().contains("No location data available."), 20000);
        // A coarse timer ends it up to 5 % early; a precise one within its millisecond.
        QVERIFY2(elapsed.elapsed() >= CheckInScreen::timeoutSeconds * 1000 - 10,
                 qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(loggedMessages(rig.shell),
                 QStringList({"Started updating location",
                              "No location data available. Permission may be denied"}));
        QVERIFY(!CheckInScreen::checkInBusy());
    }

    // A time-out and the codes 0 and 1 end with the no-data alert alone; code 2 also shows the
    // source's own text in a second alert. In all rows the no-data line comes last in the log.
    void endingsWithoutAFix_data()
    {
        QTest::addColumn<int>("code"); // -1: the time-out
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("alerts");
        const QString noData = "No location data available.";
        const QString noDataLine = "No location data available. Permission may be denied";
        QTest::newRow("time-out") << -1 << QStringList{noDataLine} << QStringList{noData};
        QTest::newRow("unknown location")
            << 0 << QStringList{"Unknown location", noDataLine} << QStringList{noData};
        QTest::newRow("denied") << 1
                                << QStringList{"Location access was denied: 50% %@ no", noDataLine}
                                << QStringList{noData};
        QTest::newRow("other") << 2 << QStringList{"50% %@ no", noDataLine}
                               << QStringList{noData, "Error retrieving location"};
    }
    void endingsWithoutAFix()
    {
        QFETCH(int, code);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, alerts);
        CheckInRig rig;
        auto* screen = rig.open();
        rig.tapCheckIn(screen);
        // The text holds a percent sign and format marks on purpose: it has to reach the log and
        // the alert unchanged, which it would not if it were used as a format string.
        QVERIFY(code < 0 ? rig.location.timeOut() : rig.location.fail(code, "50% %@ no"));
        // Leaves out the line written when the attempt started.
        QCOMPARE(loggedMessages(rig.shell).mid(1), lines);
        QCOMPARE(rig.alertTitles(), alerts);
        QCOMPARE(rig.shell.device.alerts.records()[0].message,
                 "Permission may be denied. Please check permission and try again.");
        if (alerts.size() > 1)
            QCOMPARE(rig.shell.device.alerts.last()->message, "50% %@ no");
        QVERIFY(!CheckInScreen::checkInBusy());
        QVERIFY(!rig.location.isRequesting());
        QVERIFY(rig.shell.top() == screen);
    }

    // Text that is no number counts as 0. From latitude 51.5074 to the equator it is about 3558.8
    // miles, and the small step in longitude of the "missing" row does not change that decimal.
    // "nan" does parse as a number and 91 lies beyond the pole at 90, so both end in the exception
    // line instead.
    void targetsThatAreNoPlaceAreRefused_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("line");
        // Counts as latitude 0: thousands of miles from the bandstand.
        QTest::newRow("not a number") << "north"
                                      << "-0.1278"
                                      << "Too far away from check-in location. 3558.8";
        QTest::newRow("missing") << ""
                                 << ""
                                 << "Too far away from check-in location. 3558.8";
        QTest::newRow("nan") << "nan"
                             << "-0.1278"
                             << "Exception: ";
        QTest::newRow("past the pole") << "91"
                                       << "-0.1278"
                                       << "Exception: ";
    }
    // The player sees the same "Too far away!" for all of these targets; the log line tells the
    // cases apart. It is matched by its beginning, so further decimals or the text of the
    // exception are left open.
    void targetsThatAreNoPlaceAreRefused()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, line);
        CheckInRig rig(latitude, longitude);
        auto* screen = rig.open();
        rig.tapCheckIn(screen);
        QVERIFY(rig.location.deliver(bandstand.latitude(), bandstand.longitude()));
        QCOMPARE(rig.alertTitles(), QStringList{"Too far away!"});
        QVERIFY2(loggedMessages(rig.shell).last().startsWith(line),
                 qPrintable(loggedMessages(rig.shell).last()));
        QCOMPARE(rowState(rig.shell, rig.id), rig.untouched);
    }

    void successCountsOnlyWhenWritten_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("written") << "";
        QTest::newRow("row gone") << "row gone";
        QTest::newRow("database unreadable") << "database unreadable";
    }
    // The fault is put in place after the screen has opened and before the tap, so the challenge
    // loads normally and the trouble is first met when the answer is saved.
    void successCountsOnlyWhenWritten()
    {
        QFETCH(QString, fault);
        CheckInRig rig;
        auto* screen = rig.open();
        const QString database = rig.shell.store.databasePath();
        if (fault == "row gone") {
            QCOMPARE(rig.shell.store.updateRows("DELETE FROM LARKWAY WHERE ID = ?", {rig.id}),
                     QuestStore::Write::Written);
        } else if (fault == "database unreadable") {
            // A directory with the file's name cannot be opened as a database, whereas a name left
            // free might simply be filled by a new file.
            QVERIFY(QFile::remove(database));
            QVERIFY(QDir().mkdir(database));
        }
        rig.tapCheckIn(screen);
        QVERIFY(rig.location.deliver(bandstand.latitude(), bandstand.longitude()));
        rig.shell.settle();
        if (fault.isEmpty()) {
            QCOMPARE(rig.alertTitles(), QStringList{"Successful Check-in"});
            QCOMPARE(rowState(rig.shell, rig.id), QStringList({"Yes", "Yes"}));
            QVERIFY(rig.shell.top() == rig.shell.list());
            return;
        }
        QCOMPARE(rig.alertTitles(), QStringList{"Uh Oh!"});
        QCOMPARE(rig.shell.device.alerts.last()->message,
                 "Unable to save answer. Please try again.");
        // The success line may be logged only after the write has worked; otherwise the log would
        // claim points the row does not hold.
        QVERIFY(!loggedMessages(rig.shell).join('\n').contains("Successful"));
        // The screen stays open, so the player can try again as the alert says.
        QVERIFY(rig.shell.top() == screen);
    }

    void leavingCancelsTheAttempt_data()
    {
        QTest::addColumn<bool>("locating");
        QTest::newRow("during the prompt's delay") << false;
        QTest::newRow("waiting for a fix") << true;
    }
    // Taps through the driver and not through rig.tapCheckIn, which would also run the prompt
    // delay and so skip the first of the two cases.
    void leavingCancelsTheAttempt()
    {
        QFETCH(bool, locating);
        CheckInRig rig;
        auto* screen = rig.open();
        drive(screen).tapCheckIn();
        if (locating)
            rig.shell.device.queue.advance(CheckInScreen::promptDelay);
        QVERIFY(CheckInScreen::checkInBusy());
        drive(screen).tapBack();
        rig.shell.settle();
        // Runs out the delay that may still be pending after the screen has gone. In the first row
        // it must start no request, so the count below stays 0.
        rig.shell.device.queue.advance(CheckInScreen::promptDelay);
        QVERIFY(rig.shell.top() == rig.shell.list());
        QVERIFY(!CheckInScreen::checkInBusy());
        QVERIFY(!rig.location.isRequesting());
        QCOMPARE(rig.location.requests.size(), locating ? 1 : 0);

        // A late answer of the source reaches nobody.
        emit rig.location.fixReceived(GeoFix{bandstand.latitude(), bandstand.longitude(), 5, {}});
        emit rig.location.timedOut();
        QCoreApplication::processEvents();
        QVERIFY(rig.alertTitles().isEmpty());
        QCOMPARE(rowState(rig.shell, rig.id), rig.untouched);

        // The next check-in screen is not blocked.
        auto* next = rig.open();
        QVERIFY(next);
        rig.tapCheckIn(next);
        // One more request than before: 1 + 1 = 2 if the first attempt was already locating, 0 + 1
        // = 1 if not.
        QCOMPARE(rig.location.requests.size(), locating ? 2 : 1);
        QVERIFY(rig.location.deliver(bandstand.latitude(), bandstand.longitude()));
        QCOMPARE(rig.alertTitles(), QStringList{"Successful Check-in"});
    }

    // The expiry is stored before the screen opens. The tap then has to pass without a trace: no
    // request, no busy state and not even a line in the log.
    void timeUpStartsNothing()
    {
        CheckInRig rig;
        rig.shell.device.preferences.setString(Key::timerExpired, HuntState::expired);
        auto* screen = rig.open();
        rig.tapCheckIn(screen);
        QVERIFY(rig.location.requests.isEmpty());
        QVERIFY(!CheckInScreen::checkInBusy());
        QVERIFY(loggedMessages(rig.shell).isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below
// for its slots to be found and linked.
QTEST_MAIN(CheckInTest)
#include "tst_checkin.moc"
