/*
 * Opens the host's approval list over a real quest database and checks which answers it lists, how
 * tall their rows are, how pictures load, and what saving and resetting write. Approvals launches
 * the app, stores rows through QuestStore and opens the screen with the tap gesture; the tests
 * then read the cells or the ACCEPTED column. The list runs newest first while the database is
 * read by ID, so row numbers and IDs run in opposite directions. Delayed work runs when the
 * device's queue is advanced, but pictures are read on another thread, so tests wait for
 * picturesReading() to reach 0.
 */
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "app/LWAppDelegate.h"
#include "common/CodeImages.h"
#include "common/QuestServerProcess.h"
#include "common/Screenshots.h"
#include "common/TestDevice.h"
#include "hunt/Hunt.h"
#include "scoring/ApprovalCell.h"
#include "scoring/ApprovalScreen.h"
#include "scoring/PointsScreen.h"
#include "screens/AppScreens.h"
#include "store/QuestStore.h"
#include "store/Sqlite.h"
#include "ui/AppFonts.h"
#include "ui/DescriptionPage.h"
#include "ui/ImageNamed.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/WaitPrompt.h"
#include "ui/WebView.h"

namespace {

// One challenge written as literals, with accepted as the stored text "Yes" or "No". The fields
// are bare pointers: what they point at must live until add() has turned it into strings.
struct Row {
    const char* category;
    qint64 points;
    const char* description;
    const char* answer;
    const char* accepted;
};

// A device with challenge rows in the quest table, and the approval screen opened over the points
// tab as the approval gesture does.
struct Approvals {
    // Rows are stored in the order given, so on a new table the first gets ID 1, the second ID 2
    // and so on. Several tests count on this.
    explicit Approvals(const QList<Row>& rows = {})
    {
        registerAppScreens(device.storyboard, hunt);
        delegate = std::make_unique<LWAppDelegate>(device.platform);
        delegate->applicationDidFinishLaunchingWithOptions();
        delegate->applicationDidBecomeActive();
        for (const Row& row : rows)
            add(row);
    }

    // Saves the challenge, finds the ID the table gave it through its code ID, then writes the
    // answer and the accepted state, which saving does not take. The returned ID also names the
    // row's picture file, as in "7.png".
    qint64 add(const Row& row)
    {
        // A fresh number for every row makes the lookup by CODEID below find this row alone. The
        // second trivia row, for example, is stored as "trivia|2" with "Title 2".
        const qint64 codeId = ++codes;
        const QString category = QString::fromLatin1(row.category);
        store.saveChallengeData(category + QStringLiteral("|%1").arg(codeId), category, row.points,
                                QStringLiteral("Title %1").arg(codeId),
                                QString::fromUtf8(row.description), codeId, QStringLiteral("1"));
        const QuestStore::Rows id =
            store.readRows("SELECT ID FROM LARKWAY WHERE CODEID = ?", {codeId});
        const qint64 rowId = id.rows.value(0).value(0).integer();
        store.updateRows("UPDATE LARKWAY SET ANSWER = ?, ACCEPTED = ? WHERE ID = ?",
                         {QString::fromUtf8(row.answer), QString::fromLatin1(row.accepted), rowId});
        return rowId;
    }

    // Goes through the points tab and its hidden gesture, five clicks on the header. The result is
    // null while the approval screen is not yet on top, as during an animated opening; such tests
    // look the screen up again themselves.
    ApprovalScreen* open()
    {
        delegate->tabBarController()->setSelectedIndex(2);
        NavigationController* stack = delegate->navigationControllerAt(2);
        auto* points = qobject_cast<PointsScreen*>(stack->topViewController());
        for (int tap = 0; tap < 5; ++tap)
            QTest::mouseClick(points->lblHeader, Qt::LeftButton);
        // Runs only what is due now. Work delayed further, such as taking the wait prompt away,
        // stays pending for the test to release.
        device.queue.advance(0);
        screen = qobject_cast<ApprovalScreen*>(stack->topViewController());
        return screen;
    }
    // The page each row shows, top to bottom; "placeholder" for the empty list's row.
    QStringList pages() const
    {
        // Reads through screen, so open() must have succeeded or the test must have set the
        // pointer itself.
        QStringList shown;
        for (int row = 0; row < screen->numberOfRows(); ++row) {
            ApprovalCell* cell = screen->cellForRow(row);
            shown << (cell->pageHTML().isEmpty() ? QStringLiteral("placeholder")
                                                 : cell->pageHTML());
        }
        return shown;
    }
    QStringList accepted() const
    {
        QStringList values;
        // Ordered by ID, so the oldest row comes first, the reverse of the list on screen.
        for (const SqlRow& row : store.readRows("SELECT ACCEPTED FROM LARKWAY ORDER BY ID").rows)
            values << row.value(0).text();
        return values;
    }
    bool screenClosed()
    {
        // Lets a closing screen finish, then looks for a stack with only its root left. The call
        // moves the queue on by a second, so other delayed work runs as well.
        device.queue.advance(1);
        return delegate->navigationControllerAt(2)->viewControllers().size() == 1;
    }

    // Hunt and store are built from the device, so it comes first here and is destroyed last.
    TestDevice device;
    Hunt hunt{device.platform};
    QuestStore store{device.alerts, device.documents};
    std::unique_ptr<LWAppDelegate> delegate;
    ApprovalScreen* screen = nullptr;
    qint64 codes = 0;
};

// The page expected for a text row: the description as markup, then the answer in a paragraph that
// keeps its spaces and line breaks. The answer is inserted unescaped, so this helper suits only
// answers without markup characters.
QString textPage(const QString& description, const QString& answer)
{
    return DescriptionPage::html(QStringLiteral("<p>") + description +
                                 QStringLiteral("</p><p style=\"white-space: pre-wrap;\">") +
                                 answer + QStringLiteral("</p>"));
}

// Picture rows show the description alone; their stored answer is not on the page.
QString picturePage(const QString& description)
{
    return DescriptionPage::html(QStringLiteral("<p>") + description + QStringLiteral("</p>"));
}

void savePicture(const QString& path, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    // One known colour, which a later test looks for in the scaled picture.
    picture.fill(QColor(0x33, 0x77, 0x55));
    // A failed QVERIFY returns from this helper only; the calling test is marked as failed but
    // runs on.
    QVERIFY(picture.save(path, "PNG"));
}

// The height the table gives a row: its text word-wrapped in "Napoleon-Bold" 14 at the screen's
// width less 40, plus the row's margin.
int writtenHeight(const QString& text, int margin)
{
    const QFontMetrics metrics(AppFonts::font(AppFonts::body, 14));
    // The text wraps at 320 - 40 = 280 points. The height of 1 << 20 is just a bound that no text
    // reaches, so the result is the height really needed.
    return metrics.boundingRect(QRect(0, 0, 320 - 40, 1 << 20), Qt::TextWordWrap, text).height() +
           margin;
}

} // namespace

class ApprovalTest : public QObject {
    Q_OBJECT

private slots:
    // Of nine stored rows four are listed. Check-in, instruction, points and prize rows are left
    // out, and so is the action worth 0 points, while the one worth -5 stays. Trivia and multi
    // rows are listed even at 0 points.
    void listsTheTeamsAnswersNewestFirst()
    {
        Approvals app({{"trivia", 10, "Name the bird", "A lark", "No"},
                       {"action", 0, "Wave", "Completed", "No"},
                       {"action", -5, "Hop", "Completed", "No"},
                       {"multi", 0, "Pick one", "Oak", "Yes"},
                       {"chkin", 20, "Check in", "null", "No"},
                       {"inst", 0, "Rules", "null", "No"},
                       {"trivia", 0, "Don\\'t guess", "null", "No"}});
        // Points and prizes go in with code IDs 90 and 91, well away from the numbers that add()
        // hands out.
        app.store.savePointsData(QStringLiteral("points|1"), QStringLiteral("points"), 5, 90,
                                 QStringLiteral("1"));
        app.store.savePrizeData(QStringLiteral("prize|1"), QStringLiteral("prize"),
                                QStringLiteral("Cap"), 91, QStringLiteral("1"));
        ApprovalScreen* screen = app.open();
        QVERIFY(screen);
        QVERIFY(screen->tblApprovals->findChild<WaitPrompt*>());
        // The wait prompt stays until the queue has reached 0.75 s.
        app.device.queue.advance(0.75);
        QVERIFY(!screen->tblApprovals->findChild<WaitPrompt*>());

        // The backslash stored in "Don\'t guess" is gone from the page.
        QCOMPARE(app.pages(),
                 (QStringList{textPage("Don't guess", "null"), textPage("Pick one", "Oak"),
                              textPage("Hop", "Completed"), textPage("Name the bird", "A lark")}));
        // The stored check state shows; rows only change when tapped.
        QCOMPARE(screen->cellForRow(1)->isChecked(), true);
        QCOMPARE(screen->cellForRow(0)->isChecked(), false);
        // The pages must not take input of their own, since the tap is meant for the row beneath.
        for (int row = 0; row < screen->numberOfRows(); ++row)
            QVERIFY(!screen->cellForRow(row)->webView()->userInteractionEnabled());
    }

    // Each answer holds something that HTML would interpret: an opening bracket, closing tags with
    // a font change, an image, an entity, doubled spaces and a line break.
    void aTeamsAnswerShowsExactlyAsTyped_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("a comparison") << "3<5 so the left one";
        QTest::newRow("a forged verdict")
            << "x</p><p><font size='7' color='red'>ACCEPTED 100 pts</font>";
        QTest::newRow("an endless picture") << "<img src='file:///dev/zero'>";
        // Unlike in a description, the backslash before the quote stays visible in an answer.
        QTest::newRow("quotes, entities, spaces and lines") << "it\\'s &amp;  two\nlines";
    }

    void aTeamsAnswerShowsExactlyAsTyped()
    {
        QFETCH(QString, answer);
        Approvals app;
        app.add({"trivia", 10, "<b>Which</b> is more?", "", "No"});
        // The answer is bound as a value, so quotes in it need no escaping. Without a WHERE it
        // reaches the one row there is.
        app.store.updateRows("UPDATE LARKWAY SET ANSWER = ?", {answer});
        QVERIFY(app.open());
        app.device.queue.advance(0.75);
        QCOMPARE(app.screen->numberOfRows(), 1);
        QTextDocument* page = app.screen->cellForRow(0)->webView()->document();
        // The organiser's description stays markup; the answer is its own text, every character.
        // (The frame's own space after the body ends the text.)
        QCOMPARE(page->toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')).trimmed(),
                 QStringLiteral("Which is more?\n") + answer);
        // An image that had become part of the page would appear in its HTML as a tag; one typed
        // as text has its bracket escaped there and does not match.
        QCOMPARE(page->toHtml().contains(QStringLiteral("<img")), false);
    }

    void aRowGrowsForAPictureThatArrives()
    {
        // A local server delivers the picture, so it arrives after the row has been laid out
        // without it.
        QuestServerProcess server;
        QImage sign(200, 150, QImage::Format_RGB32);
        sign.fill(Qt::blue);
        QVERIFY(server.writeLogo(QStringLiteral("sign.png"), CodeImages::fileBytes(sign, "PNG")));
        QVERIFY2(server.start(), qPrintable(server.error()));
        const QString picture = server.baseUrl().resolved(QUrl("QuestLogos/sign.png")).toString();
        Approvals app;
        app.add({"trivia", 10, "", "The answer", "No"});
        // Written afterwards because the address is known only once the server runs, and Row is
        // meant for literals.
        app.store.updateRows("UPDATE LARKWAY SET DESCRIPTION = ?",
                             {QStringLiteral("<img src='%1'> Which sign?").arg(picture)});
        QVERIFY(app.open());
        app.device.queue.advance(0.75);
        ApprovalCell* cell = app.screen->cellForRow(0);
        // The picture is 150 tall, so a row taller than that has made room for it.
        QTRY_VERIFY(cell->height() > 150);
        // The whole page, the answer at its end included, lies inside the row.
        QVERIFY(cell->webView()->document()->size().height() <= cell->height());
        // The web view is as tall as its page too, so no text is cut off inside the cell.
        QCOMPARE(cell->webView()->height() >= cell->webView()->document()->size().height(), true);
    }

    // Rows are as tall as measured, whatever their page's own layout needs; only a picture
    // that arrives later grows one.
    void rowsAreAsTallAsTheirTextMeasures_data()
    {
        // The margin is 50 for a text row and 240 for a row whose picture is saved. A drawing that
        // was never saved gets 50 as well, since only the small logo stands in for it.
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("margin");
        QTest::newRow("one line") << "trivia"
                                  << "Found inside a group"
                                  << "Oak" << false << 50;
        QTest::newRow("long description")
            << "multi"
            << "Walk to the old mill by the river, count the windows on its east side, then add "
               "the number of ducks you see on the pond beside it and tell us the total."
            << "42" << false << 50;
        QTest::newRow("answer of several lines")
            << "action"
            << "Sing a verse"
            << "first line\nsecond line\nthird line" << false << 50;
        // The tags count as written: the measure takes the raw description, so "<b>Bold</b>" is
        // wrapped as eleven characters, not four.
        QTest::newRow("markup in the description") << "trivia"
                                                   << "<b>Bold</b> and <i>slanted</i> words"
                                                   << "null" << false << 50;
        QTest::newRow("paragraphs in the description")
            << "trivia"
            << "<p>Look up.</p><p>Look down.</p><p>Then count the birds.</p>"
            << "7" << false << 50;
        QTest::newRow("photo saved") << "photo"
                                     << "Snap the whole team by the fountain"
                                     << "1" << true << 240;
        QTest::newRow("drawing never saved") << "draw"
                                             << "Draw the mascot"
                                             << "null" << false << 50;
    }
    void rowsAreAsTallAsTheirTextMeasures()
    {
        QFETCH(QString, category);
        QFETCH(QString, description);
        QFETCH(QString, answer);
        QFETCH(bool, picture);
        QFETCH(int, margin);
        Approvals app;
        // These named byte arrays keep the text alive, because Row holds only pointers into them.
        const QByteArray categoryText = category.toLatin1();
        const QByteArray descriptionText = description.toUtf8();
        const QByteArray answerText = answer.toUtf8();
        const qint64 id = app.add({categoryText.constData(), 10, descriptionText.constData(),
                                   answerText.constData(), "No"});
        // Saved before the screen opens, under the row's ID, so the first measuring already finds
        // it.
        if (picture)
            savePicture(app.device.documents.filePath(QString::number(id) + ".png"),
                        QSize(640, 480));
        // Opened as on the phone: shown, with the page curl.
        app.device.animations.scale = 1;
        QWidget* window = app.delegate->window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The result is not used: with the page curl running, the screen reaches the top of the
        // stack later, and the next lines wait for it.
        app.open();
        NavigationController* stack = app.delegate->navigationControllerAt(2);
        QTRY_VERIFY(app.screen = qobject_cast<ApprovalScreen*>(stack->topViewController()));
        app.device.queue.advance(1);
        QTRY_COMPARE(app.screen->picturesReading(), 0);
        QTest::qWait(50); // pages laid out and painted at their width
        const bool pictureRow = ApprovalCell::isPictureCategory(category);
        // A picture row is measured by its description alone, a text row by description, line
        // break and answer together.
        const int expected = writtenHeight(
            pictureRow ? description : description + QLatin1Char('\n') + answer, margin);
        QCOMPARE(app.screen->heightForRow(0), expected);
        // Checks the cell itself as well as the height the screen reports, so a page that
        // stretched its cell would be noticed.
        QCOMPARE(app.screen->cellForRow(0)->height(), expected);
        QVERIFY(app.screen->cellForRow(0)->isVisible());
    }

    // A drawing is stored on transparent paper: the host sees it on white, its black lines too.
    void aTransparentDrawingShowsOnWhite()
    {
        Approvals app;
        const qint64 id = app.add({"draw", 10, "Draw the mascot", "1", "No"});
        // 500 x 400 is shown at 250 x 200, exactly half. The black square from 200,150 to 300,250
        // thus lands at 100,75 to 150,125, with 125,100 as its centre.
        QImage drawing(500, 400, QImage::Format_ARGB32);
        drawing.fill(Qt::transparent);
        QPainter pencil(&drawing);
        pencil.fillRect(200, 150, 100, 100, Qt::black);
        pencil.end();
        QVERIFY(drawing.save(app.device.documents.filePath(QString::number(id) + ".png")));
        QVERIFY(app.open());
        app.device.queue.advance(0.75);
        QTRY_COMPARE(app.screen->picturesReading(), 0);
        const QImage shown = app.screen->cellForRow(0)->imageView()->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(250, 200));
        // Two corners and a point left of the square, all on bare paper. The limit of 245 leaves a
        // little room for scaling; unpainted transparency would come out dark.
        for (const QPoint& paper : {QPoint(5, 5), QPoint(240, 190), QPoint(60, 100)})
            QVERIFY2(qGray(shown.pixel(paper)) > 245,
                     qPrintable(QStringLiteral("%1,%2").arg(paper.x()).arg(paper.y())));
        QVERIFY(qGray(shown.pixel(125, 100)) < 20);
    }

    // The prompt is centred on the table as the screen shows it, not as it was when the page
    // curl first pictured it.
    void theWaitPromptIsCentredOnTheTable()
    {
        Approvals app({{"trivia", 10, "One", "a", "No"}});
        // With animations on, the curl really runs, and the prompt is first laid out while it
        // does.
        app.device.animations.scale = 1;
        QWidget* window = app.delegate->window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        app.open();
        NavigationController* stack = app.delegate->navigationControllerAt(2);
        QTRY_VERIFY(qobject_cast<ApprovalScreen*>(stack->topViewController()));
        auto* screen = qobject_cast<ApprovalScreen*>(stack->topViewController());
        // Looked for before the queue moves on, because the prompt is gone after 0.75 s.
        auto* prompt = screen->tblApprovals->findChild<WaitPrompt*>();
        QVERIFY(prompt);
        QCOMPARE(screen->tblApprovals->width(), 320);
        // Centred both ways: (320 - 150) / 2 = 85 from the left, and half the table's height less
        // 75 from the top.
        QCOMPARE(prompt->geometry(), QRect(85, screen->tblApprovals->height() / 2 - 75, 150, 150));
    }

    void saveWritesTheCheckedRowsInTheOrderTheyWereChecked()
    {
        Approvals app({{"trivia", 10, "First", "a", "No"},
                       {"trivia", 20, "Second", "b", "No"},
                       {"trivia", 30, "Third", "c", "No"}});
        // Every write is noted, so the order shows.
        {
            // A second connection to the same file, closed at the end of the block so that it
            // cannot hold the database while the screen saves.
            Database db(app.store.databasePath());
            QVERIFY(db.exec("CREATE TABLE WRITES (ROWID_ INTEGER)"));
            // Created after the rows were stored, so the updates made by add() are not noted and
            // the table starts empty.
            QVERIFY(db.exec("CREATE TRIGGER NOTE AFTER UPDATE OF ACCEPTED ON LARKWAY BEGIN "
                            "INSERT INTO WRITES VALUES (NEW.ID); END"));
        }
        ApprovalScreen* screen = app.open();
        app.device.queue.advance(0.75);
        // Newest first: row 0 is "Third" (ID 3), row 2 is "First" (ID 1).
        screen->didSelectRow(2);
        screen->didSelectRow(0);
        screen->didSelectRow(1);
        // The second tap takes "Second" off the pending list, so it must be missing from the
        // writes.
        screen->didSelectRow(1); // checked twice: no longer pending
        QVERIFY(screen->cellForRow(0)->isChecked() && !screen->cellForRow(1)->isChecked());
        QCOMPARE(app.accepted(), (QStringList{"No", "No", "No"})); // nothing written yet

        screen->saveApprovals();
        // SQLite numbers the notes as they are inserted, so sorting by rowid gives the order of
        // the writes.
        QStringList order;
        for (const SqlRow& row :
             app.store.readRows("SELECT ROWID_ FROM WRITES ORDER BY rowid").rows)
            order << row.value(0).text();
        // ID 1 was checked before ID 3. Saving from the top of the list down would have given 3,
        // 1.
        QCOMPARE(order, (QStringList{"1", "3"}));
        QCOMPARE(app.accepted(), (QStringList{"Yes", "No", "Yes"}));
        QCOMPARE(app.device.alerts.last()->title, QStringLiteral("Success!"));
        QCOMPARE(app.device.alerts.last()->message,
                 QStringLiteral("2 records approved successfully!"));
        QCOMPARE(app.device.sounds.played.last(), QStringLiteral("pageflipback.mp3"));
        QVERIFY(app.screenClosed());
    }

    // Save is all or none: a row that cannot be written leaves every checked row unaccepted,
    // the screen open with its checks, and no success said.
    void aSaveThatFailsOnItsThirdRowAcceptsNone()
    {
        Approvals app({{"trivia", 10, "One", "a", "No"},
                       {"trivia", 20, "Two", "b", "No"},
                       {"trivia", 30, "Three", "c", "No"},
                       {"trivia", 40, "Four", "d", "No"}});
        {
            Database db(app.store.databasePath());
            // The trigger aborts the update of ID 2 only. Two rows have been written by then, and
            // they must be undone.
            QVERIFY(db.exec("CREATE TRIGGER LOCK BEFORE UPDATE ON LARKWAY WHEN OLD.ID = 2 BEGIN "
                            "SELECT RAISE(ABORT, 'locked'); END"));
        }
        ApprovalScreen* screen = app.open();
        app.device.queue.advance(0.75);
        // Newest first: rows 3, 1, 2, 0 are IDs 1, 3, 2, 4, so ID 2 is the third written.
        for (int row : {3, 1, 2, 0})
            screen->didSelectRow(row);
        screen->saveApprovals();
        QCOMPARE(app.device.alertTitles(), QStringList{"Uh Oh!"});
        // The alert is the only one raised, and it speaks of failure.
        QCOMPARE(app.device.alerts.last()->message,
                 QStringLiteral("Unable to approve points. Please try again."));
        QCOMPARE(app.accepted(), (QStringList{"No", "No", "No", "No"}));
        QVERIFY(!app.screenClosed());

        {
            Database db(app.store.databasePath());
            // With the trigger gone the same save can succeed. No row is tapped again, so the four
            // checks must have survived the failure.
            QVERIFY(db.exec("DROP TRIGGER LOCK"));
        }
        // The failure alert is answered first, as a user would do before trying again.
        app.device.alerts.answer(0, 0);
        screen->saveApprovals();
        QCOMPARE(app.device.alerts.last()->message,
                 QStringLiteral("4 records approved successfully!"));
        QCOMPARE(app.accepted(), (QStringList{"Yes", "Yes", "Yes", "Yes"}));
        QVERIFY(app.screenClosed());
    }

    // One row starts accepted and the other is only checked on screen. Resetting writes "No" to
    // both at once, without waiting for a save, and clears both check marks.
    void resetUnacceptsEveryRowAndForgetsThePendingChecks()
    {
        Approvals app({{"trivia", 10, "One", "a", "Yes"}, {"photo", 20, "Two", "2", "No"}});
        ApprovalScreen* screen = app.open();
        app.device.queue.advance(0.75);
        screen->didSelectRow(0);
        screen->resetApprovals();
        QCOMPARE(app.accepted(), (QStringList{"No", "No"}));
        QVERIFY(!screen->cellForRow(0)->isChecked() && !screen->cellForRow(1)->isChecked());
        QVERIFY(!app.screenClosed());
        QCOMPARE(app.device.alerts.count(), 0);

        // Saving now reports 0 records, which shows that the pending check on row 0 was dropped
        // and not just hidden.
        screen->saveApprovals();
        QCOMPARE(app.device.alerts.last()->message,
                 QStringLiteral("0 records approved successfully!"));
        QCOMPARE(app.accepted(), (QStringList{"No", "No"}));
    }

    // Saving writes "Yes" for newly checked rows and nothing for a row whose check was taken away.
    // Taking an acceptance back is what reset is for.
    void uncheckingAnAcceptedRowDoesNotUnaccept()
    {
        Approvals app({{"trivia", 10, "One", "a", "Yes"}});
        ApprovalScreen* screen = app.open();
        app.device.queue.advance(0.75);
        screen->didSelectRow(0);
        QVERIFY(!screen->cellForRow(0)->isChecked());
        screen->saveApprovals();
        QCOMPARE(app.device.alerts.last()->message,
                 QStringLiteral("0 records approved successfully!"));
        QCOMPARE(app.accepted(), QStringList{"Yes"});
    }

    void picturesAreScaledAndMissingOnesShowTheLogo()
    {
        Approvals app;
        // Same description in all three rows, so that their heights differ only by the picture's
        // share.
        const qint64 saved = app.add({"photo", 10, "Snap the oak", "1", "No"});
        app.add({"draw", 10, "Snap the oak", "2", "No"}); // never saved
        const qint64 damaged = app.add({"actpic", 10, "Snap the oak", "3", "No"});
        savePicture(app.device.documents.filePath(QString::number(saved) + ".png"),
                    QSize(640, 480));
        QFile junk(app.device.documents.filePath(QString::number(damaged) + ".png"));
        // The file exists under the right name but holds no picture, so it must end like the
        // missing one.
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a picture") > 0);
        junk.close();

        ApprovalScreen* screen = app.open();
        app.device.queue.advance(0.75);
        QTRY_COMPARE(screen->picturesReading(), 0);
        // Newest first: damaged, missing, saved.
        ApprovalCell* photo = screen->cellForRow(2);
        QCOMPARE(photo->pageHTML(), picturePage("Snap the oak"));
        // The frame has a fixed size: a 640 x 480 picture is shown at 250 x 200 although its
        // proportions differ.
        QCOMPARE(photo->imageFrame().size(), QSize(250, 200));
        QCOMPARE(photo->imageView()->pixmap().size(), QSize(250, 200));
        for (int row : {0, 1}) {
            ApprovalCell* cell = screen->cellForRow(row);
            QCOMPARE(cell->imageFrame().size(), QSize(30, 30));
            // Image comparison also looks at the pixel format, so the logo is first converted to
            // the format of the cell's pixmap.
            QCOMPARE(cell->imageView()->pixmap().toImage(),
                     imageNamed("lw_logo.png")
                         .toImage()
                         .convertToFormat(cell->imageView()->pixmap().toImage().format()));
        }
        // The picture row's margin of 240 less the logo row's 50 is 190; the text heights cancel
        // out.
        QCOMPARE(screen->heightForRow(2) - screen->heightForRow(1), 190);
        QVERIFY(photo->imageFrame().top() > 10);
        saveScreenshot(app.delegate->window(), QStringLiteral("approval-568"));
    }

    // Pictures are read off the main thread, once per screen: the second listing of an opening
    // and the delayed reloads reuse them; a picture changed on disk is read again, and one that
    // breaks past its header ends as the logo in a logo-sized row.
    void picturesAreReadOncePerScreenAndBrokenOnesFallBackToTheLogo()
    {
        Approvals app;
        const qint64 first = app.add({"photo", 10, "One", "1", "No"});
        const qint64 broken = app.add({"photo", 10, "Two", "2", "No"});
        const QString firstPath = app.device.documents.filePath(QString::number(first) + ".png");
        const QString brokenPath = app.device.documents.filePath(QString::number(broken) + ".png");
        savePicture(firstPath, QSize(1600, 1200));
        savePicture(brokenPath, QSize(1600, 1200));
        QFile cut(brokenPath);
        // Half the file keeps the header with the size but loses pixels, so the damage shows only
        // during the full read.
        QVERIFY(cut.resize(cut.size() / 2));

        ApprovalScreen* screen = app.open();
        // Both look like pictures at first: the rows are picture-sized while reading.
        QCOMPARE(screen->picturesReading(), 2);
        // Row 0 is the broken "Two", the newer one; the descriptions fill one line each, so the
        // heights are equal.
        QCOMPARE(screen->heightForRow(0), screen->heightForRow(1));
        QTRY_COMPARE(screen->picturesReading(), 0);
        app.device.queue.advance(0.75);
        // The delayed reloads have run by now and have started no new reading.
        QCOMPARE(screen->picturesReading(), 0);
        // The broken picture's row has shrunk to logo size, 190 less than the intact one.
        QCOMPARE(screen->heightForRow(1) - screen->heightForRow(0), 190);
        QCOMPARE(screen->cellForRow(0)->imageFrame().size(), QSize(30, 30));
        QCOMPARE(screen->cellForRow(1)->imageView()->pixmap().size(), QSize(250, 200));
        const QColor shown =
            screen->cellForRow(1)->imageView()->pixmap().toImage().pixelColor(125, 100);
        // The middle of the scaled picture still has the colour savePicture() filled in, within 6
        // steps for scaling.
        QVERIFY(qAbs(shown.green() - 0x77) < 6 && qAbs(shown.red() - 0x33) < 6);

        screen->showApprovals();
        QCOMPARE(screen->picturesReading(), 0);
        QImage changed(800, 600, QImage::Format_RGB32);
        changed.fill(Qt::red);
        // The replacement differs in size and colour, so both the file and the pixels shown can be
        // told from the old ones.
        QFile::remove(firstPath);
        QVERIFY(changed.save(firstPath, "PNG"));
        screen->showApprovals();
        // Just the changed file is read; the broken one, unchanged on disk, is not tried again.
        QCOMPARE(screen->picturesReading(), 1);
        QTRY_COMPARE(screen->picturesReading(), 0);
        app.device.queue.advance(0.75);
        QCOMPARE(screen->cellForRow(1)->imageView()->pixmap().toImage().pixelColor(125, 100).red() >
                     200,
                 true);
    }

    // Only rows near the visible ones hold their picture's pixels, so a hundred photo rows
    // cost a few rows' worth; scrolling brings them in.
    void onlyRowsNearTheViewHoldTheirPicture()
    {
        Approvals app;
        QList<qint64> ids;
        // Thirty rows are far more than the window shows, so most lie well outside the visible
        // part.
        for (int i = 0; i < 30; ++i)
            ids << app.add({"photo", 10, "Snap it", "1", "No"});
        for (qint64 id : ids)
            savePicture(app.device.documents.filePath(QString::number(id) + ".png"),
                        QSize(320, 240));
        ApprovalScreen* screen = app.open();
        // Only the rows near the top are read at all.
        const int nearTop = screen->picturesReading();
        // Some pictures must be on their way, but fewer than ten of the thirty.
        QVERIFY(nearTop > 0 && nearTop < 10);
        app.device.queue.advance(0.75);
        QTRY_COMPARE(screen->picturesReading(), 0);
        const int last = screen->numberOfRows() - 1;
        QVERIFY(screen->cellForRow(0)->hasPicture());
        QVERIFY(!screen->cellForRow(last)->hasPicture());
        QScrollBar* bar = screen->tblApprovals->verticalScrollBar();
        // Scrolling alone starts the reading of the rows that come near, with no reload in
        // between.
        bar->setValue(bar->maximum());
        QVERIFY(screen->picturesReading() > 0 && screen->picturesReading() < 10);
        QTRY_VERIFY(screen->cellForRow(last)->hasPicture());
        // The top row has let go of its pixels, so memory does not grow with the distance
        // scrolled.
        QVERIFY(!screen->cellForRow(0)->hasPicture());
    }

    // Leaving while pictures are still being read: what arrives later reaches nothing.
    void leavingWhilePicturesAreReadIsSafe()
    {
        Approvals app;
        // Six large pictures make it likely that reading is still going on when the screen closes;
        // the check after opening confirms that it has begun.
        for (int i = 0; i < 6; ++i) {
            const qint64 id = app.add({"photo", 10, "Snap it", "1", "No"});
            savePicture(app.device.documents.filePath(QString::number(id) + ".png"),
                        QSize(2000, 1500));
        }
        ApprovalScreen* screen = app.open();
        QVERIFY(screen->picturesReading() > 0);
        // Turns null when the screen is deleted, which the test waits for before it goes on.
        QPointer<ApprovalScreen> watched(screen);
        screen->backButtonTapped();
        QVERIFY(app.screenClosed());
        QTRY_VERIFY(!watched);
        // Gives the reads still running time to finish and deliver. Passing here means that their
        // results did not touch the deleted screen.
        QTest::qWait(300);
    }

    void anEmptyListShowsThePlaceholderThatCannotBeChecked()
    {
        // A points row exists in the table but is not an answer to approve, so the list is empty
        // although the table is not.
        Approvals app({{"points", 10, "x", "null", "Yes"}});
        // Built directly instead of through the tabs, since only the list matters here. Even an
        // empty list has one row, the placeholder.
        ApprovalScreen screen(app.device.platform, app.hunt);
        QCOMPARE(screen.numberOfRows(), 1);
        // pages() reads through this pointer, so it is set to the screen on the stack.
        app.screen = &screen;
        QCOMPARE(app.pages(), QStringList{"placeholder"});
        // The tap must leave nothing pending either, as the save below reports 0 records.
        screen.didSelectRow(0);
        QVERIFY(!screen.cellForRow(0)->isChecked());
        screen.resetApprovals();
        screen.saveApprovals();
        QCOMPARE(app.device.alerts.last()->message,
                 QStringLiteral("0 records approved successfully!"));

        // No table at all: the placeholder again.
        app.store.dropQuestTable();
        ApprovalScreen noTable(app.device.platform, app.hunt);
        app.screen = &noTable;
        QCOMPARE(app.pages(), QStringList{"placeholder"});
    }

    void backClosesWithoutWriting()
    {
        Approvals app({{"trivia", 10, "One", "a", "No"}});
        ApprovalScreen* screen = app.open();
        app.device.queue.advance(0.75);
        // A row is checked first, so that there is a pending change for going back to discard.
        screen->didSelectRow(0);
        screen->backButtonTapped();
        QVERIFY(app.screenClosed());
        QCOMPARE(app.accepted(), QStringList{"No"});
        QCOMPARE(app.device.alerts.count(), 0);
    }
};

QTEST_MAIN(ApprovalTest)
#include "tst_approval.moc"
