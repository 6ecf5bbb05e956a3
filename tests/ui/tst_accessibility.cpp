/*
 * Builds single widgets, page texts and list rows in the test's own process and checks the names,
 * descriptions, states and events they offer to a screen reader. initTestCase() installs record()
 * as the update handler, so the events that widgets send land in the shared list `seen`; init()
 * empties it before each test, and the tab and alert tests search it afterwards. unnamed() walks a
 * tree of interfaces and returns the controls that lack a name, so an empty list is a pass.
 */
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QtGui/private/qguiapplication_p.h>
#include <QtTest>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "app/TimePopUp.h"
#include "challenges/ChallengeRow.h"
#include "challenges/ChallengeTable.h"
#include "platform/Alerts.h"
#include "scoring/HostPinPrompt.h"
#include "ui/AccessibleWidgets.h"
#include "ui/DescriptionPage.h"
#include "ui/DesktopShare.h"
#include "ui/PageText.h"
#include "ui/QtAlertPresenter.h"
#include "ui/TabBarController.h"
#include "ui/WebView.h"

namespace {

// The events the widgets send, as an assistive technology would get them.
struct SeenEvent {
    // The pointers are borrowed from the event and may dangle once the widget is gone, so tests
    // compare them with live objects and do not follow them.
    QAccessible::Event type;
    QObject* object;
    QAccessibleInterface* target;
};
// Global because QAccessible takes a plain function as its handler, which cannot carry a pointer
// to the test object.
QList<SeenEvent> seen;

void record(QAccessibleEvent* event)
{
    // Copies out what the tests need, since the event belongs to the sender and may not outlive
    // this call.
    seen.append({event->type(), event->object(), event->accessibleInterface()});
}

// Every interface under `root` whose role asks for a name and has none, by object name.
QStringList unnamed(QAccessibleInterface* root, int depth = 0)
{
    // Roles that a user operates or has to have read out. Containers and plain text are not
    // listed, so they may go without a name, but the walk still looks at their children.
    static const QList<QAccessible::Role> needName = {
        QAccessible::Button,       QAccessible::CheckBox,    QAccessible::RadioButton,
        QAccessible::EditableText, QAccessible::Graphic,     QAccessible::PageTab,
        QAccessible::ListItem,     QAccessible::AlertMessage};
    QStringList found;
    // Hidden parts are skipped with everything below them, as a user cannot reach them. The depth
    // limit of 30 ends the walk even if an interface should list one of its ancestors as a child.
    if (!root || depth > 30 || root->state().invisible)
        return found;
    // A name of nothing but spaces counts as missing. The entry reads "objectName ClassName" to
    // make the control easy to find; an interface without a QObject behind it, as parts of a
    // widget may have, is given as "?".
    if (needName.contains(root->role()) && root->text(QAccessible::Name).trimmed().isEmpty())
        found << (root->object() ? root->object()->objectName() + QLatin1Char(' ') +
                                       QLatin1String(root->object()->metaObject()->className())
                                 : QStringLiteral("?"));
    for (int i = 0; i < root->childCount(); ++i)
        found += unnamed(root->child(i), depth + 1);
    return found;
}

} // namespace

// What the AT-SPI walk of the real app cannot cheaply reach: the page text itself, the
// interfaces' states and events, and the screens that need a PIN, a share or the hunt's end.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes before any widget is asked for its interface, because QAccessible caches the
        // interface it first makes for an object and would go on using it.
        AccessibleWidgets::install();
        QAccessible::installUpdateHandler(record);
        // Events are sent only while a bridge listens; offscreen has none of its own.
        QPlatformAccessibility* bridge =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(bridge);
        bridge->setActive(true);
    }

    void init() { seen.clear(); }

    void pageTextIsWhatThePageShows_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("inline markup") << "Who's <i>the</i> <b>oldest</b> oak?"
                                       << "Who's the oldest oak?";
        // Paragraphs and list items each get a line of their own, with no blank lines between them
        // and no line break at the end.
        QTest::newRow("blocks on lines") << "<p>One</p><p>Two</p><ul><li>a</li><li>b</li></ul>"
                                         << "One\nTwo\na\nb";
        QTest::newRow("break") << "Tree<br>Count"
                               << "Tree\nCount";
        QTest::newRow("entities") << "Fish &amp; chips &lt;3"
                                  << "Fish & chips <3";
        QTest::newRow("script and style are no text")
            << "a<script>alert(1)</script>b<style>p{}</style>c"
            << "abc";
        // The source holds two spaces in one place and a line break with a space in another; each
        // run has to shrink to one space, as on the shown page. The frame around the text must add
        // no words of its own.
        QTest::newRow("in the page frame")
            << DescriptionPage::html(QStringLiteral("Find  the\n <b>bell</b>")) << "Find the bell";
        QTest::newRow("pictures are no text") << "<img src='logo.png'>Logo"
                                              << "Logo";
        QTest::newRow("a long word keeps no break marks")
            << QString(100, QLatin1Char('x')) << QString(100, QLatin1Char('x'));
        QTest::newRow("unclosed markup") << "<b>bold <i>and"
                                         << "bold and";
        QTest::newRow("empty") << ""
                               << "";
    }

    void pageTextIsWhatThePageShows()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(PageText::plainText(html), text);
    }

    // A page view's description is its page as text, the question of a challenge with it.
    void pageViewsDescribeTheirPage()
    {
        WebView view;
        // After C++ unescaping the text contains Who\'s with a real backslash, and the description
        // expected below has none. The picture between the line break and "Knock" leaves no trace
        // either.
        view.loadHTMLString(DescriptionPage::forChallenge(
            QStringLiteral("Who\\'s <i>there</i>?<br><img src='bell.png'>Knock <b>twice</b>")));
        QCOMPARE(view.accessibleDescription(), QStringLiteral("Who's there?\nKnock twice"));
        // A second load has to replace the description, not add to it. This time it is read
        // through the accessible interface, the way a screen reader gets it.
        view.loadHTMLString(DescriptionPage::html(QStringLiteral("<p>Next</p>")));
        QCOMPARE(QAccessible::queryAccessibleInterface(&view)->text(QAccessible::Description),
                 QStringLiteral("Next"));
    }

    void listRowsSayTitleCategoryAndState_data()
    {
        // The fifth field decides the state: "null" reads as not done, while "17" for a photo and
        // "Yes" for a check-in read as done. Markup in a title is dropped, so "Tree <b>Count</b>"
        // becomes "Tree Count".
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("state");
        // title, id, description, category, answer, points, code id
        QTest::newRow("trivia to answer")
            << QStringList{"Tree <b>Count</b>", "4", "How many?", "trivia", "null", "5", "1"}
            << "Tree Count"
            << "Trivia, Not done";
        QTest::newRow("photo answered")
            << QStringList{"Fountain Selfie", "17", "Smile", "photo", "17", "10", "2"}
            << "Fountain Selfie"
            << "Photo, Done";
        QTest::newRow("check-in answered")
            << QStringList{"Bandstand", "9", "Go", "chkin", "Yes", "10", "3", "1", "2"}
            << "Bandstand"
            << "Check-in, Done";
        // A rule has nothing to complete, so its state is the category alone. Its name comes from
        // the description instead of the title, because that is where the rule itself stands.
        QTest::newRow("rule: its description, never done")
            << QStringList{"Rules", "2", "Walk, <i>never</i> run.", "rule", "N/A", "0", "4"}
            << "Walk, never run."
            << "Rule";
        QTest::newRow("placeholder")
            << placeholderRow(QStringLiteral("No results found")) << "No results found"
            << "";
    }

    void listRowsSayTitleCategoryAndState()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, name);
        QFETCH(QString, state);
        ChallengeTableModel model;
        model.reload({row}, {40});
        // The roles are read straight from the model, without a view, since these are what Qt's
        // item views pass on to assistive technology.
        const QModelIndex index = model.index(0);
        QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), name);
        QCOMPARE(index.data(Qt::AccessibleDescriptionRole).toString(), state);
    }

    void tabsAreATabListThatSwitches()
    {
        TabBarController tabs;
        for (const char* title : {"Scan", "Challenges", "Points"})
            tabs.addTab(new QWidget, QString::fromLatin1(title));
        tabs.resize(320, 480);
        tabs.show();
        // The positions checked below mean something only once the window is on screen and laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));

        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs.tabBar());
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::PageTabList);
        QCOMPARE(bar->childCount(), 3);
        QStringList names;
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface* tab = bar->child(i);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            // Parent, index, rectangle and hit test must agree with one another, as a screen
            // reader may arrive at a tab from any of them. rect() and childAt() both use screen
            // coordinates, so the centre can be passed on unchanged.
            QCOMPARE(tab->parent(), bar);
            QCOMPARE(bar->indexOfChild(tab), i);
            QCOMPARE(tab->state().selected, i == 0);
            QVERIFY(bar->rect().contains(tab->rect()));
            QCOMPARE(bar->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
            names << tab->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{"Scan", "Challenges", "Points"}));
        QVERIFY(!bar->text(QAccessible::Name).isEmpty());

        // A screen reader's activate key on a tab switches to it, and it says so.
        QAccessibleActionInterface* press = bar->child(2)->actionInterface();
        QVERIFY(press);
        QCOMPARE(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // Showing the window may already have sent state changes. Clearing the list makes sure
        // that the one found below comes from the press.
        seen.clear();
        press->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(tabs.selectedIndex(), 2);
        QVERIFY(bar->child(2)->state().selected);
        QVERIFY(!bar->child(0)->state().selected);
        // Compares interface pointers, so the bar has to hand out the same interface for a tab
        // each time child() is called, not a new one.
        const bool told = std::any_of(seen.begin(), seen.end(), [&](const SeenEvent& event) {
            return event.type == QAccessible::StateChanged && event.target == bar->child(2);
        });
        QVERIFY(told);
    }

    void alertsReadAsOneAndAreAnnounced_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("title and message") << "Uh Oh!"
                                           << "Your answer could not be saved."
                                           << "Uh Oh!"
                                           << "Your answer could not be saved.";
        // Without a title the message moves up to be the name, and the description stays empty so
        // that the same words are not read twice.
        QTest::newRow("message alone: it is the name") << ""
                                                       << "Time's Up!"
                                                       << "Time's Up!"
                                                       << "";
    }

    void alertsReadAsOneAndAreAnnounced()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QWidget window;
        window.resize(320, 480);
        Alerts alerts;
        installQtAlertPresenter(alerts, &window);
        window.show();
        alerts.show(title, message);
        // The presenter puts the alert inside the window it was given, so it is found as a child
        // of that window after show().
        auto* view = window.findChild<AlertView*>();
        QVERIFY(view);
        QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(view);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), name);
        QCOMPARE(alert->text(QAccessible::Description), description);
        // A matching role is not enough: without the Alert event a screen reader would not speak
        // up by itself when the box appears.
        const bool announced = std::any_of(seen.begin(), seen.end(), [&](const SeenEvent& event) {
            return event.type == QAccessible::Alert && event.object == view;
        });
        QVERIFY(announced);
        QCOMPARE(unnamed(alert), QStringList());
    }

    // The boxes the walk does not open: the time's-up popup, the host PIN, the share sheet.
    void boxesNameEveryControl()
    {
        QWidget window;
        window.resize(320, 480);
        window.show();
        // The window is the parent and deletes the popup with itself, so the test does not free
        // it. The same goes for the share sheet below.
        auto* popUp = new TimePopUp(&window);
        popUp->show();
        QAccessibleInterface* timesUp = QAccessible::queryAccessibleInterface(popUp);
        QCOMPARE(timesUp->role(), QAccessible::AlertMessage);
        QCOMPARE(timesUp->text(QAccessible::Name), QStringLiteral("Time's Up!"));
        QCOMPARE(unnamed(timesUp), QStringList());
        HostPinPrompt* prompt = HostPinPrompt::ask(&window, [](const QString&) {});
        QVERIFY(prompt);
        QCOMPARE(unnamed(QAccessible::queryAccessibleInterface(prompt)), QStringList());
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        auto* sheet = new ComposeSheet(&window, QStringLiteral("Twitter"),
                                       QStringLiteral("We found it!"), picture);
        sheet->show();
        QCOMPARE(unnamed(QAccessible::queryAccessibleInterface(sheet)), QStringList());
        prompt->reject();
    }

    // A picture that only decorates says nothing; one with meaning keeps its name.
    void decorationsAreFillers()
    {
        QWidget window;
        auto* frame = new QLabel(&window);
        frame->setPixmap(QPixmap(10, 10));
        AccessibleWidgets::markDecorative(frame);
        auto* logo = new QLabel(&window);
        logo->setPixmap(QPixmap(10, 10));
        logo->setAccessibleName(QStringLiteral("Larkway logo"));
        // Client is not among the roles unnamed() asks a name for, while Graphic is. Marking a
        // picture as decorative is therefore what lets it go without a name.
        QCOMPARE(QAccessible::queryAccessibleInterface(frame)->role(), QAccessible::Client);
        QCOMPARE(QAccessible::queryAccessibleInterface(logo)->role(), QAccessible::Graphic);
        QCOMPARE(unnamed(QAccessible::queryAccessibleInterface(&window)), QStringList());
    }
};

// Unlike the server test, this one needs a full QApplication, because it creates widgets.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
