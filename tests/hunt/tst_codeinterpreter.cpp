/*
 * Drives the scanned-code interpreter through a simulated phone and checks what each code leaves
 * behind: alerts, database rows, stored preferences, pending hunt data and calls on the home
 * screen. Codes come in two ways: codesScanned takes the hex symbols of a camera scan and acts on
 * the stored hunt state, while checkQuestCode takes plain text from the feed. One local quest
 * server is started before the first test and shared by the online phones, whereas each test case
 * builds its own phone so that no state carries over. Delayed work runs only when a test advances
 * the phone's queue by hand.
 */
#include <QtTest>

#include <limits>

#include "app/PreferenceKeys.h"
#include "common/InterpreterRig.h"
#include "common/QuestRows.h"
#include "common/QuestServerProcess.h"

namespace {

// These two strings are the title and message of the one alert that answers a malformed code,
// whether it was scanned or came from the feed. They are spelled out here, so a change of wording
// in the app shows up as a failure.
const QString invalid = QStringLiteral("Invalid Hunt Code");
const QString invalidMessage = QStringLiteral("Invalid Hunt Code. Please try again.");
const QString absent = QStringLiteral("absent"); // a hunt state or preference never written

// Turns readable text into the form a scan delivers: the UTF-8 bytes as hex digits, two per byte.
// An odd number of digits can therefore not come from here, and the malformed symbols in the
// tables are written out by hand.
QString hex(const QString& record)
{
    return QString::fromLatin1(record.toUtf8().toHex());
}

std::optional<QString> stored(const QString& text)
{
    // Lets a table of plain strings express a value that is not there: "absent" becomes an empty
    // optional, while any other text, the empty string included, becomes a real stored value.
    return text == absent ? std::nullopt : std::optional<QString>(text);
}

// Asked when a well-formed start or quest code arrives while a hunt runs or after its time is up.
// The tests stop at the question and do not answer it, so they show what changes before the player
// has agreed to anything.
const QStringList resetQuestion{"Reset Quest?",
                                "Warning: Timer will be reset and all points will be lost!"};

// Answers the reachability probe for the phones that are online.
QuestServerProcess* reachable = nullptr;

// One phone with the hunt as the app builds it and a recording home screen.
struct Phone : InterpreterRig {
    explicit Phone(const QString& state = HuntState::running, bool online = true)
    {
        // An online phone dereferences the shared server pointer, so initTestCase must have set it
        // before the first Phone is built. An offline phone gets an empty URL in its place.
        setReachable(online ? reachable->baseUrl() : QUrl());
        store.checkDB();
        // The hunt state has to be in the preferences before a code is scanned, because the
        // interpreter chooses its answer by it. Passing "absent" leaves the key without a value,
        // which is a case of its own in the tables.
        device.preferences.setString(Key::timerExpired, stored(state));
        device.preferences.synchronize();
    }

    void scan(const QString& record) { interpreter.codesScanned({hex(record)}); }
    QList<QStringList> rows() const { return questRows(store.databasePath()); }
    // No alert gives an empty list, which differs from an alert with an empty title: that one
    // still yields two entries, such as {"", "New prize added to challenge list."}. Tests can thus
    // compare "no alert" and "this alert" in the same way.
    QStringList lastAlert() const
    {
        const AlertRecord* alert = device.alerts.last();
        return alert ? QStringList{alert->title, alert->message} : QStringList();
    }
    // Tells a key that was not written, returned as "absent", from one written as an empty string.
    // The logo tests depend on this difference.
    QString preference(const QString& key) const
    {
        return device.preferences.string(key).value_or(absent);
    }
    QString logFile() const
    {
        QFile file(device.documents.filePath("brindlewick.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. A test function is called once per row, so a Phone made inside it is new for
// each row.
class CodeInterpreterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The pointer must be set here, since Phone is a plain struct outside this class and
        // cannot reach the server member by itself.
        reachable = &server;
        // A failure in initTestCase makes Qt Test skip all the test functions, so a server that
        // cannot start is reported once with its own error text.
        QVERIFY2(server.start(), qPrintable(server.error()));
    }

    // What a scanned code does in each hunt state: the alert, the rows and the home screen's
    // part. The outcome "" means no alert at all.
    void scannedCodes_data()
    {
        // Rows are streamed in the order of these columns, and Qt Test insists that each value has
        // exactly the column's type. A new column therefore needs a value in every row below.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("symbols");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QStringList>("alert");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("calls");

        const QString none = HuntState::none, running = HuntState::running,
                      expired = HuntState::expired;
        const QStringList bad{invalid, invalidMessage};
        const QStringList noAlert;
        const QStringList cheating{"No cheating!",
                                   "You have to scan a start code before you can begin playing."};
        const QStringList timesUp{
            "Time's Up!",
            "Please return to the starting area to report your score and claim your prizes."};
        const QStringList offline{"No Internet Connection",
                                  "You need a connection to download quest data. Please move to "
                                  "an area with signal and try again."};
        const QStringList button{"setScanButtonImage"};
        // Even quest codes that fail later get this far before a hunt: the button image is set
        // first, and the connection, the event and the logo flag are judged afterwards.
        const QStringList probe{"setScanButtonImage"};
        // Fills in the first two columns and leaves the other four to the caller. The explicit
        // reference return type is needed to keep streaming into the same row, because a plain
        // lambda would try to return a copy.
        auto row = [](const char* name, const QString& state, const QString& record) -> QTestData& {
            return QTest::newRow(name) << state << QStringList{hex(record)};
        };

        // Codes that are no Quest Code are refused in every state, before the state is read.
        QTest::newRow("no separator")
            << running << QStringList{hex("start")} << true << bad << 0 << QStringList();
        // Nineteen digits cannot be split into whole bytes, so the symbol is refused although its
        // beginning would decode.
        QTest::newRow("odd length")
            << running << QStringList{"73746172747c317c333"} << true << bad << 0 << QStringList();
        QTest::newRow("not hex digits")
            << running << QStringList{"zzzz"} << true << bad << 0 << QStringList();
        // The reader may report an empty list, so the interpreter has to cope with there being no
        // first symbol to take.
        QTest::newRow("no symbol") << running << QStringList() << true << bad << 0 << QStringList();
        row("capital category", running, "Start|1|0") << true << bad << 0 << QStringList();
        row("empty category", running, "|x|5|5|T|D|1") << true << bad << 0 << QStringList();
        // multi, inst and rule are accepted from the feed, as feedCodes shows, but are refused
        // when scanned.
        row("multi scanned", running, "multi|x|5|5|T|D|4") << true << bad << 0 << QStringList();
        row("inst scanned", running, "inst|Find the red door") << true << bad << 0 << QStringList();
        row("rule scanned", running, "rule|x|No running") << true << bad << 0 << QStringList();
        // Without a hunt a known scannable category such as trivia earns the cheating alert. This
        // one gets the invalid alert instead, which shows that the category is checked before the
        // state.
        row("multi before a hunt", none, "multi|x|5|5|T|D|4") << true << bad << 0 << QStringList();

        // No hunt yet: only start and quest codes count.
        row("none: trivia", none, "trivia|x|5|5|T|D|12") << true << cheating << 0 << QStringList();
        row("none: points", none, "points|a|5|5|7") << true << cheating << 0 << QStringList();
        row("none: prize", none, "prize|x|Mug|9") << true << cheating << 0 << QStringList();
        // A valid start code needs no question when there is no hunt to lose. It goes straight to
        // the scan button image and then the team name prompt.
        row("none: start", none, "start|1|30")
            << true << noAlert << 0 << QStringList{"setScanButtonImage", "teamNamePrompt"};
        row("none: short start", none, "start|1") << true << bad << 0 << QStringList();
        // Two fields are refused before the home screen is touched, so no call is expected.
        // Compare the quest code without an event further down: its three fields pass this first
        // check, and it fails only after the button image has been set.
        row("none: short quest", none, "quest|1") << true << bad << 0 << QStringList();
        row("none: quest", none, "quest|2|0|ev7")
            << true << noAlert << 0 << (probe + QStringList{"showWaitPrompt"});
        // The single row that runs without a connection. The button image is still set, but the
        // wait prompt is not shown.
        row("none: quest offline", none, "quest|2|0|ev7") << false << offline << 0 << probe;
        row("none: quest without event", none, "quest|2|0") << true << bad << 0 << probe;
        row("none: quest with logo", none, "quest|2|0|ev7|b|logo.png")
            << true << noAlert << 0 << (probe + QStringList{"showWaitPrompt"});
        row("none: logo flag without its name", none, "quest|2|0|ev7|b")
            << true << bad << 0 << probe;

        // Time is up: hunt codes restart, everything else is refused.
        row("expired: trivia", expired, "trivia|x|5|5|T|D|12")
            << true << timesUp << 0 << QStringList();
        row("expired: points", expired, "points|a|5|5|7") << true << timesUp << 0 << QStringList();
        row("expired: check-in", expired, "chkin|x|5|5|T|D|1|2|z")
            << true << timesUp << 0 << QStringList();
        // After time up a start code does not begin a hunt at once: the player is asked first, and
        // the home screen receives no call until then.
        row("expired: start", expired, "start|1|30") << true << resetQuestion << 0 << QStringList();
        row("expired: short start", expired, "start|1") << true << bad << 0 << QStringList();
        row("expired: quest", expired, "quest|1|0|ev")
            << true << resetQuestion << 0 << QStringList();
        row("expired: short quest", expired, "quest|1|0") << true << bad << 0 << QStringList();
        row("expired: logo flag without its name", expired, "quest|1|0|ev|p")
            << true << bad << 0 << QStringList();

        // A hunt runs: every category at its least field count, and one field short.
        const struct {
            // Each entry gives a record with the fewest fields its category accepts and the same
            // record with its last field dropped. For points that is five fields against four, for
            // a check-in nine against eight.
            const char* name;
            const char* record;
            const char* shortRecord;
            QStringList alert;
        } accepted[] = {
            {"points", "points|a|5|5|7", "points|a|5|5", {"Points Code Scanned", "+5 gained"}},
            {"photo",
             "photo|x|1|1|T|D|1",
             "photo|x|1|1|T|D",
             {"", "New photo challenge added to the challenge list."}},
            {"trivia",
             "trivia|x|1|1|T|D|1",
             "trivia|x|1|1|T|D",
             {"", "New trivia challenge added to the challenge list."}},
            {"draw",
             "draw|x|1|1|T|D|1",
             "draw|x|1|1|T|D",
             {"", "New draw challenge added to the challenge list."}},
            {"action",
             "action|x|1|1|T|D|1",
             "action|x|1|1|T|D",
             {"", "New action added to the challenge list."}},
            {"actpic",
             "actpic|x|1|1|T|D|1",
             "actpic|x|1|1|T|D",
             {"", "New picture action added to the challenge list."}},
            {"prize", "prize|x|Mug|9", "prize|x|Mug", {"", "New prize added to challenge list."}},
            {"chkin",
             "chkin|x|5|5|T|D|51.5|-0.1|z",
             "chkin|x|5|5|T|D|51.5|-0.1",
             {"", "New check-in added to the challenge list."}},
        };
        // Each entry becomes two table rows. The full record must add one database row and show
        // its own alert, while the short one must add nothing and show the invalid alert.
        for (const auto& code : accepted) {
            QTest::addRow("running: %s", code.name) << running << QStringList{hex(code.record)}
                                                    << true << code.alert << 1 << QStringList();
            QTest::addRow("running: short %s", code.name)
                << running << QStringList{hex(code.shortRecord)} << true << bad << 0
                << QStringList();
        }
        row("running: start", running, "start|1|30") << true << resetQuestion << 0 << QStringList();
        row("running: short start", running, "start|1") << true << bad << 0 << QStringList();
        row("running: quest", running, "quest|1|0|ev")
            << true << resetQuestion << 0 << QStringList();
        row("running: short quest", running, "quest|1|0") << true << bad << 0 << QStringList();
        // The flag "sp" needs two names, one for the logo and one for the watermark. With "a.png"
        // alone the code is refused, and the reset question is not asked.
        row("running: logo flag without its second name", running, "quest|1|0|ev|sp|a.png")
            << true << bad << 0 << QStringList();
        // Both symbols are valid, so one stored row and the trivia alert prove that the second is
        // ignored, not queued.
        QTest::newRow("running: only the first symbol counts")
            << running << QStringList{hex("trivia|x|1|1|T|D|1"), hex("prize|x|Mug|9")} << true
            << QStringList{"", "New trivia challenge added to the challenge list."} << 1
            << QStringList();
        // A bad first symbol is not passed over in favour of a good second one: the scan as a
        // whole counts as invalid and stores nothing.
        QTest::newRow("running: an undecodable first symbol")
            << running << QStringList{"abc", hex("trivia|x|1|1|T|D|1")} << true << bad << 0
            << QStringList();

        // A state never written reads as a running hunt.
        row("absent: trivia", absent, "trivia|x|1|1|T|D|1")
            << true << QStringList{"", "New trivia challenge added to the challenge list."} << 1
            << QStringList();
        row("absent: start", absent, "start|1|30") << true << resetQuestion << 0 << QStringList();
    }
    void scannedCodes()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, symbols);
        QFETCH(bool, online);
        QFETCH(QStringList, alert);
        QFETCH(int, rows);
        QFETCH(QStringList, calls);
        Phone hunt(state, online);
        hunt.interpreter.codesScanned(symbols);
        QCOMPARE(hunt.lastAlert(), alert);
        // The last alert alone could hide an earlier one. Counting them proves that a scan causes
        // at most one.
        QCOMPARE(hunt.device.alerts.count(), alert.isEmpty() ? 0 : 1);
        QCOMPARE(hunt.rows().size(), rows);
        // Calls to dismissReader are left out of the list because every scan makes them; their
        // number and timing have a test of their own.
        QCOMPARE(hunt.view.names({"dismissReader"}), calls);
    }

    void readerIsAskedToCloseAtOnceAndAgainLater_data()
    {
        QTest::addColumn<QString>("record");
        // This is the count straight after the scan. Points codes close the reader twice,
        // challenge and invalid codes once, and each of them adds one more call later.
        QTest::addColumn<int>("atOnce");
        QTest::newRow("challenge") << "trivia|x|1|1|T|D|1" << 1;
        QTest::newRow("invalid") << "trivia" << 1;
        QTest::newRow("points, once more before its alert") << "points|a|1|1|1" << 2;
    }
    void readerIsAskedToCloseAtOnceAndAgainLater()
    {
        QFETCH(QString, record);
        QFETCH(int, atOnce);
        Phone hunt;
        hunt.scan(record);
        QCOMPARE(hunt.view.count("dismissReader"), atOnce);
        // The close request must be the first call of all, ahead of anything else the scan does to
        // the home screen.
        QCOMPARE(hunt.view.calls.first().name, QStringLiteral("dismissReader"));
        // The two steps put the delay between 0.74 and 0.75: nothing may happen after the first,
        // and the late request must have come after the second. For a points code the count goes
        // from 2 to 3.
        hunt.device.queue.advance(0.74);
        QCOMPARE(hunt.view.count("dismissReader"), atOnce);
        hunt.device.queue.advance(0.01);
        QCOMPARE(hunt.view.count("dismissReader"), atOnce + 1);
        // Nothing is left on the queue, so the late request is made once and does not repeat.
        QCOMPARE(hunt.device.queue.pending(), 0);
    }

    void startCodeBeforeAHunt()
    {
        Phone hunt(HuntState::none);
        // The symbol is given as literal hex digits, so this test does not rest on the hex helper
        // being right.
        hunt.interpreter.codesScanned({"73746172747c317c3330"});
        QCOMPARE(hunt.device.preferences.integer(Key::questHours), qint64(1));
        QCOMPARE(hunt.device.preferences.integer(Key::questMins), qint64(30));
        // Reading through reopened preferences checks that the value was kept, not just held by
        // the object that set it.
        QCOMPARE(hunt.device.reopenPreferences().integer(Key::questMins), qint64(30));
        QCOMPARE(hunt.view.argumentsOf("setScanButtonImage"),
                 QList<QStringList>{{"scan_code.png"}});
        QCOMPARE(hunt.view.count("teamNamePrompt"), 1);
        // A start code carries all it needs, so the connection plays no part. A quest code must
        // fetch its data and does depend on it.
        QCOMPARE(hunt.view.count("connectedToInternet"), 0);
        QVERIFY(hunt.rows().isEmpty());
        // Qt treats null and empty strings as equal, so this holds for either. The same goes for
        // the other comparisons with QString() in these tests.
        QCOMPARE(hunt.pending.eventID, QString());
    }

    // Blanks inside the hunt length are dropped, except after time up, where the fields are read
    // as they stand.
    void huntLength_data()
    {
        // The first pair of numbers is what the pending hunt holds after the scan, the second what
        // the preferences hold. They differ when the player must first agree to a reset: the
        // length is then pending but not yet stored, and the unwritten preferences read as 0.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("record");
        QTest::addColumn<qint64>("hours");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<qint64>("storedHours");
        QTest::addColumn<qint64>("storedMinutes");
        QTest::newRow("before a hunt") << HuntState::none << "start| 1|3 0" << qint64(1)
                                       << qint64(30) << qint64(1) << qint64(30);
        // A quest code gives its length in the same two fields as a start code: " 1 5" loses its
        // blanks and is read as 15 minutes.
        QTest::newRow("quest before a hunt") << HuntState::none << "quest|2| 1 5|ev" << qint64(2)
                                             << qint64(15) << qint64(2) << qint64(15);
        // With the blanks left in, " 1" still reads as 1, but "3 0" stops at the blank and gives 3
        // minutes, where the other states read 30.
        QTest::newRow("time up") << HuntState::expired << "start| 1|3 0" << qint64(1) << qint64(3)
                                 << qint64(0) << qint64(0);
        QTest::newRow("running") << HuntState::running << "start| 1|3 0" << qint64(1) << qint64(30)
                                 << qint64(0) << qint64(0);
        // Text without a number, even a lone sign, counts as 0 and does not make the code invalid,
        // since the number of fields is right.
        QTest::newRow("no numbers")
            << HuntState::none << "start|one|-" << qint64(0) << qint64(0) << qint64(0) << qint64(0);
    }
    void huntLength()
    {
        QFETCH(QString, state);
        QFETCH(QString, record);
        QFETCH(qint64, hours);
        QFETCH(qint64, minutes);
        QFETCH(qint64, storedHours);
        QFETCH(qint64, storedMinutes);
        Phone hunt(state);
        hunt.scan(record);
        QCOMPARE(hunt.pending.hours, hours);
        QCOMPARE(hunt.pending.minutes, minutes);
        QCOMPARE(hunt.device.preferences.integer(Key::questHours), storedHours);
        QCOMPARE(hunt.device.preferences.integer(Key::questMins), storedMinutes);
    }

    void scannedRows_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("row");
        // The first column of a stored row is the code's own text, so the record is put in front
        // of the expected columns here and also serves as the row's name.
        auto row = [](const QString& record, QStringList columns) {
            QTest::newRow(qPrintable(record)) << record << (QStringList{record} + columns);
        };
        // Equal bounds of 5 and 5 leave a single value to draw, which makes the stored points
        // predictable. The last field, 12, becomes the code id, and "Scan" records how the code
        // arrived.
        row("trivia|x|5|5|T|D|12", {"trivia", "5", "T", "D", "null", "No", "No", "12", "Scan"});
        // A points code has no title or description, so those columns hold "null". It is also the
        // only one in this table stored with "Yes", as its points count at once.
        row("points|a|-3|-3|7",
            {"points", "-3", "null", "null", "null", "Yes", "null", "7", "Scan"});
        row("prize|x|Rock 'n' Roll|9",
            {"prize", "0", "Rock 'n' Roll", "null", "null", "null", "null", "9", "Scan"});
        row("action|x|0|0|T|D|3", {"action", "0", "T", "D", "null", "No", "No", "3", "Scan"});
        row("actpic|x|0|0|T|D|3", {"actpic", "0", "T", "D", "null", "No", "No", "3", "Scan"});
        row("photo|x|0|0|T|D|3", {"photo", "0", "T", "D", "null", "No", "No", "3", "Scan"});
        // Numbers are read leniently: " 4" and "4x" both give 4, so the draw is certain, and "+8"
        // gives 8. The quotes and the percent sign must reach the database unchanged, which would
        // fail if the text were pasted into the SQL or used as a format.
        row("draw|x| 4|4x|Say \"cheese\"|100% 'sure'|+8",
            {"draw", "4", "Say \"cheese\"", "100% 'sure'", "null", "No", "No", "8", "Scan"});
        // A scanned check-in takes the current feed code id, not a field of its own.
        row("chkin|x|5|5|T|D|51.5|-0.1|99",
            {"chkin", "5", "T", "D", "null", "No", "No", "42", "Scan"});
    }
    void scannedRows()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, row);
        Phone hunt;
        // Must be set before the scan, as the check-in row takes its id from here. The other
        // records carry their own id and must not pick up 42.
        hunt.interpreter.intNewCodeId = 42;
        hunt.scan(record);
        // Comparing the whole list also proves that the scan added no second row.
        QCOMPARE(hunt.rows(), QList<QStringList>{row});
    }

    void pointsMessage_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("message");
        QTest::newRow("deducted") << "points|a|-3|-3|7"
                                  << "-3 lost";
        // Zero falls on the losing side: only points above zero are announced as gained and given
        // a plus sign.
        QTest::newRow("nothing") << "points|a|0|0|7"
                                 << "0 lost";
        QTest::newRow("added") << "points|a|5|5|7"
                               << "+5 gained";
    }
    void pointsMessage()
    {
        QFETCH(QString, record);
        QFETCH(QString, message);
        Phone hunt;
        hunt.scan(record);
        QCOMPARE(hunt.lastAlert(), (QStringList{"Points Code Scanned", message}));
    }

    void duplicates()
    {
        Phone hunt;
        const QStringList niceTry{"Nice Try!",
                                  "This Quest Code has already been scanned. Please try again."};
        hunt.scan("trivia|x|5|5|T|D|12");
        hunt.scan("trivia|x|5|5|T|D|12");
        QCOMPARE(hunt.lastAlert(), niceTry);
        hunt.scan("trivia|x|5|5|t|D|12"); // another text, however alike
        // Two rows after three scans: the repeat was dropped, and the text that differs in the
        // case of one letter was stored.
        QCOMPARE(hunt.rows().size(), 2);

        // A feed code scanned from its printed copy is a duplicate, and the duplicate test comes
        // before the field count (eight fields are too few for a scanned check-in).
        hunt.interpreter.checkQuestCode(QStringLiteral("chkin|x|5|5|T|D|51.5|-0.1"));
        hunt.scan("chkin|x|5|5|T|D|51.5|-0.1");
        QCOMPARE(hunt.lastAlert(), niceTry);
        // The feed gives the same answer as a scan when a code is already stored, so the check-in
        // is counted once and the total stays at three.
        hunt.interpreter.checkQuestCode(QStringLiteral("chkin|x|5|5|T|D|51.5|-0.1"));
        QCOMPARE(hunt.lastAlert(), niceTry);
        QCOMPARE(hunt.rows().size(), 3);
    }

    // A row that could not be written is not announced: the player sees the store's alert only.
    void failedWriteGetsNoSuccessAlert_data()
    {
        // Challenges and prizes share one failure text, while points have another. Both appear
        // under the same title.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("message");
        QTest::newRow("challenge") << "trivia|x|5|5|T|D|12"
                                   << "Unable to read Hunt Code. Please try again.";
        QTest::newRow("prize") << "prize|x|Mug|9"
                               << "Unable to read Hunt Code. Please try again.";
        QTest::newRow("points") << "points|a|5|5|7"
                                << "Unable to save Hunt data. Please try again.";
    }
    void failedWriteGetsNoSuccessAlert()
    {
        QFETCH(QString, record);
        QFETCH(QString, message);
        Phone hunt;
        // Removing the file would not be enough, because SQLite could create it again. A directory
        // of the same name blocks the path, so the write is bound to fail.
        QVERIFY(QFile::remove(hunt.store.databasePath()));
        QVERIFY(QDir().mkpath(hunt.store.databasePath()));
        hunt.scan(record);
        // The count matters as much as the text: a success alert shown before the failure would
        // make it two.
        QCOMPARE(hunt.device.alerts.count(), 1);
        QCOMPARE(hunt.lastAlert(), (QStringList{"Uh Oh!", message}));
    }

    // The logo flag of a quest code picks the hosted-by logo and the photo watermark. Before the
    // code the pending names are "old.png" and "oldpic.png".
    void logoFlags_data()
    {
        // The logo and picture columns describe the pending hunt, the stored ones the preferences.
        // In this table "absent" means the preference was left alone, and "" that it was written
        // empty.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("storedLogo");
        QTest::addColumn<QString>("storedPicture");

        const QString none = HuntState::none, running = HuntState::running,
                      expired = HuntState::expired;
        // The state goes into the row name because the same flags appear under several states with
        // different results.
        auto row = [](const QString& state, const QString& flags, bool valid, const QString& logo,
                      const QString& picture, const QString& storedLogo,
                      const QString& storedPicture) {
            QTest::addRow("%s: %s", qPrintable(state), qPrintable(flags))
                << state << flags << valid << logo << picture << storedLogo << storedPicture;
        };
        // With "b" one name serves as both logo and watermark. The names go to the pending hunt
        // alone; nothing is written to the preferences yet.
        row(none, "b|l.png", true, "l.png", "l.png", absent, absent);
        row(none, "sp|l.png|w.png", true, "l.png", "w.png", absent, absent);
        // Before a hunt "s" itself empties the watermark. The old names are not cleared up front,
        // as the unknown flag "x" below leaves both of them in place.
        row(none, "s|l.png", true, "l.png", "", absent, absent);
        row(none, "p|w.png", true, "", "w.png", absent, absent);
        // "None" is a stored marker for no watermark, distinct from an empty name. Unlike a file
        // name it is written to the preferences at once.
        row(none, "sn|l.png", true, "l.png", "None", absent, "None");
        row(none, "n", true, "", "None", absent, "None");
        // An unknown flag is not an error: the code stays valid and the names keep their values.
        // Flags are case-sensitive, so "B" in the next row is unknown too.
        row(none, "x|l.png", true, "old.png", "oldpic.png", absent, absent);
        row(none, "B|l.png", true, "old.png", "oldpic.png", absent, absent);
        // A missing name is found before anything is assigned, so a refused code leaves the old
        // names intact.
        row(none, "b", false, "old.png", "oldpic.png", absent, absent);
        row(none, "sp|l.png", false, "old.png", "oldpic.png", absent, absent);
        row(none, "sn", false, "old.png", "oldpic.png", absent, absent);
        // Names the logo check refuses are kept as written; the feed makes them unreachable logos.
        row(none, "b|../../etc/passwd", true, "../../etc/passwd", "../../etc/passwd", absent,
            absent);
        row(none, "sp|l.png|a/w.png", true, "l.png", "a/w.png", absent, absent);
        row(none, "p|17.png", true, "", "17.png", absent, absent);
        // A trailing separator makes an empty field, and an empty field counts as present. The
        // code is valid and both names become empty, unlike plain "b", which is refused.
        row(none, "b|", true, "", "", absent, absent);
        // After time up the names are not cleared first: "s" keeps the watermark, "n" the logo.
        row(expired, "s|l.png", true, "l.png", "oldpic.png", absent, absent);
        row(expired, "n", true, "old.png", "None", absent, "None");
        // Although nothing is cleared beforehand in this state, "p" still empties the logo.
        row(expired, "p|w.png", true, "", "w.png", absent, absent);
        row(expired, "x|..", true, "old.png", "oldpic.png", absent, absent);
        row(expired, "b", false, "old.png", "oldpic.png", absent, absent);
        // While a hunt runs the names are cleared and stored empty before the flag is read.
        row(running, "s|l.png", true, "l.png", "", "", "");
        // The same unknown flag that keeps the old names in the other states ends with empty ones
        // here, because the clearing happened first.
        row(running, "x|l.png", true, "", "", "", "");
        row(running, "n", true, "", "None", "", "None");
        // The code is refused, yet the names are already gone, both pending and stored. The check
        // for a missing name comes too late to keep them.
        row(running, "sp|l.png", false, "", "", "", "");
    }
    void logoFlags()
    {
        QFETCH(QString, state);
        QFETCH(QString, flags);
        QFETCH(bool, valid);
        QFETCH(QString, logo);
        QFETCH(QString, picture);
        QFETCH(QString, storedLogo);
        QFETCH(QString, storedPicture);
        Phone hunt(state);
        // Recognisable old names let a row tell "left alone" from "emptied" and from "replaced".
        hunt.pending.logoName = "old.png";
        hunt.pending.picLogoName = "oldpic.png";
        hunt.scan("quest|1|0|ev|" + flags);

        QCOMPARE(hunt.pending.logoName, logo);
        QCOMPARE(hunt.pending.picLogoName, picture);
        QCOMPARE(hunt.preference(Key::logoName), storedLogo);
        QCOMPARE(hunt.preference(Key::picLogoName), storedPicture);
        // Holds for the refused rows as well: the event id is taken over before the logo flag is
        // judged.
        QCOMPARE(hunt.pending.eventID, QStringLiteral("ev"));
        // Without a hunt a valid code raises no alert, and in the other two states it raises the
        // reset question. A bad flag replaces either with the invalid alert.
        const QStringList asked = state == HuntState::none ? QStringList() : resetQuestion;
        QCOMPARE(hunt.lastAlert(), (valid ? asked : QStringList{invalid, invalidMessage}));
        if (state == HuntState::none) {
            // A valid flag asks for the logos, which put up the wait prompt.
            QCOMPARE(hunt.pending.logoPending, valid);
            QCOMPARE(hunt.view.count("showWaitPrompt"), valid ? 1 : 0);
        } else {
            // With a hunt in progress or expired, scanning alone starts no download. That has to
            // wait for the answer to the reset question.
            QVERIFY(!hunt.pending.logoPending);
            QCOMPARE(hunt.view.count("showWaitPrompt"), 0);
        }
    }

    void questCodeWithoutFlagDownloadsNoLogo()
    {
        Phone hunt(HuntState::none);
        // Sends the feed request to the local server, where the test can watch for it.
        hunt.device.settings.questServerBase = reachable->baseUrl();
        // The blank in the event id is deliberate: it has to arrive percent-encoded, as "ev%207",
        // in the request awaited below.
        hunt.scan("quest|1|0|ev 7");
        QVERIFY(!hunt.pending.logoPending);
        // The feed request is held back on the queue for this long. Unless the test moves the
        // clock on, it is not sent and the wait below cannot succeed.
        hunt.device.queue.advance(QuestFeed::delay);
        QVERIFY(reachable->waitForRequest("/QuestFeed.php?eventID=ev%207"));
        // No hosted-by logo was laid out: no logo was asked for.
        QCOMPARE(hunt.view.names({"dismissReader"}),
                 (QStringList{"setScanButtonImage", "showWaitPrompt", "removeWaitPrompt",
                              "teamNamePrompt"}));
    }

    void startCodeDuringAHuntForgetsTheQuest()
    {
        Phone hunt(HuntState::running);
        hunt.pending = {{false}, 3, 0, "ev", "old.png", "oldpic.png"};
        // Gives the preference a real value, so that the empty result further down must come from
        // the scan.
        hunt.device.preferences.setString(Key::logoName, QStringLiteral("old.png"));
        hunt.scan("start|2|0");
        QCOMPARE(hunt.pending.eventID, QString());
        QCOMPARE(hunt.pending.logoName, QString());
        QCOMPARE(hunt.pending.picLogoName, QString());
        // An empty string, not "absent": the key is overwritten with an empty name and not
        // removed. The watermark key is likewise written empty although it had no value before.
        QCOMPARE(hunt.preference(Key::logoName), QString());
        QCOMPARE(hunt.preference(Key::picLogoName), QString());
        // The old quest is forgotten before the player answers, but the home screen is not told
        // anything yet.
        QCOMPARE(hunt.view.names({"dismissReader"}), QStringList());
        QCOMPARE(hunt.lastAlert(), resetQuestion);
    }

    void startCodeAfterTimeUpKeepsTheQuest()
    {
        Phone hunt(HuntState::expired);
        hunt.pending = {{false}, 3, 0, "ev", "old.png", "oldpic.png"};
        hunt.scan("start|2|0");
        // The length is replaced while the event and both names survive. This is the opposite of a
        // running hunt, where the same code clears them.
        QCOMPARE(hunt.pending.hours, qint64(2));
        QCOMPARE(hunt.pending.eventID, QStringLiteral("ev"));
        QCOMPARE(hunt.pending.logoName, QStringLiteral("old.png"));
        QCOMPARE(hunt.pending.picLogoName, QStringLiteral("oldpic.png"));
        QCOMPARE(hunt.preference(Key::logoName), absent);
    }

    // "sn" before a hunt: the watermark is switched off at once, before the logo download is asked
    // for, and the choice is logged.
    void noWatermarkIsStoredBeforeTheDownload()
    {
        // The order of two steps cannot be seen once the scan has returned. This view therefore
        // reads the preference at the moment the wait prompt is shown and keeps what it found.
        struct View : RecordingHuntView {
            Preferences* preferences = nullptr;
            QString pictureAtPrompt;
            void showWaitPrompt() override
            {
                pictureAtPrompt = preferences->string(Key::picLogoName).value_or(absent);
                // Passing the call on keeps the recording of the base class complete.
                RecordingHuntView::showWaitPrompt();
            }
        };
        Phone phone(HuntState::none);
        View view;
        // Must be set before the scan, since showWaitPrompt follows this pointer.
        view.preferences = &phone.device.preferences;
        phone.hunt.attach(&view);

        phone.scan("quest|1|0|ev|sn|l.png");
        // The view is declared after the phone and so is destroyed before it. Detaching here keeps
        // the hunt from holding a pointer to a view that is gone.
        phone.hunt.detach(&view);
        QCOMPARE(view.pictureAtPrompt, QStringLiteral("None"));
        QVERIFY(phone.pending.logoPending);
        QCOMPARE(phone.pending.logoName, QStringLiteral("l.png"));
        QCOMPARE(phone.pending.picLogoName, QStringLiteral("None"));
        TestDevice& device = phone.device;
        FileLogger& logger = phone.logger;
        QCOMPARE(device.reopenPreferences().string(Key::picLogoName), QStringLiteral("None"));

        QFile log(device.documents.filePath("brindlewick.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The whole file is compared, so this must be the sole entry of the scan, with the date in
        // the logger's own format.
        QCOMPARE(QString::fromUtf8(log.readAll()),
                 logger.getLogDate() + QStringLiteral(" - Pic logo name set\n"));
    }

    // Codes from the feed: stored with the feed element's id and told only when they fail.
    void feedCodes_data()
    {
        // Tells a feed element that could not be decoded from one whose text is present. The first
        // reaches the interpreter as an empty optional.
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("row");
        // Inside this function the name refers to this lambda and hides the helper of the same
        // name above.
        auto stored = [](const QString& text, QStringList columns) {
            QTest::newRow(qPrintable(text)) << true << text << (QStringList{text} + columns);
        };
        // An empty expected row marks a refusal, and the test function branches on it.
        auto refused = [](const QString& text) {
            QTest::newRow(qPrintable("refused " + text)) << true << text << QStringList();
        };
        // These categories need six fields in the feed. That is one fewer than a scanned trivia
        // code, because the id comes from the feed element and not from the text.
        for (const char* category : {"trivia", "photo", "draw", "actpic", "chkin", "multi"}) {
            const QString name = QLatin1String(category);
            stored(name + "|x|5|5|T|D",
                   {name, "5", "T", "D", "null", "No", "No", "77", "Download"});
            refused(name + "|x|5|5|T");
        }
        // The two extra fields are allowed but leave no trace in the row, which is the same as for
        // the six-field check-in.
        stored("chkin|x|5|5|T|D|51.5|-0.1",
               {"chkin", "5", "T", "D", "null", "No", "No", "77", "Download"});
        stored("action|x|0|0|T|D", {"action", "0", "T", "D", "null", "No", "No", "77", "Download"});
        refused("action|x|0|0|T");
        stored("prize|x|Mug",
               {"prize", "0", "Mug", "null", "null", "null", "null", "77", "Download"});
        refused("prize|x");
        // An inst code has its text in the second field and a rule code in the third, yet both are
        // stored in the same column, with the title left "null".
        stored("inst|Find the red door",
               {"inst", "0", "null", "Find the red door", "null", "No", "No", "77", "Download"});
        stored("rule|x|No running",
               {"rule", "0", "null", "No running", "null", "No", "No", "77", "Download"});
        refused("rule|x");
        refused("trivia");
        // start, quest and points codes are good when scanned but have no place in a feed, so they
        // are refused here even when complete.
        refused("start|1|30");
        refused("quest|1|0|ev");
        refused("points|a|5|5|7");
        refused("Trivia|x|5|5|T|D");
        QTest::newRow("not decoded") << false << QString() << QStringList();
    }
    void feedCodes()
    {
        QFETCH(bool, decoded);
        QFETCH(QString, text);
        QFETCH(QStringList, row);
        Phone hunt(HuntState::none); // the feed is read before the hunt starts
        hunt.interpreter.intNewCodeId = 77;
        hunt.interpreter.checkQuestCode(decoded ? std::optional<QString>(text) : std::nullopt);
        if (row.isEmpty()) {
            QVERIFY(hunt.rows().isEmpty());
            QCOMPARE(hunt.lastAlert(), (QStringList{invalid, invalidMessage}));
        } else {
            QCOMPARE(hunt.rows(), QList<QStringList>{row});
            // Success is silent, since a feed can bring many codes and the player has scanned none
            // of them.
            QCOMPARE(hunt.device.alerts.count(), 0);
        }
        // Not even dismissReader is expected, as no reader is open while a feed is being read.
        QVERIFY(hunt.view.calls.isEmpty());
    }

    void calcPointsStaysInRangeAndNeverGivesZero()
    {
        QSet<qint64> seen;
        // From -5 to 10 there are sixteen numbers, or fifteen without zero. With 3000 even draws
        // the chance of missing one of them is negligible, so the count of fifteen below is a
        // dependable check despite the randomness.
        for (int i = 0; i < 3000; ++i) {
            const qint64 points = CodeInterpreter::calcPoints(-5, 10);
            QVERIFY(points >= -5 && points <= 10);
            QVERIFY(points != 0);
            seen.insert(points);
        }
        QCOMPARE(seen.size(), 15);
        QCOMPARE(CodeInterpreter::calcPoints(7, 7), qint64(7));
        // Zero is the one value allowed here and is therefore returned. Zero is also the answer
        // when the lowest bound lies above the highest, as in the next line.
        QCOMPARE(CodeInterpreter::calcPoints(0, 0), qint64(0));
        QCOMPARE(CodeInterpreter::calcPoints(5, 2), qint64(0));
        // The distance between these bounds does not fit in a signed 64-bit number, so this guards
        // the arithmetic against overflow.
        const qint64 wide = CodeInterpreter::calcPoints(std::numeric_limits<qint64>::min(),
                                                        std::numeric_limits<qint64>::max());
        QVERIFY(wide != 0);
    }

    void pointsForDraw_data()
    {
        constexpr qint64 least = std::numeric_limits<qint64>::min();
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        constexpr quint32 top = std::numeric_limits<quint32>::max();
        QTest::addColumn<qint64>("lowest");
        QTest::addColumn<qint64>("highest");
        QTest::addColumn<quint32>("draw");
        QTest::addColumn<qint64>("points");
        // The draw is passed in, so these results are exact. It is reduced by the count of allowed
        // values, added to the lowest bound, and moved up by one if it reaches or passes zero.
        QTest::newRow("first") << qint64(-5) << qint64(10) << 0u << qint64(-5);
        QTest::newRow("last below zero") << qint64(-5) << qint64(10) << 4u << qint64(-1);
        // -5 + 5 would be 0, so the result moves on to 1. Every later draw shifts as well: 14
        // gives 9 and then 10, the upper bound.
        QTest::newRow("zero skipped") << qint64(-5) << qint64(10) << 5u << qint64(1);
        QTest::newRow("last") << qint64(-5) << qint64(10) << 14u << qint64(10);
        // Fifteen values are allowed, so draw 15 starts over at -5.
        QTest::newRow("wraps") << qint64(-5) << qint64(10) << 15u << qint64(-5);
        QTest::newRow("from zero") << qint64(0) << qint64(5) << 0u << qint64(1);
        // With zero as the upper bound three values remain, and the last of them is -1.
        QTest::newRow("up to zero") << qint64(-3) << qint64(0) << 2u << qint64(-1);
        QTest::newRow("single") << qint64(7) << qint64(7) << top << qint64(7);
        QTest::newRow("both zero") << qint64(0) << qint64(0) << 3u << qint64(0);
        QTest::newRow("lowest above highest") << qint64(3) << qint64(2) << 0u << qint64(0);
        QTest::newRow("widest") << least << most << top << least + qint64(top);
        // The result lands exactly on the largest 64-bit number; a step further would overflow.
        QTest::newRow("top end") << most - 1 << most << 1u << most;
        // The range holds far more values than a 32-bit draw can count, so the draw is not
        // reduced: -10000000000 + 4294967295 is -5705032705. That is still below zero, so nothing
        // is skipped.
        QTest::newRow("wider than a draw")
            << qint64(-10000000000) << qint64(10000000000) << top << qint64(-10000000000) + top;
    }
    void pointsForDraw()
    {
        QFETCH(qint64, lowest);
        QFETCH(qint64, highest);
        QFETCH(quint32, draw);
        QFETCH(qint64, points);
        QCOMPARE(CodeInterpreter::pointsForDraw(lowest, highest, draw), points);
    }

    void accessorsUseTheSharedKeys()
    {
        Phone hunt(absent);
        // The accessor reports a missing state as missing. Treating it as a running hunt is left
        // to the code that handles a scan.
        QCOMPARE(hunt.interpreter.getTimerExpired(), std::nullopt);
        hunt.device.preferences.setString(Key::timerExpired, HuntState::expired);
        QCOMPARE(hunt.interpreter.getTimerExpired(), HuntState::expired);
        hunt.interpreter.setQuestHoursMins(4, 45);
        const Preferences again = hunt.device.reopenPreferences();
        QCOMPARE(again.integer(Key::questHours), qint64(4));
        QCOMPARE(again.integer(Key::questMins), qint64(45));
    }

    // Points are read as 32-bit numbers, so no code can push a total past what SUM adds up.
    void pointsBeyond32BitsSaturate_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("message");
        // Both bounds are above 2147483647, and the second does not even fit in 64 bits. Each is
        // cut to that limit, which also leaves just one value to draw.
        QTest::newRow("above") << "points|a|3000000000|99999999999999999999|7"
                               << "2147483647"
                               << "+2147483647 gained";
        QTest::newRow("below") << "points|a|-3000000000|-2147483649|7"
                               << "-2147483648"
                               << "-2147483648 lost";
        // 4294967297 is 2 to the power of 32, plus 1. Dropping the upper bits would turn it into
        // 1, so this row tells saturation from wrapping.
        QTest::newRow("challenge") << "trivia|x|4294967297|4294967297|T|D|1"
                                   << "2147483647"
                                   << "New trivia challenge added to the challenge list.";
    }
    void pointsBeyond32BitsSaturate()
    {
        QFETCH(QString, record);
        QFETCH(QString, points);
        QFETCH(QString, message);
        Phone hunt;
        hunt.scan(record);
        // Only the message is compared, because the title differs between points and challenges.
        // value() gives an empty string if there was no alert, so the test fails cleanly and does
        // not read past the end.
        QCOMPARE(hunt.lastAlert().value(1), message);
        QCOMPARE(hunt.rows().size(), 1);
        QCOMPARE(hunt.rows().first().value(2), points);
    }

private:
    // As a member the server outlives the phones, which are local to the test functions and use
    // its address.
    QuestServerProcess server;
};

// Runs the tests with a core application and no display. The moc output is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(CodeInterpreterTest)
#include "tst_codeinterpreter.moc"
