/*
 * Checks that a log message becomes one line, made of the date, a dash and the message, in a file
 * in the documents folder and on the console. Each test gets a fresh device with a fixed clock,
 * while time zone and locale are set once for the whole run, because the expected dates depend on
 * them.
 */
#include <QtTest>

#include "app/FileLogger.h"
#include "common/TestDevice.h"

namespace {

// A file that cannot be opened reads as empty text, so a missing log fails the comparison with the
// expected lines.
QString contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class FileLoggerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void dateIsTheLocalesShortDateAndTime()
    {
        TestDevice device; // its clock reads 1 June 2026, 10:00 UTC
        const FileLogger logger(device.documents, device.clock);
        QCOMPARE(logger.getLogDate(), QStringLiteral("01.06.26 10:00"));
        // The same logger must follow the change, so it may not keep the locale it was created
        // under. German is put back for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(logger.getLogDate(), QStringLiteral("6/1/26 10:00 AM"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void linesGoToFileAndConsoleAsTheyStand()
    {
        TestDevice device;
        FileLogger logger(device.documents, device.clock);
        const QString message = QString::fromUtf8("100% sure: %d %@ %s, Zürich");
        // Has to be announced before the call; Qt Test fails the test if the message never comes.
        // The percent signs must come through as plain text, not as format directives.
        QTest::ignoreMessage(QtInfoMsg, qUtf8Printable("01.06.26 10:00 - " + message));
        logger.log(message);
        QCOMPARE(contents(device.documents.filePath("brindlewick.log")),
                 "01.06.26 10:00 - " + message + "\n");
    }

    void runsAppendToTheSameFile()
    {
        TestDevice device;
        {
            FileLogger first(device.documents, device.clock);
            first.log("Pic logo name set");
        }
        device.clock.advance(60);
        FileLogger second(device.documents, device.clock);
        second.log("Distance 0.02");
        QCOMPARE(contents(device.documents.filePath("brindlewick.log")),
                 QStringLiteral("01.06.26 10:00 - Pic logo name set\n"
                                "01.06.26 10:01 - Distance 0.02\n"));
    }

    void fileDeletedByAResetIsCreatedAgain()
    {
        TestDevice device;
        FileLogger logger(device.documents, device.clock);
        const QString path = device.documents.filePath("brindlewick.log");
        logger.log("before the reset");
        // The logger is still alive here. On Unix, one that held the file open would go on writing
        // to the deleted file.
        QVERIFY(QFile::remove(path));
        logger.log("after the reset");
        QCOMPARE(contents(path), QStringLiteral("01.06.26 10:00 - after the reset\n"));
    }

    void unwritableFileLeavesTheConsoleLine()
    {
        TestDevice device;
        const QString path = device.documents.filePath("brindlewick.log");
        // A folder blocks opening the file even for root, whom missing write permission would not
        // stop.
        QVERIFY(QDir().mkpath(path)); // a folder where the file belongs
        FileLogger logger(device.documents, device.clock);
        QTest::ignoreMessage(QtInfoMsg, "01.06.26 10:00 - still on the console");
        logger.log("still on the console");
        QVERIFY(QFileInfo(path).isDir());
    }
};

QTEST_GUILESS_MAIN(FileLoggerTest)
#include "tst_filelogger.moc"
