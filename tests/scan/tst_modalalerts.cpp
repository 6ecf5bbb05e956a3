/*
 * Runs the whole app on a test device with its alerts drawn as widgets in the app's window, and
 * checks that prompts and questions never pile up. App starts everything and offers the moves:
 * open the reader, show it a picture, count what is on screen. The long test is one story: a first
 * start code leads to the team name prompt, a second to the reset question, so its later steps
 * need the state left by the earlier ones.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/LWAppDelegate.h"
#include "challenges/TeamNameScreen.h"
#include "common/CodeImages.h"
#include "common/ScreenDrivers.h"
#include "common/Screenshots.h"
#include "common/TestDevice.h"
#include "hunt/Hunt.h"
#include "scan/ReaderScreen.h"
#include "scan/ScannerControl.h"
#include "screens/AppScreens.h"
#include "screens/HomeScreen.h"
#include "ui/NavigationController.h"
#include "ui/QtAlertPresenter.h"

namespace {

QString hexOf(const QString& record)
{
    // The codes carry their record as hex digits of its UTF-8 bytes: "start|1|30" becomes
    // 73746172747c317c3330.
    return QString::fromLatin1(record.toUtf8().toHex());
}

// The whole app with its alerts on screen, as main() puts them.
struct App {
    App()
    {
        registerAppScreens(device.storyboard, hunt);
        delegate = std::make_unique<LWAppDelegate>(device.platform);
        delegate->applicationDidFinishLaunchingWithOptions();
        delegate->applicationDidBecomeActive();
        // The presenter draws on the delegate's window, so it can be installed only after launch.
        installQtAlertPresenter(device.alerts, delegate->window());
        delegate->window()->show();
        home = qobject_cast<HomeScreen*>(delegate->navigationControllerAt(0)->topViewController());
    }

    ReaderScreen* openReader()
    {
        drive(home).tap("btnScan");
        ReaderScreen* reader = hunt.scanner.reader();
        // A closed reader can stay with the scanner, so only a presented one proves that the tap
        // opened it. A tap without effect gives null.
        return reader && reader->isPresented() ? reader : nullptr;
    }

    // Shows the open reader a picture of `record` and waits for its answer.
    bool scan(ReaderScreen* reader, const QString& record)
    {
        const QString path = device.root.filePath(QStringLiteral("code%1.png").arg(++pictures));
        CodeImages::savePng(CodeImages::qrCode(hexOf(record)), path);
        QSignalSpy read(reader, &ReaderScreen::codesRead);
        reader->openImageFile(path);
        // wait() counts only signals that arrive during the wait. If the answer came inside
        // openImageFile, the spy already holds it, hence the second check.
        const bool done = read.wait(5000) || read.count() == 1;
        device.queue.advance(1); // the reader has gone
        return done;
    }

    int visiblePrompts() const
    {
        int count = 0;
        for (auto* prompt : home->findChildren<TeamNameScreen*>())
            count += prompt->isVisible() ? 1 : 0;
        return count;
    }

    int resetQuestions() const { return int(device.alertTitles().count("Reset Quest?")); }

    // Declared first because hunt is built from its platform, and destroyed last for the same
    // reason.
    TestDevice device;
    Hunt hunt{device.platform};
    std::unique_ptr<LWAppDelegate> delegate;
    HomeScreen* home = nullptr;
    int pictures = 0;
};

} // namespace

class ModalAlertsTest : public QObject {
    Q_OBJECT

private slots:
    // What start-up said before the alerts had a window (a damaged database) shows on it.
    void anAlertRaisedBeforeThereIsAWindowShowsOnIt()
    {
        TestDevice device;
        QWidget window;
        window.resize(320, 568);
        device.alerts.show(QStringLiteral("Uh Oh!"), QStringLiteral("Said at start"));
        installQtAlertPresenter(device.alerts, &window);
        window.show();
        QStringList shown;
        for (const QLabel* label : window.findChildren<QLabel*>())
            if (label->isVisible())
                shown << label->text();
        QVERIFY2(shown.contains(QStringLiteral("Uh Oh!")), qPrintable(shown.join('|')));
    }

    void twoStartCodesRaiseOneResetQuestion()
    {
        App app;
        ReaderScreen* reader = app.openReader();
        QVERIFY(reader);
        QVERIFY(app.scan(reader, "start|1|30"));
        QCOMPARE(app.visiblePrompts(), 1);
        TeamNameScreen* prompt = drive(app.home).teamNamePrompt();
        drive(prompt).enterName("Night Owls");
        prompt->okayTapped();
        app.device.queue.advance(0.3);
        QTRY_COMPARE(app.visiblePrompts(), 0);

        reader = app.openReader();
        QVERIFY(reader);
        QVERIFY(app.scan(reader, "start|2|15"));
        QCOMPARE(app.resetQuestions(), 1);
        auto* question = app.delegate->window()->findChild<AlertView*>();
        QVERIFY(question && question->isVisible());
        saveScreenshot(app.delegate->window(), QStringLiteral("alert-568"));

        // Behind the question the scan button does nothing.
        QVERIFY(!app.openReader());
        // A start code that still arrives asks nothing more.
        app.hunt.codesScanned({hexOf("start|2|15")});
        // Gives a delayed second question the time to appear before the count is taken again.
        app.device.queue.advance(1);
        QCOMPARE(app.resetQuestions(), 1);

        // The second button goes on with the new quest: its click leads straight to the team name
        // prompt.
        QTest::mouseClick(question->buttons()[1], Qt::LeftButton);
        QCOMPARE(app.visiblePrompts(), 1);
        // While the prompt is up a second one is not raised.
        app.home->teamNamePrompt();
        QCOMPARE(app.visiblePrompts(), 1);
        // This count includes hidden prompts, so a second one made but not shown would fail here.
        QCOMPARE(app.home->findChildren<TeamNameScreen*>().size(), 1);
    }
};

QTEST_MAIN(ModalAlertsTest)
#include "tst_modalalerts.moc"
