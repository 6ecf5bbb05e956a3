#pragma once

#include <QLineEdit>
#include <QListView>
#include <QtTest>

#include <memory>

#include "app/LWAppDelegate.h"
#include "challenges/ChallengeListScreen.h"
#include "challenges/TeamNameScreen.h"
#include "common/CodeImages.h"
#include "common/QuestServerProcess.h"
#include "common/ScreenDrivers.h"
#include "common/TestDevice.h"
#include "hunt/Hunt.h"
#include "hunt/JudgementPoller.h"
#include "scan/ReaderScreen.h"
#include "scan/ScannerControl.h"
#include "screens/AppScreens.h"
#include "screens/HomeScreen.h"
#include "store/QuestStore.h"
#include "store/Sqlite.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

// The demo event `make run` serves, and its quest code.
inline const QString demoFolder = QStringLiteral(LARKWAY_FIXTURES "/../../tools/quest-server/demo");
inline const QString demoQuestCode =
    QStringLiteral("quest|1|30|demo|sp|demo_logo.png|demo_watermark.png");

// The whole app on a fresh device with the challenge list's tab showing, and a quest store to
// fill the list with, as codes scanned or downloaded would.
struct ChallengeShell {
    // Photos are made with `composer` (the real composition when empty).
    explicit ChallengeShell(int height = 568, PhotoJob::Composer composer = {})
        : hunt(device.platform, nullptr, std::move(composer)),
          store(device.alerts, device.documents)
    {
        device.settings.screenHeight = height;
        registerAppScreens(device.storyboard, hunt);
        delegate = std::make_unique<LWAppDelegate>(device.platform);
        QObject::connect(delegate.get(), &LWAppDelegate::becameActive, hunt.judgements.get(),
                         &JudgementPoller::poll);
        delegate->applicationDidFinishLaunchingWithOptions();
        delegate->applicationDidBecomeActive();
        store.checkDB();
        device.platform.openURL = [this](const QUrl& url) { opened << url; };
        // Focus, and so editing, needs the window active.
        delegate->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(delegate->window()));
    }

    NavigationController* stack() const { return delegate->navigationControllerAt(1); }
    ChallengeListScreen* list() const
    {
        return qobject_cast<ChallengeListScreen*>(stack()->viewControllerAt(0));
    }
    QWidget* top() const { return stack()->topViewController(); }
    template <typename Screen> Screen* topAs() const { return qobject_cast<Screen*>(top()); }

    // Shows the challenges tab; every showing rebuilds the list.
    void showList()
    {
        auto* tabs = delegate->tabBarController();
        tabs->setSelectedIndex(0);
        tabs->setSelectedIndex(1);
    }

    // A trivia, photo, draw, multi, action, actpic or chkin row; returns its ID.
    qint64 addChallenge(const QString& category, const QString& title,
                        const QString& description = QStringLiteral("Do it."), qint64 codeId = 0,
                        QString code = {})
    {
        if (code.isEmpty())
            code = category + QStringLiteral("|x|5|5|") + title + QLatin1Char('|') + description +
                   QStringLiteral("|") + QString::number(++codes);
        if (!store.saveChallengeData(code, category, 5, title, description, codeId,
                                     QStringLiteral("Scan")))
            return -1;
        return lastId();
    }
    qint64 addRule(const QString& text)
    {
        store.saveChallengeData(QStringLiteral("rule|x|") + text, QStringLiteral("rule"), 0,
                                QStringLiteral("null"), text, 0, QStringLiteral("Download"));
        return lastId();
    }
    bool setAnswer(qint64 id, const QString& answer)
    {
        Database db(store.databasePath());
        Statement update(db, "UPDATE LARKWAY SET ANSWER = ? WHERE ID = ?");
        update.bindText(1, answer);
        update.bindInt64(2, id);
        return update.step() == Step::Done;
    }
    qint64 lastId()
    {
        Database db(store.databasePath());
        Statement last(db, "SELECT MAX(ID) FROM LARKWAY");
        return last.step() == Step::Row ? last.columnInt64(0) : -1;
    }

    // What the list shows, row by row: the row's text and its state mark.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const ChallengeRow& row : list()->challenges())
            texts << rowText(row);
        return texts;
    }

    // Taps a row where it is on screen, as a finger would; the page flip then runs to its end.
    void tapRow(int row)
    {
        QListView* view = drive(list()).tableView();
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        device.queue.advance(0);
    }
    // Scans the code image of `record` from the home screen, as a player without a camera would.
    bool scanRecord(const QString& record)
    {
        auto* home =
            qobject_cast<HomeScreen*>(delegate->navigationControllerAt(0)->topViewController());
        home->scanButtonTapped();
        ReaderScreen* reader = hunt.scanner.reader();
        if (!reader || !reader->isPresented())
            return false;
        const QString path = device.root.filePath(QStringLiteral("code.png"));
        CodeImages::savePng(CodeImages::qrCode(QString::fromLatin1(record.toUtf8().toHex())), path);
        QSignalSpy read(reader, &ReaderScreen::codesRead);
        reader->openImageFile(path);
        QDeadlineTimer deadline(5000);
        while (read.isEmpty() && reader->hint().isEmpty() && !deadline.hasExpired())
            QTest::qWait(5);
        return read.count() == 1;
    }

    // Starts the demo hunt from the quest code that `server` serves, as a team named in the
    // prompt; false when the code or the prompt did not come.
    bool startDemoHunt(const QuestServerProcess& server,
                       const QString& team = QStringLiteral("Night Owls"))
    {
        device.settings.questServerBase = server.baseUrl();
        device.settings.reachabilityHost = server.baseUrl();
        if (!scanRecord(demoQuestCode))
            return false;
        device.queue.advance(0.75);
        auto* home =
            qobject_cast<HomeScreen*>(delegate->navigationControllerAt(0)->topViewController());
        TeamNameScreen* prompt = drive(home).teamNamePrompt();
        if (!prompt)
            return false;
        drive(prompt).enterName(team);
        prompt->okayTapped();
        device.queue.advance(1.5);
        return true;
    }

    // Lets a page flip that was started run to its end.
    void settle() { device.queue.advance(0); }

    TestDevice device;
    Hunt hunt;
    QuestStore store;
    std::unique_ptr<LWAppDelegate> delegate;
    QList<QUrl> opened;
    int codes = 0;
};
