/*
 * Shows the information screens on a test device and checks the HTML they load, where their links
 * lead and how they flip back. Rules saved in the quest store become the text of the instructions
 * page, and the other pages are compared with fixed golden files. Each test builds its own Pages
 * fixture, so saved rules and recorded links do not carry over from one test to the next.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "app/LWAppDelegate.h"
#include "app/ScreenIdentifiers.h"
#include "common/GoldenFile.h"
#include "common/ScreenDrivers.h"
#include "common/Screenshots.h"
#include "common/TestDevice.h"
#include "hunt/Hunt.h"
#include "scoring/AboutUsScreen.h"
#include "scoring/CreateYourOwnScreen.h"
#include "scoring/InstructionsScreen.h"
#include "scoring/UpcomingEventsScreen.h"
#include "screens/AppScreens.h"
#include "store/QuestStore.h"
#include "ui/AppFonts.h"
#include "ui/NavigationController.h"
#include "ui/PageFlip.h"
#include "ui/WebView.h"

namespace {

struct Pages {
    Pages()
    {
        // Records links instead of opening them. The lambda holds this, so a Pages object must
        // stay where it was built: a copy would still write to the first one's list.
        device.platform.openURL = [this](const QUrl& url) { opened << url; };
        store.checkDB();
    }

    void addRules(const QString& text)
    {
        // Counting up first gives the rows inst|1, inst|2 and so on. The count is not reset when
        // the table is dropped, so codes stay distinct within one fixture.
        ++codes;
        store.saveChallengeData(QStringLiteral("inst|%1").arg(codes), QStringLiteral("inst"), 0,
                                QStringLiteral("Rules"), text, codes, QStringLiteral("1"));
    }

    // The page as the screen loaded it at its appearance.
    template <typename Screen> QString shownPage(const QString& view)
    {
        // Each call builds a new screen and destroys it on return, so the page reflects the store
        // as it is at that moment.
        std::unique_ptr<Screen> shown;
        // InstructionsScreen takes the hunt as well, AboutUsScreen only the platform. The branch
        // that does not fit is discarded at compile time; a plain if would fail to build.
        if constexpr (std::is_constructible_v<Screen, Platform&, Hunt&>)
            shown = std::make_unique<Screen>(device.platform, hunt);
        else
            shown = std::make_unique<Screen>(device.platform);
        Screen& screen = *shown;
        screen.resize(320, 519);
        screen.show();
        return drive(&screen).template find<WebView>(view)->loadedHTML();
    }

    // Declared first because hunt and store are built from it: members are initialised in this
    // order and destroyed in reverse.
    TestDevice device;
    Hunt hunt{device.platform};
    QuestStore store{device.alerts, device.documents};
    QList<QUrl> opened;
    int codes = 0;
};

// A macro rather than a function, because QVERIFY2 returns from the function it stands in: this
// way a mismatch ends the test itself and is reported at the caller's line. An empty diff means
// the text equals the golden file.
#define QCOMPARE_GOLDEN(fixture, text)                                                             \
    do {                                                                                           \
        const QString diff = goldenDiff(QStringLiteral(fixture), (text).toUtf8());                 \
        QVERIFY2(diff.isEmpty(), qPrintable(diff));                                                \
    } while (false)

} // namespace

class InformationPagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFonts::registerFonts(); }

    void theInstructionsShowTheFirstRulesRow()
    {
        Pages pages;
        const auto instructions = [&pages] {
            return pages.shownPage<InstructionsScreen>(QStringLiteral("instructionsWebView"));
        };
        // With no rules saved, the screen shows its default page.
        QCOMPARE_GOLDEN("instructions_page.html", instructions());

        // The word null as text counts as no rules, so the default page is expected again.
        pages.addRules(QStringLiteral("null"));
        QCOMPARE_GOLDEN("instructions_page.html", instructions());

        // Clears the null row, which would otherwise still be the first one and hide the rules
        // added next.
        pages.store.dropQuestTable();
        pages.store.createQuestTable();
        // The tags and the apostrophe make the golden file also pin down how such text comes
        // through the store into the page.
        pages.addRules(QStringLiteral("Stay on the <b>paths</b>. Back by 5 o'clock!"));
        pages.addRules(QStringLiteral("Second rules, never shown"));
        QCOMPARE_GOLDEN("instructions_page_rules.html", instructions());

        // With the table gone there is nothing to read, and the screen must fall back to the
        // default page.
        pages.store.dropQuestTable();
        QCOMPARE_GOLDEN("instructions_page.html", instructions());
    }

    void theAboutAndCreateYourOwnPages()
    {
        Pages pages;
        QCOMPARE_GOLDEN("about_page.html",
                        pages.shownPage<AboutUsScreen>(QStringLiteral("aboutWebView")));
        QCOMPARE_GOLDEN("create_your_own_page.html",
                        pages.shownPage<CreateYourOwnScreen>(QStringLiteral("createWebView")));
    }

    void pagesLoadAgainstTheAppsImagesWithTheirLook()
    {
        Pages pages;
        // Built here rather than through shownPage(), which destroys its screen before the view
        // could be inspected.
        InstructionsScreen screen(pages.device.platform, pages.hunt);
        screen.resize(320, 519);
        screen.show();
        WebView* view = drive(&screen).find<WebView>("instructionsWebView");
        QCOMPARE(view->loadedBaseUrl(), WebView::resourceBaseUrl());
        QVERIFY(view->transparentBackground() && !view->isOpaque() && view->clipsToBounds());
        QCOMPARE(screen.pageTitle(), QStringLiteral("INSTRUCTIONS"));
        // The header label is drawn as a full-width band, its image behind it.
        QVERIFY(view->toHtml().contains(QStringLiteral("header_bg.png")));
        // QTextDocument::resource() gives a null variant for an image it cannot find, so this
        // proves that the bare file name resolves.
        QVERIFY(
            !view->document()
                 ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("scan_start.png")))
                 .isNull());
        // Lets the event loop handle pending layout and painting before the picture is taken.
        QTest::qWait(20);
        saveScreenshot(&screen, QStringLiteral("instructions-568"));
    }

    void tappedLinksOnTheAboutAndCreatePagesLeaveTheApp()
    {
        Pages pages;
        AboutUsScreen about(pages.device.platform);
        about.show();
        // Kept from before the tap, to show that the link did not replace the page in the view.
        const QString page = drive(&about).find<WebView>("aboutWebView")->loadedHTML();
        drive(&about)
            .find<WebView>("aboutWebView")
            ->linkClicked(QUrl(QStringLiteral("mailto:support@larkway.example")));
        QCOMPARE(pages.opened, QList<QUrl>{QUrl("mailto:support@larkway.example")});
        QCOMPARE(drive(&about).find<WebView>("aboutWebView")->loadedHTML(), page);

        CreateYourOwnScreen create(pages.device.platform);
        create.show();
        drive(&create)
            .find<WebView>("createWebView")
            ->linkClicked(QUrl(QStringLiteral("https://larkway.example/")));
        QCOMPARE(pages.opened.last(), QUrl("https://larkway.example/"));
        // Both screens report to the same list, so a total of two means that each tap opened
        // exactly one link.
        QCOMPARE(pages.opened.size(), 2);
    }

    void linksInTheRulesNeverOpenTheDevicesFiles()
    {
        Pages pages;
        // The file really exists, so a refusal cannot be put down to a missing target.
        const QString secret = pages.device.root.filePath(QStringLiteral("secret.html"));
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("<p>private</p>") > 0);
        file.close();
        // Saved before the screen is shown, since the page is loaded when the screen appears.
        pages.addRules(
            QStringLiteral("<a href='%1'>notes</a> <a href='https://map.example/'>map</a>")
                .arg(QUrl::fromLocalFile(secret).toString()));
        InstructionsScreen screen(pages.device.platform, pages.hunt);
        screen.show();
        const QString page = drive(&screen).find<WebView>("instructionsWebView")->loadedHTML();

        drive(&screen)
            .find<WebView>("instructionsWebView")
            ->linkClicked(QUrl::fromLocalFile(secret));
        // A file link must do nothing at all: the view keeps its page, and the URL is not handed
        // to the platform either.
        QCOMPARE(drive(&screen).find<WebView>("instructionsWebView")->loadedHTML(), page);
        QVERIFY(pages.opened.isEmpty());
        // A web page this view cannot show goes to the browser.
        drive(&screen)
            .find<WebView>("instructionsWebView")
            ->linkClicked(QUrl(QStringLiteral("https://map.example/")));
        // Comparing the whole list also shows that the file link was not passed on late.
        QCOMPARE(pages.opened, QList<QUrl>{QUrl("https://map.example/")});
        QCOMPARE(drive(&screen).find<WebView>("instructionsWebView")->loadedHTML(), page);
    }

    void everyPageFlipsBack_data()
    {
        QTest::addColumn<QString>("identifier");
        for (const QString& identifier : {ScreenId::instructions, ScreenId::aboutUs,
                                          ScreenId::createYourOwn, ScreenId::upcoming})
            QTest::newRow(qPrintable(identifier)) << identifier;
    }

    void everyPageFlipsBack()
    {
        QFETCH(QString, identifier);
        Pages pages;
        Hunt hunt(pages.device.platform);
        // The screens are registered before the app launches and before the flip below asks for
        // one by its identifier.
        registerAppScreens(pages.device.storyboard, hunt);
        LWAppDelegate delegate(pages.device.platform);
        delegate.applicationDidFinishLaunchingWithOptions();
        NavigationController* stack = delegate.navigationControllerAt(0);
        // The cast gives null unless the identifier leads to an InformationPage, which the check
        // below turns into a failure.
        auto* page = qobject_cast<InformationPage*>(
            PageFlip::forward(pages.device.platform, stack, identifier, {}));
        QVERIFY(page);
        // Advancing by zero runs the work already due on the test queue, so the stack is checked
        // without any real waiting.
        pages.device.queue.advance(0);
        QCOMPARE(stack->topViewController(), page);
        // The return sound must exist while the page is still open; that it was played is checked
        // after the back tap.
        QVERIFY(pages.device.sounds.created.contains(QStringLiteral("pageflipback.mp3")));

        drive(page).tapBack();
        pages.device.queue.advance(0);
        // Only the root controller is left, so page has been popped and is not used from here on.
        QCOMPARE(stack->viewControllers().size(), 1);
        QCOMPARE(pages.device.sounds.played.last(), QStringLiteral("pageflipback.mp3"));
    }
};

QTEST_MAIN(InformationPagesTest)
#include "tst_informationpages.moc"
