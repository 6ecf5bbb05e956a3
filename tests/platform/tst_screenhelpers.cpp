/*
 * Checks the helpers that screens are built from: the HTML page for descriptions, the web view,
 * page flips with their sounds, and the wait prompt. Most flip and sound tests run on a
 * TestDevice, whose sound list records what was played and whose queue stands still until the test
 * advances it. That lets a test look at the state between the start of a flip and its end. The
 * QtSounds tests use the real player and therefore wait on the event loop. Objects removed from
 * the screen are deleted later, so tests flush those deletions before checking that a pointer is
 * gone.
 */
#include <QLabel>
#include <QtTest>

#include "common/GoldenFile.h"
#include "common/TestDevice.h"
#include "platform/PageSound.h"
#include "platform/qt/QtSounds.h"
#include "ui/ActivitySpinner.h"
#include "ui/DescriptionPage.h"
#include "ui/NavigationController.h"
#include "ui/PageFlip.h"
#include "ui/WaitPrompt.h"
#include "ui/WebView.h"

namespace {

// A screen that holds its page sounds the way every screen does: loaded in each appearance.
class SoundScreen : public QWidget {
public:
    // Takes its sounds from the platform it is given, so what it plays is recorded by the device
    // of the test that created it.
    explicit SoundScreen(Platform& platform)
        : flipPlayer(platform.sounds, PageSound::pageflip),
          flipBackPlayer(platform.sounds, PageSound::pageflipback)
    {
        resize(320, 519);
        // Called directly so that both sounds are loaded as soon as the screen exists and a test
        // can play them without showing it.
        viewWillAppear();
    }
    // Loads again on each call because a player is let go once its sound has finished, as the
    // forward flip test shows.
    void viewWillAppear()
    {
        flipPlayer.load();
        flipBackPlayer.load();
    }
    PageSound flipPlayer;
    PageSound flipBackPlayer;
};

// deleteLater() takes effect when its event is handled, and these tests do not return to an event
// loop in between. Sending the pending events with a null receiver carries out the deletions for
// all objects at once.
void deleteDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class ScreenHelpersTest : public QObject {
    Q_OBJECT

private slots:
    void theDescriptionPageIsTheFrameByteForByte()
    {
        // Mixes what a template could damage: markup, an entity, a percent sign, a %@ placeholder
        // and escaped quotes. In the C++ literal a doubled backslash is one character, so the text
        // holds one backslash before the first quote and two before the second.
        const QString description = QStringLiteral(
            "Find the <b>old oak</b> that\\'s 100% hollow &amp; snap it. Don\\\\'t climb %@ it!");
        const QString diff = goldenDiff(QStringLiteral("description_page.html"),
                                        DescriptionPage::forChallenge(description).toUtf8());
        // An empty difference means the page equals the stored file; otherwise the difference
        // itself is printed as the failure message.
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // The list rows use the same frame without the quote replacement.
        QVERIFY(DescriptionPage::html(description).contains(QStringLiteral("that\\'s")));
    }

    void escapedQuotesAreReplaced_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // After C++ unescaping the input is It\'s, with one real backslash before the quote.
        QTest::newRow("one") << "It\\'s"
                             << "It's";
        QTest::newRow("several") << "\\'a\\' \\'b\\'"
                                 << "'a' 'b'";
        QTest::newRow("plain quote stays") << "it's"
                                           << "it's";
        // The backslash is dropped just when a quote follows it, so this text passes through
        // unchanged.
        QTest::newRow("lone backslash stays") << "a\\b"
                                              << "a\\b";
        // The input holds two backslashes and a quote. The second backslash and the quote become a
        // plain quote, and the first stays; the result is not searched again, or that one would go
        // too.
        QTest::newRow("double backslash keeps one") << "a\\\\'b"
                                                    << "a\\'b";
        QTest::newRow("empty") << ""
                               << "";
    }

    void escapedQuotesAreReplaced()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DescriptionPage::replaceEscapedQuotes(text), expected);
    }

    void theWebViewKeepsWhatItWasGiven()
    {
        WebView view;
        view.resize(250, 50);
        // The two checks before the setters pin the defaults, so the later checks show that the
        // setters changed something.
        QCOMPARE(view.isOpaque(), true);
        QCOMPARE(view.scrollEnabled(), true);
        view.setTransparentBackground(true);
        view.setOpaque(false);
        view.setClipsToBounds(true);
        view.setScrollEnabled(false);
        view.setUserInteractionEnabled(false);
        const QString page = DescriptionPage::html(QStringLiteral("<img src='check.png'> Done"));
        view.loadHTMLString(page, WebView::resourceBaseUrl());

        // The view has to hand back the string it was given, not the markup QTextDocument would
        // write for it.
        QCOMPARE(view.loadedHTML(), page);
        QCOMPARE(view.loadedBaseUrl(), QUrl("qrc:/images/"));
        QVERIFY(view.transparentBackground() && !view.isOpaque() && view.clipsToBounds());
        QVERIFY(!view.scrollEnabled() && !view.userInteractionEnabled());
        // The switches must reach the widget itself: scrolling turned off hides the scroll bar,
        // and interaction turned off lets mouse events through to what lies behind.
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(view.toPlainText().contains(QStringLiteral("Done")));
        // "font-size: 14;" has no unit: read as pixels, as a browser does.
        QTextCursor text(view.document());
        // charFormat() describes the character just before the cursor, so the cursor steps over
        // the first one before the font is read.
        text.movePosition(QTextCursor::NextCharacter);
        QCOMPARE(text.charFormat().intProperty(QTextFormat::FontPixelSize), 14);
        QCOMPARE(text.charFormat().fontFamilies().toStringList(), QStringList{"Napoleon-Bold"});
        // Relative image names resolve against the base address: the app's own images.
        const QVariant image =
            view.document()->resource(QTextDocument::ImageResource, QUrl("check.png"));
        QVERIFY(image.isValid());
    }

    void imageSizesInPixelsAreKept()
    {
        WebView view;
        view.loadHTMLString(
            QStringLiteral(
                "1. Tap the <img src='scan_start.png' width='128px' height='28px'> button"),
            WebView::resourceBaseUrl());
        QTextCursor cursor(view.document());
        // Steps through the page one character at a time until the cursor stands behind the image.
        // The atEnd() test ends the loop when there is none, and the validity check below then
        // fails.
        while (!cursor.atEnd() && !cursor.charFormat().isImageFormat())
            cursor.movePosition(QTextCursor::NextCharacter);
        const QTextImageFormat image = cursor.charFormat().toImageFormat();
        QVERIFY(image.isValid());
        // The attributes are written with a px suffix, which must not turn them into zero or into
        // the picture's natural size.
        QCOMPARE(image.width(), 128.0);
        QCOMPARE(image.height(), 28.0);
    }

    void aPageWithoutBaseAddressResolvesNothing()
    {
        WebView view;
        view.loadHTMLString(QStringLiteral("<img src='check.png'>"));
        QVERIFY(view.loadedBaseUrl().isEmpty());
        // Left out: a blank pixel, as a browser leaves out a picture it cannot find.
        const QVariant image =
            view.document()->resource(QTextDocument::ImageResource, QUrl("check.png"));
        QCOMPARE(qvariant_cast<QImage>(image).size(), QSize(1, 1));
    }

    void theLinkDecisionIsAskedBeforeEveryLoad()
    {
        WebView view;
        QList<QPair<QUrl, WebView::NavigationType>> asked;
        // The callback notes each question and refuses tapped links. Its answer decides whether
        // the load goes ahead.
        view.setShouldStartLoad([&](const QUrl& url, WebView::NavigationType type) {
            asked.append({url, type});
            return type != WebView::NavigationType::LinkClicked; // hand tapped links elsewhere
        });
        const QString page = QStringLiteral("<a href='mailto:hello@larkway.example'>mail</a>");
        view.loadHTMLString(page);
        // Loading a page from code asks as well, with the type Other, so a callback that refused
        // everything would also block the page itself.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].second, WebView::NavigationType::Other);

        // Calls the view's link handler directly in place of a mouse click, so the test does not
        // depend on where the link is laid out.
        view.linkClicked(QUrl(QStringLiteral("mailto:hello@larkway.example")));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].first, QUrl("mailto:hello@larkway.example"));
        QCOMPARE(asked[1].second, WebView::NavigationType::LinkClicked);
        QCOMPARE(view.loadedHTML(), page); // the page stays
    }

    void aPageFlipForwardPushesAfterTheCurlAndPlaysTheFlip()
    {
        TestDevice device;
        QPointer<SoundScreen> detail;
        // The factory keeps a pointer to the screen it makes, so the test can check that the flip
        // returns that very object.
        device.storyboard.registerScreen(QStringLiteral("Detail"), [&](Platform& platform) {
            detail = new SoundScreen(platform);
            return detail.data();
        });
        SoundScreen* home = new SoundScreen(device.platform);
        NavigationController stack(home);
        stack.resize(320, 519);
        stack.show();

        // The sound callback belongs to the screen being left, because its player is loaded when
        // the flip starts.
        QWidget* opened = PageFlip::forward(device.platform, &stack, QStringLiteral("Detail"),
                                            [&] { home->flipPlayer.play(); });
        QVERIFY(opened && opened == detail);
        // The sound starts with the curl; the push waits for the curl to end.
        QCOMPARE(device.sounds.played, QStringList{"pageflip.mp3"});
        // Still one controller: the new screen exists and has its size, but it is not yet on the
        // stack.
        QCOMPARE(stack.viewControllers().size(), 1);
        QCOMPARE(opened->geometry(), QRect(0, 0, 320, 519));
        // A second flip while one is running is turned down with a null result; otherwise a quick
        // double tap would open the screen twice.
        QVERIFY(!PageFlip::forward(device.platform, &stack, QStringLiteral("Detail"), {}));

        // Runs the work that is due on the test queue, which includes the end of the curl, without
        // real time passing.
        device.queue.advance(0);
        QCOMPARE(stack.viewControllers(), (QList<QWidget*>{home, opened}));
        QCOMPARE(stack.currentWidget(), opened);
        QVERIFY(!stack.isTransitioning());

        // The sound plays at most once per appearance.
        device.sounds.finishAll();
        // The end of the sound lets go of the player, so the play() that follows has nothing to
        // start and the count stays at 1.
        QVERIFY(!home->flipPlayer.loaded());
        home->flipPlayer.play();
        QCOMPARE(device.sounds.played.size(), 1);
    }

    void aPageFlipBackPlaysFirstAndPopsAfterTheCurl()
    {
        TestDevice device;
        auto* home = new SoundScreen(device.platform);
        NavigationController stack(home);
        QPointer<SoundScreen> detail = new SoundScreen(device.platform);
        stack.pushViewController(detail);

        QStringList order;
        QVERIFY(PageFlip::back(device.platform, detail, [&] {
            order << "sound";
            detail->flipBackPlayer.play();
        }));
        QCOMPARE(device.sounds.played, QStringList{"pageflipback.mp3"});
        // Between the call and the queue's next step the sound has already played, while the old
        // screen is still on top.
        QCOMPARE(stack.topViewController(), detail.data());

        device.queue.advance(0);
        QCOMPARE(stack.viewControllers(), QList<QWidget*>{home});
        QCOMPARE(stack.currentWidget(), home);
        // Popping schedules the screen's deletion, so the QPointer becomes null after the deferred
        // deletions are flushed, not at the pop itself.
        deleteDeferred();
        QVERIFY(!detail);

        // The root has nothing below it: only the sound.
        QVERIFY(!PageFlip::back(device.platform, home, [&] { home->flipBackPlayer.play(); }));
        device.queue.advance(0);
        QCOMPARE(stack.viewControllers().size(), 1);
        // Two sounds in total: the one from the detail screen and the one from the root, which is
        // played although there is nothing to pop.
        QCOMPARE(device.sounds.played.size(), 2);
    }

    void anUnknownScreenOpensNothing()
    {
        TestDevice device;
        NavigationController stack(new QWidget);
        int sounds = 0;
        QVERIFY(!PageFlip::forward(device.platform, &stack, QStringLiteral("Nowhere"),
                                   [&] { ++sounds; }));
        // Runs the queue before checking, so that a push that was merely postponed would be
        // noticed as well.
        device.queue.advance(0);
        QCOMPARE(sounds, 0);
        QCOMPARE(stack.viewControllers().size(), 1);
    }

    void aMissingSoundGivesNoPlayer()
    {
        TestDevice device;
        // With a name that has no resource, load() leaves the sound without a player, and play()
        // has to put up with that and do nothing.
        PageSound missing(device.platform.sounds, QStringLiteral("nosuchsound"));
        missing.load();
        QVERIFY(!missing.loaded());
        missing.play();
        QVERIFY(device.sounds.played.isEmpty());

        // A platform may have no sound service at all; loading from a null one must leave the
        // sound unloaded without a crash.
        PageSound silent(nullptr, PageSound::pageflip);
        silent.load();
        QVERIFY(!silent.loaded());

        QtSounds qt;
        QVERIFY(!qt.fromResource(QStringLiteral("nosuchsound"), QStringLiteral("mp3")));
    }

    void aQtPlayerAlwaysReportsTheEnd()
    {
        QtSounds sounds;
        std::unique_ptr<SoundPlayer> player =
            sounds.fromResource(PageSound::pageflip, PageSound::type);
        QVERIFY(player);
        bool finished = false;
        // Set before play() so that the end cannot be missed. The callback destroys the player
        // that is calling it, so a player must not touch its own members after calling finished.
        player->finished = [&] {
            finished = true;
            player.reset(); // as a screen does: let go of it from inside the callback
        };
        player->play();
        // Keeps the event loop running until the flag is set, for at most ten seconds; a plain
        // check would come before playback had ended.
        QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
        QVERIFY(!player);
    }

    void quickAppearancesShareOnePipeline()
    {
        // Screens make and drop a player at every appearance, often before it is done; the
        // pipeline behind it must outlive them all.
        QtSounds sounds;
        int ends = 0;
        for (int i = 0; i < 20; ++i) {
            {
                // The inner block ends straight after play(), so the player is destroyed while its
                // sound may still be running.
                std::unique_ptr<SoundPlayer> dropped =
                    sounds.fromResource(PageSound::pageflip, PageSound::type);
                dropped->finished = [&] { ++ends; };
                dropped->play();
            }
            // Gives events left over from the dropped player a chance to arrive while it is
            // already gone.
            QCoreApplication::processEvents();
        }
        QCOMPARE(sounds.pipelineCount(), 1);

        std::unique_ptr<SoundPlayer> first =
            sounds.fromResource(PageSound::pageflip, PageSound::type);
        std::unique_ptr<SoundPlayer> second =
            sounds.fromResource(PageSound::pageflip, PageSound::type);
        int firstEnds = 0;
        int secondEnds = 0;
        // The first player keeps living after its end, whereas the second is released inside its
        // callback, so both ways of finishing are covered in one run.
        first->finished = [&] { ++firstEnds; };
        second->finished = [&] {
            ++secondEnds;
            second.reset();
        };
        first->play();
        second->play(); // cuts the first short; both still hear their end, once
        QTRY_VERIFY_WITH_TIMEOUT(!second, 10000);
        QTRY_COMPARE(firstEnds, 1);
        // A pause after the expected end, so that a second report for the same player would be
        // counted before the checks below.
        QTest::qWait(50);
        QCOMPARE(firstEnds, 1);
        QCOMPARE(secondEnds, 1);
        QCOMPARE(ends, 0); // dropped players never call back
        QCOMPARE(sounds.pipelineCount(), 1);
    }

    void theWaitPromptSitsInTheMiddle()
    {
        QWidget view;
        view.resize(320, 400);
        view.show();
        QPointer<WaitPrompt> prompt = WaitPrompt::showOver(&view);
        QVERIFY(prompt);
        QCOMPARE(prompt->parentWidget(), &view);
        // The prompt is 150 on a side and centred: (320 - 150) / 2 = 85 and (400 - 150) / 2 = 125.
        QCOMPARE(prompt->geometry(), QRect(85, 125, 150, 150));
        QVERIFY(prompt->isVisible());
        QCOMPARE(prompt->backgroundColor(), QColor(0, 0, 0, 128));
        QCOMPARE(WaitPrompt::cornerRadius, 5);
        // The label is centred across the prompt, with 20 + 110 + 20 = 150, and ends at y = 60,
        // above the spinner that starts at 75.
        QCOMPARE(prompt->label()->geometry(), QRect(20, 40, 110, 20));
        QCOMPARE(prompt->label()->text(), QStringLiteral("Please Wait..."));
        // The whole text fits its label, in bold.
        const QFontMetrics metrics(prompt->label()->font());
        QVERIFY2(metrics.horizontalAdvance(prompt->label()->text()) <= 110,
                 qPrintable(QString::number(metrics.horizontalAdvance(prompt->label()->text()))));
        QVERIFY(metrics.height() <= 20);
        QVERIFY(prompt->label()->font().bold());
        QCOMPARE(prompt->spinner()->geometry(), QRect(50, 75, 50, 50));
        QCOMPARE(prompt->spinner()->color(), QColor(Qt::white));
        QVERIFY(prompt->spinner()->isAnimating());

        // Fetched before remove() so that the spinner can be checked afterwards; it still exists
        // then, because the prompt's deletion is deferred.
        ActivitySpinner* spinner = prompt->spinner();
        prompt->remove();
        QVERIFY(!spinner->isAnimating());
        // The prompt leaves its parent at once, although the object itself goes away with the
        // deferred deletions below.
        QVERIFY(!view.findChildren<WaitPrompt*>().contains(prompt.data()));
        deleteDeferred();
        QVERIFY(!prompt);
    }
};

// Widgets are created and shown here, so the tests need the full application object that
// QTEST_MAIN sets up for a widgets program.
QTEST_MAIN(ScreenHelpersTest)
#include "tst_screenhelpers.moc"
