/*
 * Walks the whole app twice at each of two window heights, first in English and then in German,
 * and fails if German screens still show English or cut their text. The source texts come from the
 * German catalogue. At each step of the walk the visible widgets are checked against them, and the
 * texts shown are stored under the step's name. The two walks are then compared step by step,
 * which also catches English that was never put in the catalogue. The English walk must come
 * first, before the translator is installed. A smaller test checks which locales bring a
 * translator at all.
 */
#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include "app/DetailScreen.h"
#include "app/ScreenIdentifiers.h"
#include "common/ScreenDrivers.h"
#include "common/ChallengeShell.h"
#include "common/Screenshots.h"
#include "scoring/HostPin.h"
#include "scoring/HostPinPrompt.h"
#include "platform/Translation.h"
#include "ui/AppFonts.h"
#include "ui/PageFlip.h"
#include "ui/QtAlertPresenter.h"
#include "ui/WaitPrompt.h"

namespace {

// The .ts file is read because it holds source and translation side by side, so the two can be
// compared here.
const QString catalogue = QStringLiteral(LARKWAY_FIXTURES "/../../translations/larkway_de.ts");

// The English source texts whose German differs: none of them may be left on a German screen.
struct SourceTexts {
    QSet<QString> whole;
    QSet<QString> same; // the ones German writes as English does ("OK")
    // Pieces of the longer ones, split where arguments or line breaks go, to look for in pages.
    QStringList pieces;
};

// Pairs each source element with the translation that follows it. If the file can't be opened the
// result is empty, which the caller must check, since empty sets would find no faults.
SourceTexts readSourceTexts()
{
    SourceTexts texts;
    QFile file(catalogue);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    QString source;
    // readNextStartElement() returns false at a closing tag as well as at the end of the file, so
    // atEnd() decides whether to go on. The last branch then steps past the closing tag.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            // Counted texts hold one form per number; any of them other than the source will do.
            const QString translation =
                xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (translation == source) {
                texts.same << source;
                continue;
            }
            // An entry with an empty translation lands here too, as empty differs from its source,
            // so a text still waiting for its German is reported when a screen shows it.
            texts.whole << source;
            // Short pieces are dropped because they could turn up in German by chance. For example
            // "You have %1 minutes left to finish" splits into "You have", 8 characters and
            // dropped, and "minutes left to finish", 22 characters and kept.
            for (const QString& piece :
                 source.split(QRegularExpression(QStringLiteral("%\\d|%n|\\n"))))
                if (piece.trimmed().size() >= 12)
                    texts.pieces << piece.trimmed();
        } else {
            xml.readNext();
        }
    }
    return texts;
}

// Gives the text as the reader sees it, so that markup neither hides a match with a source text
// nor counts towards the width.
QString plain(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Where `window` shows English of the app's own, or a text that does not fit its widget; `shown`
// gathers every text it shows.
QStringList faults(QWidget* window, const SourceTexts& english, QStringList& shown)
{
    QStringList found;
    // Matches whole texts, so a source text with its arguments filled in is not caught here. The
    // text goes into `shown` either way, for the later comparison of the two languages.
    const auto english1 = [&](QWidget* widget, const QString& text) {
        shown << text;
        if (english.whole.contains(text))
            found
                << QStringLiteral("English in %1: %2").arg(widget->metaObject()->className(), text);
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Screens behind the current one and closed prompts stay in the widget tree, and their
        // sizes and texts say nothing about this step.
        if (!widget->isVisible())
            continue;
        const QString kind = QString::fromLatin1(widget->metaObject()->className());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // With a buddy, "&Name && Co" is drawn as "Name & Co". The doubled "&&" is parked as
            // \x01 while single ones are removed, then put back as one "&"; removing first would
            // lose both.
            QString text = plain(label->text());
            if (label->buddy()) // the mnemonic's "&" is not drawn
                text.replace(QLatin1String("&&"), QStringLiteral("\x01"))
                    .remove(QLatin1Char('&'))
                    .replace(QLatin1Char('\x01'), QLatin1Char('&'));
            if (text.isEmpty())
                continue;
            english1(label, text);
            const QRect room = label->contentsRect();
            const QFontMetrics metrics(label->font());
            // A wrapping label is cut when it needs more height than it has, a single-line one
            // when it needs more width. One pixel over is tolerated in both cases.
            const bool fits = label->wordWrap()
                                  ? label->heightForWidth(room.width()) <= room.height() + 1
                                  : metrics.horizontalAdvance(text) <= room.width() + 1;
            if (!fits)
                found << QStringLiteral("Cut in %1 (%2 wide, %3 high): %4")
                             .arg(kind)
                             .arg(room.width())
                             .arg(room.height())
                             .arg(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const QString text = button->text();
            if (text.isEmpty())
                continue;
            english1(button, text);
            // What the style needs around the text and icon, as it lays them out.
            if (button->sizeHint().width() > button->width())
                found << QStringLiteral("Cut in %1 (%2 wide, needs %3): %4")
                             .arg(kind)
                             .arg(button->width())
                             .arg(button->sizeHint().width())
                             .arg(text);
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            // A placeholder disappears once something is typed, so it is checked while the field
            // is still empty in the walk.
            english1(line, line->placeholderText());
            if (QFontMetrics(line->font()).horizontalAdvance(line->placeholderText()) >
                line->contentsRect().width())
                found << QStringLiteral("Cut placeholder: ") + line->placeholderText();
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
            // The placeholder is checked for language but not for fit.
            english1(edit, edit->placeholderText());
        } else if (auto* page = qobject_cast<QTextBrowser*>(widget)) {
            // A page is one long text, so it is searched for pieces and not compared whole. It is
            // not added to `shown`, so the comparison between the languages does not cover pages.
            const QString text = page->toPlainText();
            for (const QString& piece : english.pieces)
                if (text.contains(piece))
                    found << QStringLiteral("English on a page: ") + piece;
        }
        // This stands apart from the chain above, so a detail screen's title is checked whatever
        // branch the widget took.
        if (auto* detail = qobject_cast<DetailScreen*>(widget)) {
            english1(detail, detail->pageTitle());
            // The header runs between the back button and the right edge's logo.
            const QFontMetrics header(AppFonts::font(AppFonts::header, 24));
            // On a screen 320 wide, for example, a title may take up to 220 pixels.
            if (header.horizontalAdvance(detail->pageTitle()) > detail->width() - 100)
                found << QStringLiteral("Cut header: ") + detail->pageTitle();
        }
    }
    return found;
}

// Finds a visible button by its exact text, or returns null. Callers pass the text through
// translate(), so the same lookup works in both walks; some use null to learn that the current
// screen has no such button.
QAbstractButton* buttonWithText(QWidget* root, const QString& text)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

} // namespace

// Qt Test calls the private slots, running a test once for each row its _data function adds.
// walk() is a helper and no slot, so it is not run as a test by itself.
class GermanTest : public QObject {
    Q_OBJECT

private slots:
    void catalogueFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("waitText");
        QTest::newRow("German") << "de_DE"
                                << "Bitte warten...";
        QTest::newRow("Austrian German") << "de_AT"
                                         << "Bitte warten...";
        QTest::newRow("Swiss German") << "de_CH"
                                      << "Bitte warten...";
        QTest::newRow("C") << "C"
                           << "Please Wait...";
        QTest::newRow("American English") << "en_US"
                                          << "Please Wait...";
        QTest::newRow("French, which has no catalogue") << "fr_FR"
                                                        << "Please Wait...";
    }
    void catalogueFollowsTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, waitText);
        // The result is null where no catalogue fits the locale, and the test expects that exactly
        // when the text stays English.
        QTranslator* translator = installTranslation(*qApp, QLocale(locale));
        QCOMPARE(translated("WaitPrompt", WaitPrompt::text), waitText);
        QCOMPARE(translator != nullptr, waitText != WaitPrompt::text);
        // Destroying a translator also removes it from the application, and deleting null does
        // nothing, so the next row starts without German.
        delete translator;
        QLocale::setDefault(QLocale::c());
    }

    // Every screen, alert and page in German, in both layouts: no English of the app's own
    // left (no source text, and nothing the same walk shows in English but the team's and the
    // organiser's words), nothing cut. LARKWAY_SCREENSHOTS=folder saves each one to look at.
    void everyScreenIsGerman_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("480") << 480;
        QTest::newRow("568") << 568;
    }
    void everyScreenIsGerman()
    {
        QFETCH(int, height);
        const SourceTexts english = readSourceTexts();
        // Guards against an unreadable or nearly empty catalogue, with which the hunt for English
        // would find nothing and pass.
        QVERIFY2(english.whole.size() > 100, qPrintable(catalogue));

        QLocale::setDefault(QLocale::c());
        QHash<QString, QStringList> inEnglish;
        QStringList englishFaults; // the English layout is as it is
        // This walk is made for the texts it collects. Its faults go into a list that is not
        // looked at afterwards.
        walk(QStringLiteral("en"), height, english, inEnglish, englishFaults);
        // A failed QVERIFY inside walk() returns from walk() alone, so the failure has to be asked
        // for here before going on with half a walk.
        if (QTest::currentTestFailed())
            return;

        // The translator has to live through the whole German walk, and its destruction at the end
        // of the test takes it out of the application again.
        std::unique_ptr<QTranslator> translator(
            installTranslation(*qApp, QLocale(QLocale::German, QLocale::Germany)));
        QVERIFY(translator);
        QHash<QString, QStringList> inGerman;
        QStringList found;
        walk(QStringLiteral("de"), height, english, inGerman, found);
        if (QTest::currentTestFailed())
            return;
        // What the walk's hunt is made of, as the organiser and the team wrote it.
        const QSet<QString> theirs = {"trivia", "action", "multi", "photo", "actpic", "draw",
                                      "chkin", "Tut es.", "Keine Autos.", "Rot", "Grün",
                                      "Nachteulen", "Larkway", "Facebook"};
        // A text is suspect when the same step showed it in both languages. Texts without two
        // Latin letters in a row, such as "12:30", are passed over. Anything new that the walk
        // types or adds as hunt content must also go into `theirs`, or it is reported here.
        for (auto step = inGerman.cbegin(); step != inGerman.cend(); ++step)
            for (const QString& text : step.value())
                if (inEnglish.value(step.key()).contains(text) && text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))) &&
                    !theirs.contains(text) && !english.same.contains(text) &&
                    text != QStringLiteral("Version %1").arg(QLatin1String(LARKWAY_VERSION)))
                    found << QStringLiteral("%1: left in English: %2").arg(step.key(), text);
        // All faults are joined into one message, so a single run lists everything left to put
        // right.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

private:
    // Opens every screen, the scanner, the Open Image dialog, the photo picker, the host PIN,
    // the pages and alerts as a team and a host would, noting what each shows and what is
    // wrong with it.
    void walk(const QString& language, int height, const SourceTexts& english,
              QHash<QString, QStringList>& shown, QStringList& found)
    {
        // Each walk gets a shell of its own, so the German one does not inherit the hunt, answers
        // or alerts of the English one.
        ChallengeShell shell(height);
        TestDevice& device = shell.device;
        installQtAlertPresenter(device.alerts, shell.delegate->window());
        QWidget* window = shell.delegate->window();
        // The step name must be the same in both languages, because the texts are compared under
        // it. The language goes into the picture's file name, as in "de-480-home", and not into
        // the key.
        const auto look = [&](const QString& name) {
            device.queue.advance(0);
            saveScreenshot(window, QStringLiteral("%1-%2-").arg(language).arg(height) + name);
            for (const QString& fault : faults(window, english, shown[name]))
                found << name + QStringLiteral(": ") + fault;
        };
        // Several screens may have a button of this name, so the first visible one is taken. The
        // loop ends after the click, which may change the widgets being listed.
        const auto back = [&] {
            for (QAbstractButton* button :
                 window->findChildren<QAbstractButton*>(QStringLiteral("btnBack")))
                if (button->isVisible()) {
                    button->click();
                    break;
                }
            device.queue.advance(1);
        };
        // Goes through the records from the first one each time and chooses button 0. The size is
        // read again on every turn, so an alert raised by an answer is answered too.
        const auto answerAlerts = [&] {
            for (int id = 0; id < device.alerts.records().size(); ++id)
                device.alerts.answer(id, 0);
            device.queue.advance(0);
        };
        // Tab titles are asked of the controller, as faults() has no case for a tab bar.
        for (int tab = 0; tab < shell.delegate->tabBarController()->count(); ++tab)
            if (english.whole.contains(shell.delegate->tabBarController()->item(tab).title))
                found << QStringLiteral("English tab: ") +
                             shell.delegate->tabBarController()->item(tab).title;

        shell.delegate->tabBarController()->setSelectedIndex(0);
        auto* home = qobject_cast<HomeScreen*>(
            shell.delegate->navigationControllerAt(0)->topViewController());
        QVERIFY(home);
        look(QStringLiteral("home"));
        home->menuButtonTapped();
        look(QStringLiteral("home-menu"));
        home->menuButtonTapped();
        home->upcomingEventsButtonTapped();
        look(QStringLiteral("alert"));
        answerAlerts();

        // The scanner, with no camera here, and a code it does not know.
        home->scanButtonTapped();
        look(QStringLiteral("scanner"));
        QAbstractButton* open = buttonWithText(window, QCoreApplication::translate("CameraPanel", "Open Image…"));
        QVERIFY(open);
        open->click();
        // The dialog can be looked up right after the click because the click returns while it is
        // still open.
        auto* dialog = window->findChild<QFileDialog*>();
        QVERIFY(dialog);
        look(QStringLiteral("open-image"));
        saveScreenshot(dialog, QStringLiteral("%1-%2-open-image-dialog").arg(language).arg(height));
        // Buttons are checked here whether visible or not, against the app's own source texts.
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (english.whole.contains(button->text()))
                found << QStringLiteral("English in the Open Image dialog: ") + button->text();
        dialog->reject();
        QVERIFY(shell.scanRecord(QStringLiteral("bogus|1|2")));
        look(QStringLiteral("scanner-invalid-code"));
        answerAlerts();
        // The button is optional here: if the scanner is no longer showing one, there is nothing
        // to cancel.
        if (QAbstractButton* cancel = buttonWithText(window, QCoreApplication::translate("Alerts", "Cancel")))
            cancel->click();
        device.queue.advance(1);

        // The team name prompt, then a hunt with one challenge of each kind.
        QVERIFY(shell.scanRecord(QStringLiteral("start|1|30")));
        device.queue.advance(0.75);
        look(QStringLiteral("team-name"));
        QWidget* prompt = drive(home).teamNamePrompt();
        QVERIFY(prompt);
        prompt->findChild<QLineEdit*>()->setText(QStringLiteral("Nachteulen"));
        QAbstractButton* okay = buttonWithText(prompt, QCoreApplication::translate("Alerts", "Okay"));
        QVERIFY(okay);
        okay->click();
        device.queue.advance(1.5);
        answerAlerts();
        look(QStringLiteral("home-hunt"));

        // The choices are stored under this number and the "multi" challenge is added with the
        // same one below, which ties them together.
        const qint64 multi = 41;
        for (const char* choice : {"Rot", "Grün"})
            shell.store.saveAnswerData(0, multi, QString::fromUtf8(choice));
        shell.addRule(QStringLiteral("Keine Autos."));
        for (const char* category :
             {"trivia", "action", "multi", "photo", "actpic", "draw", "chkin"})
            shell.addChallenge(QString::fromLatin1(category), QString::fromLatin1(category),
                               QStringLiteral("Tut es."),
                               category == QLatin1String("multi") ? multi : 0);
        shell.showList();
        look(QStringLiteral("list"));
        const int rows = int(shell.list()->challenges().size());
        // The rows are opened without asking their kind. The buttons found on the screen decide
        // which extra steps follow, and a screen without them is just looked at and left.
        for (int row = 0; row < rows; ++row) {
            shell.tapRow(row);
            const QString name = QStringLiteral("challenge-%1").arg(row);
            look(name);
            if (QAbstractButton* take = buttonWithText(window, QCoreApplication::translate("PhotoScreen", "Take Photo"))) {
                take->click();
                look(name + QStringLiteral("-photo-picker"));
                if (QAbstractButton* cancel = buttonWithText(window, QCoreApplication::translate("Alerts", "Cancel")))
                    cancel->click();
                device.queue.advance(1);
            }
            if (QAbstractButton* save = buttonWithText(window, QCoreApplication::translate("DrawingScreen", "Save"))) {
                save->click();
                look(name + QStringLiteral("-alert"));
                answerAlerts();
            }
            // Sharing before there is a picture says so.
            if (QAbstractButton* tweet =
                    buttonWithText(window, QCoreApplication::translate("PhotoScreen", "Tweet"))) {
                tweet->click();
                look(name + QStringLiteral("-share"));
                answerAlerts();
            }
            back();
        }

        shell.delegate->tabBarController()->setSelectedIndex(2);
        look(QStringLiteral("points"));
        // Five taps on the captions ask the host PIN; a wrong one is refused.
        device.settings.hostPin = HostPin::digest(QStringLiteral("2468"), QByteArray(16, 's'), 1000);
        QLabel* caption = nullptr;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == QCoreApplication::translate("PointsScreen", "Points Collected"))
                caption = label;
        QVERIFY(caption);
        // The clicks go to the label itself through QTest, as the gesture has no button to call.
        for (int tap = 0; tap < 5; ++tap)
            QTest::mouseClick(caption, Qt::LeftButton);
        auto* pin = window->findChild<HostPinPrompt*>();
        QVERIFY(pin);
        look(QStringLiteral("host-pin"));
        saveScreenshot(pin, QStringLiteral("%1-%2-host-pin-prompt").arg(language).arg(height));
        pin->findChild<QLineEdit*>()->setText(QStringLiteral("1111"));
        // The count is taken before the click because older alerts are still in the records; only
        // a larger number shows that this PIN, 1111 against the set 2468, was answered.
        const qsizetype alerts = device.alerts.records().size();
        buttonWithText(pin, QCoreApplication::translate("Alerts", "Okay"))->click();
        // The refusal need not be there when click() returns, so this keeps the event loop running
        // until it comes or the wait runs out.
        QTRY_VERIFY(device.alerts.records().size() > alerts);
        look(QStringLiteral("wrong-pin"));
        answerAlerts();
        // The PIN was refused, so the approval screen is opened directly.
        PageFlip::forward(device.platform, shell.delegate->navigationControllerAt(2),
                          ScreenId::approvalDetails, {});
        look(QStringLiteral("approval"));
        back();

        shell.delegate->tabBarController()->setSelectedIndex(0);
        // The screen identifiers serve as step names too, being the same in both languages.
        for (const QString& page : {ScreenId::instructions, ScreenId::aboutUs,
                                    ScreenId::createYourOwn, ScreenId::upcoming}) {
            PageFlip::forward(device.platform, shell.delegate->navigationControllerAt(0), page, {});
            look(page);
            back();
        }

        shell.delegate->showTimePopUp();
        look(QStringLiteral("times-up"));

        // Goes over every alert recorded in the walk, including those no step looked at. Whole
        // texts catch titles and buttons, pieces catch messages whose arguments have been filled
        // in.
        for (const AlertRecord& alert : device.alerts.records())
            for (const QString& text : QStringList{alert.title, alert.message} + alert.buttons)
                if (english.whole.contains(text) ||
                    std::any_of(english.pieces.begin(), english.pieces.end(),
                                [&](const QString& piece) { return text.contains(piece); }))
                    found << QStringLiteral("English alert: ") + text;
    }
};

// Supplies main() with an application object. The .moc file is included because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(GermanTest)
#include "tst_german.moc"
