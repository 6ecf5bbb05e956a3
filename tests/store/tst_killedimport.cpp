#include <QtTest>

#include <QProcess>

#include <cstdio>

#include "app/FileLogger.h"
#include "app/PreferenceKeys.h"
#include "common/QuestRows.h"
#include "common/QuestServerProcess.h"
#include "hunt/Hunt.h"
#include "platform/Alerts.h"
#include "platform/Clock.h"
#include "platform/Documents.h"
#include "platform/Http.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/VirtualMainQueue.h"
#include "store/QuestFeed.h"
#include "store/QuestStore.h"
#include "store/Sqlite.h"
#include "ui/Animations.h"

namespace {

constexpr int feedCodes = 10'000;

QString record(int i)
{
    return QStringLiteral("trivia|x|5|5|Title %1|Question %1").arg(i);
}

// The row the feed's code `i` becomes.
QStringList rowOf(int i)
{
    return {record(i),
            "trivia",
            "5",
            QStringLiteral("Title %1").arg(i),
            QStringLiteral("Question %1").arg(i),
            "null",
            "No",
            "No",
            QString::number(1000 + i),
            "Download"};
}

QByteArray bigFeed()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<QuestFeed>\n";
    for (int i = 0; i < feedCodes; ++i)
        xml += "<Code><ID>" + QByteArray::number(1000 + i) + "</ID><Content>" +
               record(i).toUtf8().toHex() + "</Content></Code>\n";
    return xml + "</QuestFeed>\n";
}

// The phone as the importing process builds it: the hunt as the app builds it, over the
// documents folder it is given.
struct Importer {
    Importer(const QString& documentsFolder, const QUrl& server)
        : documents(documentsFolder), preferences(documentsFolder + "/../preferences.ini")
    {
        settings.questServerBase = server;
        platform.logger = &logger;
        preferences.setString(Key::timerExpired, HuntState::none);
        preferences.synchronize();
        hunt = std::make_unique<Hunt>(platform);
        hunt->store.checkDB();
    }

    Alerts alerts;
    SettableClock clock;
    VirtualMainQueue queue{clock};
    Documents documents;
    Preferences preferences;
    Settings settings;
    Animations animations{0.0};
    Http http{&queue};
    FileLogger logger{documents, clock};
    Platform platform{alerts, queue, clock, documents, preferences, settings, animations, &http};
    std::unique_ptr<Hunt> hunt; // made once the platform is complete
};

// The child process: imports event "big" from the server into the folder, then says so.
int importFeed(const QString& documentsFolder, const QUrl& server)
{
    Importer importer(documentsFolder, server);
    std::printf("importing\n");
    std::fflush(stdout);
    importer.hunt->feed->downloadFeed(QStringLiteral("big"));
    std::printf("imported\n");
    std::fflush(stdout);
    return 0;
}

QString integrity(const QString& databasePath)
{
    Database db(databasePath);
    Statement check(db, "PRAGMA integrity_check");
    return check.step() == Step::Row ? check.columnText(0) : QStringLiteral("no answer");
}

} // namespace

class KilledImportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.error()));
        QVERIFY(server.writeFeed("big", bigFeed()));
    }

    // The importing process dies by SIGKILL at moments through its import (one that finished
    // first has stored the whole feed). The database opens afterwards, passes SQLite's own check,
    // keeps the rows it had before, and holds a prefix of the feed in feed order after them: no
    // code twice, no half-written row.
    void aKilledImportLeavesASoundDatabase_data()
    {
        QTest::addColumn<int>("afterMs");
        for (const int ms : {0, 10, 30, 100, 300, 1000, 3000})
            QTest::addRow("after %d ms", ms) << ms;
    }

    void aKilledImportLeavesASoundDatabase()
    {
        QFETCH(int, afterMs);
        QTemporaryDir folder;
        const QString database = folder.filePath("Documents/sh.db");
        {
            Alerts alerts;
            Documents documents(folder.filePath("Documents"));
            QuestStore store(alerts, documents);
            store.checkDB();
            QVERIFY(store.saveChallengeData("inst|Before the feed", "inst", 0, "null",
                                            "Before the feed", 7, "Scan"));
        }
        const QList<QStringList> before = questRows(database);

        QProcess child;
        QVERIFY(startImport(child, folder.path()));
        const bool finished = child.waitForFinished(afterMs);
        if (!finished) {
            child.kill();
            QVERIFY(child.waitForFinished(10'000));
        }

        QCOMPARE(integrity(database), QStringLiteral("ok"));
        const QList<QStringList> rows = questRows(database);
        QCOMPARE(rows.mid(0, before.size()), before);
        const QList<QStringList> imported = rows.mid(before.size());
        qInfo("%lld of the feed's codes stored", qlonglong(imported.size()));
        QVERIFY(imported.size() <= feedCodes);
        if (finished)
            QCOMPARE(imported.size(), feedCodes);
        for (int i = 0; i < imported.size(); ++i)
            QCOMPARE(imported[i], rowOf(i));

        // And the store goes on working over it.
        Alerts alerts;
        Documents documents(folder.filePath("Documents"));
        QuestStore store(alerts, documents);
        store.checkDB();
        QVERIFY(store.saveChallengeData("inst|After the kill", "inst", 0, "null", "After the kill",
                                        8, "Scan"));
        QCOMPARE(questRows(database).size(), rows.size() + 1);
        QCOMPARE(alerts.count(), 0);
    }

private:
    bool startImport(QProcess& child, const QString& folder)
    {
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({"--import", folder + "/Documents", server.baseUrl().toString()});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        if (!child.waitForStarted(5000))
            return false;
        // The moments count from when the child is about to fetch the feed.
        while (!child.canReadLine())
            if (!child.waitForReadyRead(10'000))
                return false;
        return child.readLine().startsWith("importing");
    }

    QuestServerProcess server;
};

int main(int argc, char* argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--import") == 0) {
        QCoreApplication app(argc, argv);
        return importFeed(QString::fromLocal8Bit(argv[2]), QUrl(QString::fromLocal8Bit(argv[3])));
    }
    QCoreApplication app(argc, argv);
    KilledImportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killedimport.moc"
