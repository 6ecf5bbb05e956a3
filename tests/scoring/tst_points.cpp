/*
 * Runs the whole app on a test device to check what the points tab shows and how five label taps
 * lead to the approval screen, past a host PIN when one is set. A test writes rows through App's
 * own store, or scans them through the hunt, and then makes the points screen appear, because that
 * is when it reads the database. Work waiting on the device queue runs when a test advances the
 * queue, so taps and closings are followed by an advance before anything is checked. The PIN check
 * also needs real waiting for its worker, while the waits after wrong PINs are measured on the
 * separate device clock.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <limits>

#include "app/LWAppDelegate.h"
#include "app/PreferenceKeys.h"
#include "app/ScreenIdentifiers.h"
#include "challenges/TeamNameScreen.h"
#include "common/ScreenDrivers.h"
#include "common/Screenshots.h"
#include "common/TestDevice.h"
#include "hunt/Hunt.h"
#include "platform/Documents.h"
#include "scoring/ApprovalScreen.h"
#include "scoring/HostPin.h"
#include "scoring/HostPinGate.h"
#include "scoring/HostPinPrompt.h"
#include "scoring/PointsScreen.h"
#include "screens/AppScreens.h"
#include "screens/HomeScreen.h"
#include "store/QuestStore.h"
#include "ui/NavigationController.h"
#include "ui/ScrollIndicators.h"
#include "ui/TabBarController.h"

namespace {

// The app on a fresh device with the points tab one tap away.
struct App {
    App()
    {
        // The screens and the URL hook are in place before the delegate launches, so whatever
        // launching creates already finds them.
        registerAppScreens(device.storyboard, hunt);
        device.platform.openURL = [this](const QUrl& url) { opened << url; };
        delegate = std::make_unique<LWAppDelegate>(device.platform);
        delegate->applicationDidFinishLaunchingWithOptions();
        delegate->applicationDidBecomeActive();
    }

    // Takes the bottom of the tab's stack, not its top, so it still finds the points screen while
    // the approval screen lies over it. The result is null if the bottom screen is of another
    // class.
    PointsScreen* points() const
    {
        return qobject_cast<PointsScreen*>(stack()->viewControllerAt(0));
    }
    NavigationController* stack() const { return delegate->navigationControllerAt(2); }
    // Switching to the tab is an appearance of the points screen.
    void showPoints()
    {
        // Going by way of tab 0 makes the points screen disappear first, so a call made while tab
        // 2 is already selected still counts as a new appearance and reads the database again.
        delegate->tabBarController()->setSelectedIndex(0);
        delegate->tabBarController()->setSelectedIndex(2);
    }
    void tap(QWidget* label) { QTest::mouseClick(label, Qt::LeftButton); }
    // The count is kept by the screen, not here, so taps add up over calls: tapTimes(4) followed
    // by tapTimes(1) makes five.
    void tapTimes(int times)
    {
        for (int i = 0; i < times; ++i)
            tap(drive(points()).label("lblHeader"));
        // Runs what the taps put on the queue without moving its time on, so nothing that is due
        // later happens yet.
        device.queue.advance(0);
    }
    HostPinPrompt* pinPrompt() const { return delegate->window()->findChild<HostPinPrompt*>(); }
    // The PIN is checked on a worker: waits for its verdict, an alert or the approval screen.
    bool awaitPinVerdict(int alertsBefore)
    {
        // qWaitFor keeps the event loop turning between checks, which lets the worker's result
        // arrive. It gives up after its default of five seconds, and the method then returns
        // false.
        const bool came = QTest::qWaitFor([&] {
            device.queue.advance(0); // the prompt's answer runs on the queue
            // One new alert means the PIN was refused, a second controller on the stack means it
            // was accepted. The caller has to pass the number of alerts from before the PIN went
            // in; with a smaller number an old alert would end the wait at once.
            return device.alerts.count() > alertsBefore || stack()->viewControllers().size() > 1;
        });
        // An accepted PIN brings no alert, so only a new one is answered, with its first button.
        if (device.alerts.count() > alertsBefore)
            device.alerts.answer(device.alerts.count() - 1, 0); // the host reads it and taps Okay
        device.queue.advance(0);
        // A widget given to deleteLater() stays a child of the window until this event is handled.
        // Sending it here keeps pinPrompt() from finding the closed prompt in place of the next
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed prompt
        return came;
    }

    void addPoints(qint64 value)
    {
        // The number goes into both the record and the code id, so two rows with the same value
        // are still two different codes.
        ++codes;
        store.savePointsData(QStringLiteral("points|%1|%2").arg(codes).arg(value),
                             QStringLiteral("points"), value, codes, QStringLiteral("1"));
    }
    void addPrize(const QString& title)
    {
        ++codes;
        store.savePrizeData(QStringLiteral("prize|%1").arg(codes), QStringLiteral("prize"), title,
                            codes, QStringLiteral("1"));
    }
    void addChallenge(const QString& category, qint64 value, bool accepted)
    {
        // The title also carries the number, which keeps challenges of one category apart.
        ++codes;
        store.saveChallengeData(QStringLiteral("%1|%2").arg(category).arg(codes), category, value,
                                QStringLiteral("Title %1").arg(codes), QStringLiteral("Do it"),
                                codes, QStringLiteral("1"));
        // The row is saved without an acceptance, which is then written directly, as an approval
        // would leave it. CODEID picks out exactly this row because codes is never reused. A
        // failing QCOMPARE marks the test as failed but returns only from this helper, so the test
        // goes on.
        if (accepted)
            QCOMPARE(store.updateRows("UPDATE LARKWAY SET ACCEPTED = 'Yes' WHERE CODEID = ?",
                                      {qint64(codes)}),
                     QuestStore::Write::Written);
    }
    QStringList lines(QListWidget* table) const
    {
        QStringList texts;
        for (int row = 0; row < table->count(); ++row)
            texts << table->item(row)->text();
        return texts;
    }

    // Members are built from top to bottom and destroyed in reverse. The hunt and the store are
    // made from parts of device, so device has to stay first, and the delegate goes before all
    // three.
    TestDevice device;
    Hunt hunt{device.platform};
    QuestStore store{device.alerts, device.documents};
    std::unique_ptr<LWAppDelegate> delegate;
    QList<QUrl> opened;
    // The last number given out. The first row gets 1, so a statement with CODEID = 2 means the
    // second row added.
    int codes = 0;
};

// How many columns, from the first to the last, hold any drawn pixel.
int inkWidth(const QImage& image)
{
    // Both images are brought to one format, so a grabbed label and a painted image can be
    // compared pixel by pixel in the same way.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // The top left pixel stands for the background, so it must be free of ink and the image must
    // not be empty. Any pixel that differs counts as drawn, faint edges included.
    const QColor first = argb.pixelColor(0, 0);
    int left = argb.width(), right = -1;
    for (int x = 0; x < argb.width(); ++x)
        for (int y = 0; y < argb.height(); ++y)
            if (argb.pixelColor(x, y) != first) {
                left = qMin(left, x);
                right = qMax(right, x);
                // One drawn pixel is enough for a column, so the rest of it is skipped.
                break;
            }
    // A blank image leaves right at -1 and gives 0. With ink in columns 3 to 7 the result is 7 - 3
    // + 1 = 5; blank columns in between count too.
    return right < left ? 0 : right - left + 1;
}

} // namespace

// Each test that runs the app builds its own App, so rows, preferences, alerts and the clock start
// afresh, for each data row as well.
class PointsTest : public QObject {
    Q_OBJECT

private slots:
    void anEmptyHuntShowsZeroAndTheFillers()
    {
        App app;
        app.showPoints();
        PointsScreen* screen = app.points();
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(drive(screen).collected(), QStringLiteral("0/0"));
        QCOMPARE(drive(screen).scanned(), QStringLiteral("0"));
        // With no rows a list holds one filler line instead of being empty, so code that counts
        // its lines sees 1.
        QCOMPARE(drive(screen).pointsLines(), QStringList{"No points data available"});
        QCOMPARE(drive(screen).prizeLines(), QStringList{"No prize data available"});
        QCOMPARE(drive(screen).teamName(), QStringLiteral("Team Name: "));
        QCOMPARE(app.device.alerts.count(), 0);
    }

    void totalsListsAndTeamName()
    {
        App app;
        app.addPoints(25);
        app.addPrize(QStringLiteral("Cap"));
        app.addPoints(-10);
        app.addPrize(QStringLiteral("Acorn"));
        app.addPrize(QStringLiteral("Cap"));
        // Collected is 25 - 10 + 40 = 55, and the photo's 100 brings the total to 155. Scanned
        // leaves challenges out, accepted or not: 25 - 10 = 15.
        app.addChallenge(QStringLiteral("trivia"), 40, true);
        app.addChallenge(QStringLiteral("photo"), 100, false);
        app.device.preferences.setString(Key::teamName, QStringLiteral("Otters"));
        app.showPoints();

        PointsScreen* screen = app.points();
        // Approved: both points codes and the accepted trivia; total: every row.
        QCOMPARE(drive(screen).collected(), QStringLiteral("55/155"));
        QCOMPARE(drive(screen).scanned(), QStringLiteral("15"));
        QCOMPARE(drive(screen).pointsLines(), (QStringList{"25 points", "-10 points"}));
        // Equal titles are put together with their count and sorted by title, so Acorn comes first
        // although Cap was added before it.
        QCOMPARE(drive(screen).prizeLines(), (QStringList{"1 Acorn", "2 Cap"}));
        QCOMPARE(drive(screen).teamName(), QStringLiteral("Team Name: Otters"));
        QCOMPARE(drive(screen).prizeList()->sizeHintForRow(0), 30);
        QTest::qWait(20); // the tables lay out their rows from the event loop
        saveScreenshot(app.delegate->window(), QStringLiteral("points-568"));

        // A row accepted elsewhere counts at the next appearance; the total stays.
        QCOMPARE(app.store.updateRows("UPDATE LARKWAY SET ACCEPTED = 'Yes' WHERE CATEGORY = ?",
                                      {"photo"}),
                 QuestStore::Write::Written);
        // The write alone changes nothing on the screen; the label is read here before the next
        // appearance to show that.
        QCOMPARE(drive(screen).collected(), QStringLiteral("55/155"));
        app.showPoints();
        // Now the photo counts as collected: 55 + 100 = 155.
        QCOMPARE(drive(screen).collected(), QStringLiteral("155/155"));
    }

    // Each appearance shows a moment of a list's scroll indicator when its lines do not all
    // fit; a list that fits shows none.
    void aListThatScrollsFlashesItsIndicatorOnAppearing()
    {
        App app;
        for (int i = 0; i < 40; ++i)
            app.addPoints(i);
        app.addPrize(QStringLiteral("Cap"));
        app.showPoints();
        PointsScreen* screen = app.points();
        QTest::qWait(20); // the tables lay out their rows from the event loop
        // The flash is started from the queue, so it is looked for only after the rows are laid
        // out and the queue has run.
        app.device.queue.advance(0);
        QVERIFY(ScrollIndicators::isFlashing(drive(screen).pointsList()));
        QVERIFY(!ScrollIndicators::isFlashing(drive(screen).prizeList()));
        // Moves the queue by exactly the length of the flash, after which the indicator has to be
        // gone.
        app.device.queue.advance(ScrollIndicators::flashSeconds);
        QVERIFY(!ScrollIndicators::isFlashing(drive(screen).pointsList()));

        app.showPoints();
        QTest::qWait(20);
        // The second flash proves that the first one was not a one-time event for this list.
        app.device.queue.advance(0);
        QVERIFY(ScrollIndicators::isFlashing(drive(screen).pointsList()));
        // Scrolling ends it.
        drive(screen).pointsList()->verticalScrollBar()->setValue(30);
        QVERIFY(!ScrollIndicators::isFlashing(drive(screen).pointsList()));
    }

    // The lists keep the items that did not change across appearances, and still show exactly
    // what the database holds after codes are added, a line in the middle changes, and the
    // hunt is emptied.
    void listsFollowEveryChangeAcrossAppearances()
    {
        App app;
        app.addPoints(5);
        app.addPoints(6);
        app.showPoints();
        QListWidget* list = drive(app.points()).pointsList();
        // Kept as a pointer so that the later comparison checks the identity of the item, not just
        // its text. A list that was cleared and filled again would hold new items with the same
        // lines.
        QListWidgetItem* first = list->item(0);
        app.addPoints(7);
        app.showPoints();
        QCOMPARE(app.lines(list), (QStringList{"5 points", "6 points", "7 points"}));
        QCOMPARE(list->item(0), first);
        // An item added to a list that already has lines needs the same row height as those made
        // at the first appearance.
        QCOMPARE(list->item(2)->sizeHint().height(), 30);

        // Code 2 is the line in the middle, so 6 becomes 9 and the total becomes 5 + 9 + 7 = 21.
        QCOMPARE(app.store.updateRows("UPDATE LARKWAY SET POINTS = 9 WHERE CODEID = 2", {}),
                 QuestStore::Write::Written);
        app.showPoints();
        QCOMPARE(app.lines(list), (QStringList{"5 points", "9 points", "7 points"}));
        QCOMPARE(drive(app.points()).collected(), QStringLiteral("21/21"));

        QCOMPARE(app.store.updateRows("DELETE FROM LARKWAY", {}), QuestStore::Write::Written);
        app.showPoints();
        // The filler has to replace the old lines when the rows are gone, and must itself go when
        // the next code arrives.
        QCOMPARE(app.lines(list), QStringList{"No points data available"});
        app.addPoints(1);
        app.showPoints();
        QCOMPARE(app.lines(list), QStringList{"1 points"});
    }

    void totalsAtTheThirtyTwoBitLimits_data()
    {
        // Sums are compared as text, since the label is what the player sees. Each value fits 32
        // bits, but two at the top give 2147483647 + 2147483647 = 4294967294, which does not, so a
        // sum held in 32 bits would show a wrong number.
        QTest::addColumn<QList<qint64>>("values");
        QTest::addColumn<QString>("collected");
        QTest::addColumn<QString>("scanned");
        const qint64 max = 2147483647;
        const qint64 min = -2147483648LL;
        QTest::newRow("two at the top") << QList<qint64>{max, max} << "4294967294/4294967294"
                                        << "4294967294";
        QTest::newRow("two at the bottom") << QList<qint64>{min, min} << "-4294967296/-4294967296"
                                           << "-4294967296";
        // 2147483647 - 2147483648 = -1: opposite ends nearly cancel out.
        QTest::newRow("top and bottom") << QList<qint64>{max, min} << "-1/-1"
                                        << "-1";
        QTest::newRow("deductions only") << QList<qint64>{-5, -20} << "-25/-25"
                                         << "-25";
    }

    void totalsAtTheThirtyTwoBitLimits()
    {
        QFETCH(QList<qint64>, values);
        QFETCH(QString, collected);
        QFETCH(QString, scanned);
        App app;
        for (qint64 value : values)
            app.addPoints(value);
        app.showPoints();
        QCOMPARE(drive(app.points()).collected(), collected);
        QCOMPARE(drive(app.points()).scanned(), scanned);
        // Each line shows the single value with its sign, apart from the sums.
        QCOMPARE(drive(app.points()).pointsLines().first(),
                 QString::number(values.first()) + QStringLiteral(" points"));
    }

    void aTeamNameShowsAsTyped()
    {
        App app;
        app.device.preferences.setString(Key::teamName,
                                         QStringLiteral("<img src='file:///dev/zero'><b>Owls</b>"));
        app.showPoints();
        QLabel* name = drive(app.points()).label("lblTeamName");
        // With automatic detection QLabel would take this name for rich text and try to load the
        // image, so the format has to be plain text.
        QCOMPARE(name->textFormat(), Qt::PlainText);
        // Grabbing forces the label to paint, which a check of text() alone would not do.
        name->grab(); // drawn as text: nothing is opened
        QCOMPARE(name->text(),
                 QStringLiteral("Team Name: <img src='file:///dev/zero'><b>Owls</b>"));
    }

    void sixtyFourBitTotalsAreDrawnWhole_data()
    {
        QTest::addColumn<QList<qint64>>("values");
        QTest::addColumn<QString>("collected");
        // 2147483647 + 2147483647 + 2147483637 = 6442450931, past 32 bits with just three codes.
        QTest::newRow("three at the 32-bit top")
            << QList<qint64>{2147483647, 2147483647, 2147483637} << "6442450931/6442450931";
        // The limits of qint64 are reached with one row each, since a second row of the same sign
        // would overflow the sum. The bottom gives the longest text, with 19 digits and a sign.
        QTest::newRow("the 64-bit bottom") << QList<qint64>{std::numeric_limits<qint64>::min()}
                                           << "-9223372036854775808/-9223372036854775808";
        QTest::newRow("the 64-bit top") << QList<qint64>{std::numeric_limits<qint64>::max()}
                                        << "9223372036854775807/9223372036854775807";
    }

    void sixtyFourBitTotalsAreDrawnWhole()
    {
        QFETCH(QList<qint64>, values);
        QFETCH(QString, collected);
        App app;
        for (qint64 value : values)
            app.addPoints(value);
        app.delegate->window()->show();
        app.showPoints();
        PointsScreen* screen = app.points();
        QCOMPARE(drive(screen).collected(), collected);
        saveScreenshot(
            app.delegate->window(),
            QStringLiteral("points-64bit-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        const QRect window = app.delegate->window()->rect();
        for (QLabel* label : {drive(screen).label("lblPtsCollectedNumber"),
                              drive(screen).label("lblPtsScannedNumber")}) {
            // The label's ink is as wide as the same text drawn with room to spare.
            const QImage drawn = label->grab().toImage();
            // The sample is 40 pixels wider than the text's advance and starts 20 pixels in, so
            // glyphs that reach past their advance are not cut off on either side.
            QImage free(QFontMetrics(label->font()).horizontalAdvance(label->text()) + 40,
                        drawn.height(), QImage::Format_ARGB32);
            free.fill(Qt::transparent);
            QPainter painter(&free);
            painter.setFont(label->font());
            painter.setPen(Qt::black);
            painter.drawText(free.rect().adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             label->text());
            // The painter is ended before the image is read, so that all drawing has reached it.
            painter.end();
            // Ink missing from the label means that its text was cut off. One column of difference
            // is allowed for edges that are smoothed differently.
            QVERIFY2(qAbs(inkWidth(drawn) - inkWidth(free)) <= 1, qPrintable(label->text()));
            // The label's position is relative to its parent, so it is mapped to the window before
            // the two rectangles are compared.
            const QRect onScreen(label->mapTo(app.delegate->window(), QPoint()), label->size());
            QVERIFY(window.contains(onScreen));
            // Clear of its caption.
            QLabel* caption = label == drive(screen).label("lblPtsCollectedNumber")
                                  ? drive(screen).label("lblPtsCollectedText")
                                  : drive(screen).label("lblPtsScannedText");
            // Uses the width of the caption's text rather than of its label, so the boxes may
            // overlap as long as the words end before the number begins.
            QVERIFY(caption->x() + caption->fontMetrics().horizontalAdvance(caption->text()) <
                    label->x());
        }
    }

    void aMissingTableKeepsTheTotalsQuietlyAndShowsTheFillers()
    {
        App app;
        app.addPoints(30);
        app.addPrize(QStringLiteral("Cap"));
        app.showPoints();
        QCOMPARE(drive(app.points()).collected(), QStringLiteral("30/30"));

        // Without the table the sums cannot be read either. The labels keep 30/30 from the last
        // appearance, while the lists fall back to their fillers and no alert is raised.
        app.store.dropQuestTable();
        app.showPoints();
        QCOMPARE(drive(app.points()).collected(), QStringLiteral("30/30"));
        QCOMPARE(drive(app.points()).scanned(), QStringLiteral("30"));
        QCOMPARE(drive(app.points()).pointsLines(), QStringList{"No points data available"});
        QCOMPARE(drive(app.points()).prizeLines(), QStringList{"No prize data available"});
        QCOMPARE(app.device.alerts.count(), 0);
    }

    void aTotalThatCannotBeSummedIsReported()
    {
        App app;
        app.addPoints(5);
        app.addPoints(6);
        app.showPoints();
        // Values no code can give (they are read at 32 bits), but a damaged file can hold:
        // their sum overflows and the statement gives no row.
        QCOMPARE(app.store.updateRows("UPDATE LARKWAY SET POINTS = ?", {qint64(1) << 62}),
                 QuestStore::Write::Written);
        // The two updated rows already sum to 2^62 + 2^62 = 2^63, one more than a signed 64-bit
        // integer holds; this row adds to that. SQLite reports such a sum as an error instead of
        // wrapping around.
        app.store.savePointsData(QStringLiteral("points|big"), QStringLiteral("points"),
                                 qint64(1) << 62, 99, QStringLiteral("1"));
        app.showPoints();
        // The last good sums, 5 + 6 = 11, stay on the labels, but unlike with a missing table the
        // player is told.
        QCOMPARE(drive(app.points()).collected(), QStringLiteral("11/11"));
        QCOMPARE(drive(app.points()).scanned(), QStringLiteral("11"));
        QVERIFY(app.device.alerts.count() >= 1);
        QCOMPARE(app.device.alerts.last()->title, QStringLiteral("Unable to retrieve points."));
        QCOMPARE(app.device.alerts.last()->message, QStringLiteral("Please close/reopen the app."));
    }

    void fiveTapsOverAnyLabelsOpenTheApprovalScreen()
    {
        App app;
        app.showPoints();
        PointsScreen* screen = app.points();
        // Four taps on different labels, with a visit to another tab in between.
        app.tap(drive(screen).label("lblHeader"));
        app.tap(drive(screen).label("lblPtsCollectedText"));
        app.tap(drive(screen).label("lblTeamName")); // not one of the six
        app.tap(drive(screen).prizeList()->viewport());
        app.showPoints();
        app.tap(drive(screen).label("lblPtsScannedNumber"));
        app.tap(drive(screen).label("lblPrizes"));
        app.device.queue.advance(0);
        // Four of the six taps counted so far: the team name and the prize list added nothing, and
        // changing tabs did not reset the count.
        QCOMPARE(app.stack()->viewControllers().size(), 1);

        app.tap(drive(screen).label("lblPtsCollectedNumber"));
        app.device.queue.advance(0);
        QCOMPARE(app.stack()->viewControllers().size(), 2);
        QVERIFY(qobject_cast<ApprovalScreen*>(app.stack()->topViewController()));
        QCOMPARE(app.device.sounds.played.last(), QStringLiteral("pageflip.mp3"));

        // Back on the points screen the count starts again from 0.
        qobject_cast<ApprovalScreen*>(app.stack()->topViewController())->backButtonTapped();
        // Moves the queue on by a second so that going back is finished before the stack is
        // counted.
        app.device.queue.advance(1);
        QCOMPARE(app.stack()->viewControllers().size(), 1);
        app.tapTimes(4);
        QCOMPARE(app.stack()->viewControllers().size(), 1);
        app.tapTimes(1);
        QCOMPARE(app.stack()->viewControllers().size(), 2);
    }

    void theHostPinGuardsTheApprovalScreen()
    {
        App app;
        // The setting holds a digest, not the PIN. With it set, five taps bring up the prompt and
        // leave the stack as it was.
        app.device.settings.hostPin = HostPin::digest(QStringLiteral("2468"));
        app.showPoints();

        app.tapTimes(5);
        HostPinPrompt* prompt = app.pinPrompt();
        QVERIFY(prompt && prompt->isVisible());
        QCOMPARE(drive(prompt).txtPin()->echoMode(), QLineEdit::Password);
        QCOMPARE(app.stack()->viewControllers().size(), 1);
        saveScreenshot(prompt, QStringLiteral("host-pin"));

        drive(prompt).txtPin()->setText(QStringLiteral("1357"));
        QTest::keyClick(drive(prompt).txtPin(), Qt::Key_Return);
        // No alert has been raised in this test yet, so 0 is the right number from before.
        QVERIFY(app.awaitPinVerdict(0));
        QCOMPARE(app.stack()->viewControllers().size(), 1);
        QCOMPARE(app.device.alerts.last()->title, QStringLiteral("Wrong PIN"));

        // Escape gives up without a word.
        app.tapTimes(5);
        const int alerts = app.device.alerts.count();
        QTest::keyClick(drive(app.pinPrompt()).txtPin(), Qt::Key_Escape);
        app.device.queue.advance(1);
        QCOMPARE(app.stack()->viewControllers().size(), 1);
        QCOMPARE(app.device.alerts.count(), alerts);

        app.tapTimes(5);
        drive(app.pinPrompt()).txtPin()->setText(QStringLiteral("2468"));
        drive(app.pinPrompt()).tapOkay();
        QVERIFY(app.awaitPinVerdict(app.device.alerts.count()));
        QCOMPARE(app.stack()->viewControllers().size(), 2);
    }

    void wrongPinsInARowCloseThePromptForLongerAndLonger()
    {
        App app;
        app.device.settings.hostPin = HostPin::digest(QStringLiteral("2468"));
        app.showPoints();
        // Gives false when the taps bring up no prompt or no verdict comes, and true for any
        // verdict, right or wrong. The caller has to look at the alert or the stack to tell which.
        auto tryPin = [&app](const char* pin) {
            app.tapTimes(5);
            HostPinPrompt* prompt = nullptr;
            // An earlier prompt may still be a child of the window, so the visible one is used
            // instead of the first one found.
            for (HostPinPrompt* open : app.delegate->window()->findChildren<HostPinPrompt*>())
                prompt = open->isVisible() ? open : prompt;
            if (!prompt)
                return false;
            drive(prompt).txtPin()->setText(QString::fromLatin1(pin));
            drive(prompt).tapOkay();
            return app.awaitPinVerdict(app.device.alerts.count());
        };
        const auto lastMessage = [&app] { return app.device.alerts.last()->message; };

        // The first two misses cost no wait, and the third one brings 30 seconds.
        QVERIFY(tryPin("1111") && tryPin("2222"));
        QCOMPARE(lastMessage(), QStringLiteral("That is not the host PIN, so the approval screen "
                                               "stays closed."));
        QVERIFY(tryPin("3333"));
        QVERIFY(lastMessage().endsWith(QStringLiteral("Try the host PIN again in 30 seconds.")));
        // Closed: no prompt, only how long.
        app.device.clock.advance(20);
        // Even the right PIN cannot be tried now, because no prompt opens to take it. Of the 30
        // seconds 20 are over, so the alert speaks of 10.
        QVERIFY(!tryPin("2468"));
        QCOMPARE(app.device.alerts.last()->title, QStringLiteral("Too Many Wrong PINs"));
        QCOMPARE(lastMessage(), QStringLiteral("Try the host PIN again in 10 seconds."));
        QCOMPARE(app.stack()->viewControllers().size(), 1);

        // Each further miss doubles the wait, and leaving the app forgets none of it.
        app.device.clock.advance(10);
        // Misses before the wait still count: the fourth gives 60 seconds and the fifth 120, shown
        // as 2 minutes.
        QVERIFY(tryPin("4444"));
        QVERIFY(lastMessage().endsWith(QStringLiteral("again in 60 seconds.")));
        app.device.clock.advance(60);
        QVERIFY(tryPin("5555"));
        QVERIFY(lastMessage().endsWith(QStringLiteral("again in 2 minutes.")));
        Preferences nextRun = app.device.reopenPreferences();
        // A gate made from reopened preferences still has the full 120 seconds to go, so the wait
        // is stored there and not just held in memory.
        QCOMPARE(HostPinGate(nextRun, app.device.clock).secondsLeft(), 120);

        // The right PIN once the wait is over opens the screen and starts the count again.
        app.device.clock.advance(120);
        QVERIFY(tryPin("2468"));
        QCOMPARE(app.stack()->viewControllers().size(), 2);
        QCOMPARE(HostPinGate(app.device.preferences, app.device.clock).secondsLeft(), 0);
        // A miss recorded now earns no wait, which shows that the earlier five were cleared and
        // not merely that the wait had run out.
        QCOMPARE(HostPinGate(app.device.preferences, app.device.clock).recordMiss(), 0);
    }

    void aPinSettingThatIsNoDigestSaysSo()
    {
        App app;
        app.device.settings.hostPin = QStringLiteral("2468"); // the PIN itself, not its digest
        app.showPoints();
        app.tapTimes(5);
        // A setting that cannot be a digest could match no PIN, so the host is told about the
        // setting instead of being asked for one.
        QVERIFY(!app.pinPrompt());
        QCOMPARE(app.device.alerts.last()->title, QStringLiteral("Host PIN Setting"));
        QVERIFY(app.device.alerts.last()->message.contains(QStringLiteral("--host-pin")));
        QVERIFY(app.device.alerts.last()->message.contains(QStringLiteral("--hash-host-pin")));
        QCOMPARE(app.stack()->viewControllers().size(), 1);
    }

    void playingTheDemoHuntRaisesTheApprovedTotal()
    {
        App app;
        // The hunt takes scanned codes as hex text, so the readable record is encoded first, and
        // the queue then moves on a second to let the scan take effect.
        auto scan = [&app](const char* record) {
            app.hunt.codesScanned({QString::fromLatin1(QByteArray(record).toHex())});
            app.device.queue.advance(1);
        };
        scan("start|1|30");
        // Starting the hunt makes the home screen, at the top of tab 0, ask for the team name; the
        // name entered there is the one the points screen shows later.
        auto* home =
            qobject_cast<HomeScreen*>(app.delegate->navigationControllerAt(0)->topViewController());
        auto* prompt = drive(home).teamNamePrompt();
        QVERIFY(prompt);
        drive(prompt).enterName(QStringLiteral("Night Owls"));
        prompt->okayTapped();
        app.device.queue.advance(0.3);
        scan("points|a|5|5|201");
        scan("points|a|-3|-3|202");
        scan("prize|x|Golden Acorn|301");
        scan("trivia|x|10|10|Bridge Riddle|What has keys but cannot open locks?|101");
        scan("photo|x|10|10|Fountain Selfie|Take a photo of your whole team.|102");
        // What the trivia and photo screens store for their answers.
        const QuestStore::Rows photo =
            app.store.readRows("SELECT ID FROM LARKWAY WHERE CATEGORY = 'photo'");
        QCOMPARE(photo.rows.size(), 1);
        // The photo's answer is the id of its own row, and the picture is stored as that id with
        // .png, so the row and the file have to agree.
        const QString photoId = photo.rows[0].value(0).text();
        QCOMPARE(app.store.updateRows("UPDATE LARKWAY SET ANSWER = ? WHERE CATEGORY = ?",
                                      {"A piano", "trivia"}),
                 QuestStore::Write::Written);
        QCOMPARE(app.store.updateRows("UPDATE LARKWAY SET ANSWER = ? WHERE CATEGORY = ?",
                                      {photoId, "photo"}),
                 QuestStore::Write::Written);
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(app.device.documents.filePath(photoId + ".png")));

        app.showPoints();
        PointsScreen* screen = app.points();
        QCOMPARE(drive(screen).teamName(), QStringLiteral("Team Name: Night Owls"));
        // Collected is 5 - 3 = 2. The total adds 10 for the trivia and 10 for the photo, which
        // makes 22 although neither is approved yet.
        QCOMPARE(drive(screen).collected(), QStringLiteral("2/22"));
        QCOMPARE(drive(screen).scanned(), QStringLiteral("2"));
        QCOMPARE(drive(screen).pointsLines(), (QStringList{"5 points", "-3 points"}));
        QCOMPARE(drive(screen).prizeLines(), QStringList{"1 Golden Acorn"});

        app.tapTimes(5);
        auto* approval = qobject_cast<ApprovalScreen*>(app.stack()->topViewController());
        QVERIFY(approval);
        // The approval screen fills its list after a delay on the queue, so the rows are counted
        // only after this advance.
        app.device.queue.advance(0.75);
        QCOMPARE(approval->numberOfRows(), 2);
        approval->didSelectRow(0); // the photo, newest first
        approval->didSelectRow(1); // the trivia answer
        drive(approval).tapSave();
        QCOMPARE(app.device.alerts.last()->message,
                 QStringLiteral("2 records approved successfully!"));
        app.device.queue.advance(1);
        // Saving closes the approval screen by itself. The points screen that appears again is the
        // same object and reads 2 + 10 + 10 = 22 without a change of tabs.
        QCOMPARE(app.stack()->topViewController(), screen);
        QCOMPARE(drive(screen).collected(), QStringLiteral("22/22"));
    }

    void theLogoOpensTheProductSite()
    {
        App app;
        app.showPoints();
        drive(app.points()).tapLogo();
        // The hook set in App catches the address, so the test can compare it without opening a
        // browser.
        QCOMPARE(app.opened, QList<QUrl>{app.device.settings.productSite});
    }
};

QTEST_MAIN(PointsTest)
#include "tst_points.moc"
