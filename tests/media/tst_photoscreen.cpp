#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTcpServer>
#include <QtTest>

#include "app/PreferenceKeys.h"
#include "challenges/PhotoScreen.h"
#include "common/ChallengeShell.h"
#include "common/FileSizeLimit.h"
#include "common/QuestRows.h"
#include "common/QuestServerProcess.h"
#include "common/ScreenDrivers.h"
#include "common/Screenshots.h"
#include "hunt/PhotoJob.h"
#include "media/PhotoComposite.h"
#include "media/PhotoPicker.h"
#include "media/PhotoUpload.h"
#include "platform/PictureFiles.h"
#include "ui/WaitPrompt.h"

namespace {

// A photo with something in every corner, so a watermark or a wrong crop shows.
QImage photo(QSize size, QColor color = QColor(40, 120, 200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    image.setPixelColor(0, 0, Qt::yellow);
    image.setPixelColor(size.width() - 1, size.height() - 1, Qt::yellow);
    return image;
}

QImage asRgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// The app with one photo challenge in the list, the hunt running for "Blue & Gold".
struct PhotoHunt {
    explicit PhotoHunt(const QString& category = QStringLiteral("photo"), int height = 568,
                       PhotoJob::Composer composer = {})
        : shell(height, std::move(composer))
    {
        id = shell.addChallenge(category, "Fountain Selfie", "Everyone in the fountain\\'s spray");
        chlgId = QString::number(id);
        shell.device.preferences.setString(Key::timerExpired, HuntState::running);
        shell.device.preferences.setString(Key::questName, "demo");
        shell.device.preferences.setString(Key::teamName, "Blue & Gold");
        // Offline unless a test serves the quest server.
        shell.device.settings.reachabilityHost = QUrl("http://127.0.0.1:1/");
        shell.device.settings.questServerBase = QUrl("http://127.0.0.1:1/");
    }

    void serve(QuestServerProcess& server)
    {
        QVERIFY2(server.start(), qPrintable(server.error()));
        shell.device.settings.questServerBase = server.baseUrl();
        shell.device.settings.reachabilityHost = server.baseUrl();
    }

    PhotoScreen* open()
    {
        shell.showList();
        shell.tapRow(0);
        return shell.topAs<PhotoScreen>();
    }

    // Answers with a picture file through the picker, as a player without a camera does.
    void pick(PhotoScreen* screen, const QImage& picture)
    {
        const QString path = shell.device.root.filePath(QStringLiteral("pick%1.png").arg(++picks));
        QVERIFY(picture.save(path));
        screen->takePicture();
        QVERIFY(screen->picker() && screen->picker()->isPresented());
        QVERIFY(!screen->picker()->hasCamera());
        screen->picker()->openImageFile(path);
        // Read on a worker: the picker goes once the picture is in.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->picker()->isPresented(), 20000);
    }

    // The delayed work: composition, then the upload step; the album's report after them.
    void settle(PhotoScreen* screen)
    {
        shell.device.queue.advance(PhotoScreen::delay);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isComposing(), 20000);
        QTest::qWait(0);
    }

    QString imagePath() const { return shell.device.documentsPath() + "/" + chlgId + ".png"; }
    QString answer() { return questRows(shell.store.databasePath()).at(int(id) - 1).at(5); }
    bool photoShown(PhotoScreen* screen) const
    {
        return drive(screen).isVisible("imgPhoto") && drive(screen).isVisible("imgBorder") &&
               drive(screen).isVisible("btnReTakePhoto") && drive(screen).isVisible("btnTwitter") &&
               drive(screen).isVisible("btnFacebook") && !drive(screen).isVisible("btnTakePhoto");
    }

    ChallengeShell shell;
    qint64 id = -1;
    QString chlgId;
    int picks = 0;
};

// Holds every composition open until released; the real composition then runs.
struct HeldComposition {
    // The composer to make the hunt's photos with.
    PhotoJob::Composer composer()
    {
        return [this](const QImage& photo, const std::optional<QImage>& logo) {
            entered.release();
            held.acquire();
            return PhotoJob::compose(photo, logo);
        };
    }
    ~HeldComposition()
    {
        held.release(100);
        QThreadPool::globalInstance()->waitForDone();
    }
    QSemaphore entered;
    QSemaphore held;
};

} // namespace

class PhotoScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Offline: the photo is watermarked, saved to the album, stored and recorded, and never
    // uploaded, not even once the quest server is back.
    void aPhotoTakenOfflineIsStoredAndAnsweredButNeverUploaded()
    {
        PhotoHunt hunt("actpic");
        PhotoScreen* screen = hunt.open();
        QVERIFY(screen);
        QVERIFY(drive(screen).isVisible("btnTakePhoto"));
        QVERIFY(!drive(screen).isVisible("imgPhoto"));

        const QImage taken = photo({1280, 960});
        // The file is read off the main thread, under the picker's wait prompt: nothing is
        // picked before the reading reports back.
        const QString path = hunt.shell.device.root.filePath(QStringLiteral("taken.png"));
        QVERIFY(taken.save(path));
        screen->takePicture();
        screen->picker()->openImageFile(path);
        QVERIFY(screen->picker()->isPresented());
        QVERIFY(screen->picker()->findChild<WaitPrompt*>());
        screen->picker()->openImageFile(path); // a second drop while reading is refused
        QTRY_VERIFY(!screen->picker()->isPresented());
        QVERIFY(!screen->picker()->findChild<WaitPrompt*>());
        QVERIFY(screen->findChild<WaitPrompt*>());
        hunt.settle(screen);

        QVERIFY(!screen->findChild<WaitPrompt*>());
        QVERIFY(hunt.photoShown(screen));
        screen->fbButtonTapped(); // shares what is shown: the photo without its watermark
        QCOMPARE(asRgb(hunt.shell.device.share.sheets.last().image), taken);
        const QImage expected =
            PhotoComposite::compose(taken, QImage(PhotoComposite::defaultWatermark));
        QCOMPARE(asRgb(QImage(hunt.imagePath())), asRgb(expected));
        QCOMPARE(hunt.answer(), hunt.chlgId);
        QTRY_COMPARE(hunt.shell.device.album.saved.size(), 1);
        QCOMPARE(asRgb(hunt.shell.device.album.saved.first()), asRgb(expected));
        // The album gets the challenge picture's own file: one encoding serves both.
        QFile stored(hunt.imagePath());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(hunt.shell.device.album.savedPng.first(), stored.readAll());
        QVERIFY(hunt.shell.device.alerts.records().isEmpty());

        QuestServerProcess server;
        hunt.serve(server);
        hunt.shell.device.queue.advance(60);
        QTest::qWait(200);
        QVERIFY(!QDir(server.uploadsPath()).exists());
        QVERIFY(!hunt.shell.device.networkActivity.isVisible());
    }

    // Online: the composite goes to the quest server as a multipart form, a third of its size,
    // The screen answers the challenge it was opened for, whatever the preference file says by
    // the time the photo is taken.
    void aPhotoAnswersTheChallengeItsScreenWasOpenedFor()
    {
        PhotoHunt hunt;
        PhotoScreen* screen = hunt.open();
        hunt.shell.device.preferences.setString(Key::chlgID, QStringLiteral("999"));
        hunt.shell.device.preferences.setString(Key::chlgTitle, QStringLiteral("Another"));
        hunt.pick(screen, photo({800, 600}));
        hunt.settle(screen);
        QCOMPARE(hunt.answer(), hunt.chlgId);
        QVERIFY(QFile::exists(hunt.imagePath()));
        QVERIFY(!QFile::exists(hunt.shell.device.documentsPath() + "/999.png"));
        QVERIFY(hunt.photoShown(screen));
    }

    // and the server files it under the event and the team.
    void aPhotoTakenOnlineIsUploadedAsAThirdSizeJpeg()
    {
        PhotoHunt hunt;
        QuestServerProcess server;
        hunt.serve(server);
        PhotoScreen* screen = hunt.open();
        QSignalSpy indicator(&hunt.shell.device.networkActivity, &NetworkActivity::visibleChanged);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Stored uploads/demo/"));
        hunt.pick(screen, photo({2448, 3264}));
        hunt.settle(screen);

        QTRY_VERIFY_WITH_TIMEOUT(!hunt.shell.device.networkActivity.isVisible(), 30000);
        QVERIFY2(server.waitForRequest(
                     "POST /QuestPics/PicUpload.php?eventID=demo&chlgID=" + hunt.chlgId +
                         "&teamName=Blue%20%26%20Gold&chlgTitle=Fountain%20Selfie 200",
                     30000),
                 qPrintable(server.requests().join('\n')));
        const QString stored =
            server.uploadsPath() + "/demo/Blue%20%26%20Gold/" + hunt.chlgId + ".jpg";
        QFile file(stored);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray jpeg = file.readAll();
        QCOMPARE(QImage::fromData(jpeg, "JPEG").size(), QSize(816, 1088));
        QCOMPARE(jpeg, PhotoUpload::jpegData(QImage(hunt.imagePath())));
        QCOMPARE(indicator.count(), 2);
        QCOMPARE(hunt.answer(), hunt.chlgId);

        // The organiser's page shows it.
        Http http;
        const HttpReply page = http.get(server.baseUrl().resolved(QUrl("uploads")), 1 << 20);
        QVERIFY(page.completed);
        QVERIFY(page.body.contains("Team Blue &amp; Gold"));
        const QByteArray link =
            "/uploads/demo/Blue%2520%2526%2520Gold/" + hunt.chlgId.toUtf8() + ".jpg";
        QVERIFY(
            page.body.contains("src=\"" + link + "?v=")); // the version: cached until it changes
        const HttpReply image =
            http.get(server.baseUrl().resolved(QUrl::fromEncoded(link)), 1 << 24);
        QCOMPARE(image.body, jpeg);
    }

    // The upload outlives its screen: the reply still arrives, is logged, and nothing breaks.
    void aReplyAfterTheScreenClosedIsLogged()
    {
        PhotoHunt hunt;
        QuestServerProcess server;
        hunt.serve(server);
        QPointer<PhotoScreen> screen = hunt.open();
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Stored uploads/demo/"));
        QSignalSpy indicator(&hunt.shell.device.networkActivity, &NetworkActivity::visibleChanged);
        hunt.pick(screen, photo({900, 600}));
        hunt.shell.device.queue.advance(PhotoScreen::delay);
        drive(screen).tapBack();
        hunt.shell.settle();
        QTRY_VERIFY(!screen);
        QTRY_VERIFY_WITH_TIMEOUT(indicator.count() == 2, 30000); // shown, then hidden
        QVERIFY(server.waitForRequest("POST /QuestPics/PicUpload.php"));
    }

    // A server that cannot store the photo (here: its disk is full) is heard in the log.
    void aRefusedUploadIsLoggedWithItsStatus()
    {
        PhotoHunt hunt;
        QuestServerProcess server;
        server.limitFileSize(1000);
        hunt.serve(server);
        PhotoScreen* screen = hunt.open();
        QTest::ignoreMessage(QtInfoMsg,
                             "Photo upload refused (HTTP 507): Not enough room on the server: "
                             "nothing was stored\n");
        hunt.pick(screen, photo({900, 600}));
        hunt.settle(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!hunt.shell.device.networkActivity.isVisible(), 30000);
        QCOMPARE(hunt.answer(), hunt.chlgId);
        QVERIFY(hunt.shell.device.alerts.records().isEmpty());
    }

    void aFailedUploadHidesTheIndicatorAndTellsNobody()
    {
        PhotoHunt hunt;
        QuestServerProcess server;
        hunt.serve(server);
        hunt.shell.device.settings.questServerBase = QUrl("http://127.0.0.1:1/");
        PhotoScreen* screen = hunt.open();
        hunt.pick(screen, photo({600, 400}));
        hunt.settle(screen);
        QTRY_VERIFY(!hunt.shell.device.networkActivity.isVisible());
        QCOMPARE(hunt.answer(), hunt.chlgId);
        QVERIFY(hunt.shell.device.alerts.records().isEmpty());
    }

    void aFailedAlbumSaveStillStoresAndAnswers()
    {
        PhotoHunt hunt;
        hunt.shell.device.album.failWith = "The disk is full";
        PhotoScreen* screen = hunt.open();
        hunt.pick(screen, photo({640, 480}));
        hunt.settle(screen);
        QTRY_COMPARE(hunt.shell.device.alerts.records().size(), 1);
        const AlertRecord alert = hunt.shell.device.alerts.records().first();
        QCOMPARE(alert.title, QStringLiteral("Save failed"));
        QCOMPARE(alert.message, QStringLiteral("Failed to save image"));
        QCOMPARE(alert.buttons, QStringList{"OK"});
        QVERIFY(QFileInfo(hunt.imagePath()).isFile());
        QCOMPARE(hunt.answer(), hunt.chlgId);
    }

    // A full disk: no cut-off challenge picture and no answer, said with the save error; the
    // album still gets the photo.
    void aPhotoThatCannotBeStoredIsSaidAndLeftUnanswered()
    {
        PhotoHunt hunt;
        const QString unanswered = hunt.answer();
        PhotoScreen* screen = hunt.open();
        hunt.pick(screen, photo({640, 480}));
        {
            const FileSizeLimit full(64);
            hunt.settle(screen);
        }
        QTRY_COMPARE(hunt.shell.device.alertTitles(), QStringList{"Save failed"});
        QCOMPARE(hunt.shell.device.alerts.records().first().message,
                 QStringLiteral("Failed to save image"));
        QVERIFY(!QFile::exists(hunt.imagePath()));
        QCOMPARE(hunt.answer(), unanswered);
        QTRY_COMPARE(hunt.shell.device.album.saved.size(), 1);
    }

    // A row that cannot be written tells the player; the picture is kept all the same.
    void anAnswerThatCannotBeWrittenSaysSo()
    {
        PhotoHunt hunt;
        PhotoScreen* screen = hunt.open();
        {
            Database db(hunt.shell.store.databasePath());
            Statement drop(db, "DROP TABLE LARKWAY");
            QCOMPARE(drop.step(), Step::Done);
        }
        hunt.pick(screen, photo({640, 480}));
        hunt.settle(screen);
        QCOMPARE(hunt.shell.device.alertTitles(), QStringList{"Uh Oh!"});
        QCOMPARE(hunt.shell.device.alerts.records().first().message,
                 QStringLiteral("Unable to save answer. Please try again."));
        QVERIFY(QFileInfo(hunt.imagePath()).isFile());
    }

    // A file read on the worker that turns out to be no picture is said in the picker, which
    // stays up; cancelling while a file is read drops it.
    void aPickedFileThatIsNoPictureIsSaidInThePicker()
    {
        PhotoHunt hunt;
        PhotoScreen* screen = hunt.open();
        const QString junk = hunt.shell.device.root.filePath(QStringLiteral("notes.png"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a picture") > 0);
        file.close();
        screen->takePicture();
        screen->picker()->openImageFile(junk);
        QTRY_COMPARE(screen->picker()->hint(), PictureFiles::notAPictureText);
        QVERIFY(screen->picker()->isPresented());
        QVERIFY(!screen->picker()->findChild<WaitPrompt*>());

        const QString path = hunt.shell.device.root.filePath(QStringLiteral("late.png"));
        QVERIFY(photo({1600, 1200}).save(path));
        screen->picker()->openImageFile(path);
        QTest::keyClick(screen->picker(), Qt::Key_Escape);
        QVERIFY(!screen->picker()->isPresented());
        QTest::qWait(300);
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(0);
        hunt.shell.device.queue.advance(5);
        QVERIFY(!screen->isComposing());
        QVERIFY(!screen->findChild<WaitPrompt*>());
        QVERIFY(!QFileInfo::exists(hunt.imagePath()));
    }

    void cancellingChangesNothing()
    {
        PhotoHunt hunt;
        PhotoScreen* screen = hunt.open();
        screen->takePicture();
        QVERIFY(screen->picker()->isPresented());
        QTest::keyClick(screen->picker(), Qt::Key_Escape);
        QVERIFY(!screen->picker()->isPresented());
        hunt.shell.device.queue.advance(5);
        QVERIFY(!QFileInfo::exists(hunt.imagePath()));
        QCOMPARE(hunt.answer(), QStringLiteral("null"));
        QVERIFY(hunt.shell.device.album.saved.isEmpty());
        QVERIFY(drive(screen).isVisible("btnTakePhoto"));
        QVERIFY(!screen->findChild<WaitPrompt*>());
    }

    // Leaving while the players wait loses nothing: the photo is stored, answered, saved to the
    // album and uploaded all the same, the list marks the challenge done, and coming back shows
    // it. A late album failure is told over the screen that is current.
    void leavingKeepsThePhoto_data()
    {
        QTest::addColumn<bool>("duringComposition");
        QTest::addColumn<bool>("albumFails");
        QTest::newRow("during the delay") << false << false;
        QTest::newRow("during the composition") << true << false;
        QTest::newRow("during the composition, the album refuses") << true << true;
    }
    void leavingKeepsThePhoto()
    {
        QFETCH(bool, duringComposition);
        QFETCH(bool, albumFails);
        HeldComposition composition;
        PhotoHunt hunt("photo", 568, composition.composer());
        QuestServerProcess server;
        hunt.serve(server);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Stored uploads/demo/"));
        if (albumFails)
            hunt.shell.device.album.failWith = "The disk is full";
        QPointer<PhotoScreen> screen = hunt.open();
        hunt.pick(screen, photo({1200, 900}));
        QVERIFY(screen->findChild<WaitPrompt*>());
        if (duringComposition) {
            hunt.shell.device.queue.advance(PhotoScreen::delay);
            QVERIFY(composition.entered.tryAcquire(1, 5000));
        } else {
            hunt.shell.device.queue.advance(0.5);
        }
        drive(screen).tapBack();
        hunt.shell.settle();
        QTRY_VERIFY(!screen);
        hunt.shell.device.queue.advance(PhotoScreen::delay);
        composition.held.release(100);

        // Done once its work has let go of it, the upload on its way.
        QTRY_VERIFY_WITH_TIMEOUT(hunt.shell.hunt.findChildren<PhotoJob*>().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!hunt.shell.device.networkActivity.isVisible(), 30000);
        QCOMPARE(hunt.answer(), hunt.chlgId);
        QVERIFY(QFileInfo(hunt.imagePath()).isFile());
        QVERIFY2(server.waitForRequest(
                     "POST /QuestPics/PicUpload.php?eventID=demo&chlgID=" + hunt.chlgId +
                         "&teamName=Blue%20%26%20Gold&chlgTitle=Fountain%20Selfie 200",
                     30000),
                 qPrintable(server.requests().join('\n')));
        if (albumFails) {
            QTRY_COMPARE(hunt.shell.device.alertTitles(), QStringList{"Save failed"});
        } else {
            QTRY_COMPARE(hunt.shell.device.album.saved.size(), 1);
            QVERIFY(hunt.shell.device.alerts.records().isEmpty());
        }
        // The list the player went back to marks it done without being opened again.
        QCOMPARE(hunt.shell.top(), hunt.shell.list());
        QCOMPARE(hunt.shell.list()->cellForRow(0).mark, "check.png");

        PhotoScreen* again = hunt.open();
        QVERIFY(hunt.photoShown(again));
        QVERIFY(!again->findChild<WaitPrompt*>());
    }

    // A probe host that takes the connection and never answers holds nothing but the prompt: the
    // photo is stored at once, the window goes on, and after 10 s the wait ends without upload.
    void aSilentProbeHostEndsTheWaitAfterTenSeconds()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        PhotoHunt hunt;
        hunt.shell.device.settings.reachabilityHost =
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
        PhotoScreen* screen = hunt.open();
        hunt.pick(screen, photo({800, 600}));
        hunt.shell.device.queue.advance(PhotoScreen::delay);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(hunt.imagePath()), 10000);
        QTRY_VERIFY(silent.hasPendingConnections());
        QCOMPARE(hunt.answer(), hunt.chlgId);
        QVERIFY(hunt.photoShown(screen));
        // The prompt stays on top of the new photo while the probe runs.
        auto* prompt = screen->findChild<WaitPrompt*>();
        QVERIFY(prompt);
        QWidget* onTop = screen->childAt(prompt->geometry().center());
        QVERIFY(onTop == prompt || prompt->isAncestorOf(onTop));
        // A retake tapped meanwhile is held until the wait is over, then opens the camera.
        drive(screen).tapRetake();
        QVERIFY(!screen->picker()->isPresented());
        hunt.shell.device.queue.advance(9.9);
        QTest::qWait(20);
        QVERIFY(screen->isComposing());
        QVERIFY(!screen->picker()->isPresented());
        hunt.shell.device.queue.advance(0.2);
        QTRY_VERIFY(!screen->isComposing());
        QTRY_VERIFY(!screen->findChild<WaitPrompt*>());
        QVERIFY(!hunt.shell.device.networkActivity.isVisible());
        QVERIFY(screen->picker()->isPresented());
    }

    // A hunt reset while a photo is on its way keeps the player's own photo in the album, with
    // the watermark it would have had; its challenge picture, answer and upload belonged to the
    // wiped hunt and never land in the new one (whose first challenge has the same id).
    void aResetKeepsTheAlbumCopyOfAPhotoOnItsWay_data()
    {
        QTest::addColumn<bool>("duringComposition");
        QTest::newRow("during the delay") << false;
        QTest::newRow("during the composition") << true;
    }
    void aResetKeepsTheAlbumCopyOfAPhotoOnItsWay()
    {
        QFETCH(bool, duringComposition);
        HeldComposition composition;
        PhotoHunt hunt("photo", 568, composition.composer());
        QuestServerProcess server;
        hunt.serve(server);
        QPointer<PhotoScreen> screen = hunt.open();
        const QImage taken = photo({800, 600});
        hunt.pick(screen, taken);
        if (duringComposition) {
            hunt.shell.device.queue.advance(PhotoScreen::delay);
            QVERIFY(composition.entered.tryAcquire(1, 5000));
        } else {
            hunt.shell.device.queue.advance(0.5);
        }
        hunt.shell.hunt.pending = PendingHunt{};
        hunt.shell.hunt.alertAnswered(1);
        QTRY_VERIFY(!screen->findChild<WaitPrompt*>()); // the wait is over
        QVERIFY(!screen->isComposing());
        const qint64 newId = hunt.shell.addChallenge("photo", "Statue", "Pose as the statue");
        QCOMPARE(newId, hunt.id);

        composition.held.release(100);
        hunt.shell.device.queue.advance(15);
        QTRY_VERIFY_WITH_TIMEOUT(hunt.shell.hunt.findChildren<PhotoJob*>().isEmpty(), 10000);
        QCOMPARE(hunt.shell.device.album.saved.size(), 1);
        QCOMPARE(asRgb(hunt.shell.device.album.saved.first()),
                 asRgb(PhotoComposite::compose(taken, QImage(PhotoComposite::defaultWatermark))));
        QVERIFY(!QFileInfo::exists(hunt.imagePath()));
        QCOMPARE(hunt.answer(), QStringLiteral("null"));
        QTest::qWait(200);
        QVERIFY2(!server.requests().join('\n').contains("PicUpload"),
                 qPrintable(server.requests().join('\n')));
        QVERIFY(!hunt.shell.device.alertTitles().contains("Save failed"));
    }

    // Back before the photo is stored: the screen waits for it under the prompt, then shows it,
    // and takes no second photo meanwhile.
    void comingBackWhileThePhotoIsMadeWaitsForIt()
    {
        HeldComposition composition;
        PhotoHunt hunt("photo", 568, composition.composer());
        QPointer<PhotoScreen> screen = hunt.open();
        hunt.pick(screen, photo({800, 600}));
        hunt.shell.device.queue.advance(PhotoScreen::delay);
        QVERIFY(composition.entered.tryAcquire(1, 5000));
        drive(screen).tapBack();
        hunt.shell.settle();
        QTRY_VERIFY(!screen);

        screen = hunt.open();
        QVERIFY(screen->findChild<WaitPrompt*>());
        QVERIFY(!hunt.photoShown(screen));
        screen->takePicture(); // held: the camera opens once the photo is in
        QVERIFY(!screen->picker());
        composition.held.release(100);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isComposing(), 10000);
        QVERIFY(hunt.photoShown(screen));
        QTRY_VERIFY(!screen->findChild<WaitPrompt*>());
        QCOMPARE(hunt.answer(), hunt.chlgId);
        QVERIFY(screen->picker() && screen->picker()->isPresented());
    }

    // Right after taking it the screen shows the photo as taken; reopened, the stored composite.
    void reopeningShowsTheStoredCompositeAtOnce()
    {
        PhotoHunt hunt;
        hunt.shell.device.preferences.setString(Key::picLogoName, "None");
        PhotoScreen* screen = hunt.open();
        const QImage taken = photo({400, 300});
        hunt.pick(screen, taken);
        hunt.settle(screen);
        // "None": the stored and saved pictures are the plain photo.
        QCOMPARE(asRgb(QImage(hunt.imagePath())), taken);
        QTRY_COMPARE(hunt.shell.device.album.saved.size(), 1);
        QCOMPARE(asRgb(hunt.shell.device.album.saved.first()), taken);

        screen->tweetButtonTapped();
        QCOMPARE(hunt.shell.device.share.sheets.size(), 1);
        QCOMPARE(asRgb(hunt.shell.device.share.sheets.last().image), taken);
        drive(screen).tapBack();
        hunt.shell.settle();

        // A stored composite with a watermark now, as if taken earlier with the default logo.
        const QImage marked =
            PhotoComposite::compose(taken, QImage(PhotoComposite::defaultWatermark));
        QVERIFY(marked.save(hunt.imagePath()));
        screen = hunt.open();
        QVERIFY(hunt.photoShown(screen));
        screen->fbButtonTapped();
        QCOMPARE(asRgb(hunt.shell.device.share.sheets.last().image), asRgb(marked));
        QCOMPARE(hunt.shell.device.share.sheets.last().text,
                 QStringLiteral("#Larkway - What do you think? I had to Everyone in the "
                                "fountain\\'s spray\nPosted from Larkway (larkway.example)"));
    }

    void onceTimeIsUpTakeAndRetakeOnlyShowThePopup()
    {
        PhotoHunt hunt;
        QDir().mkpath(hunt.shell.device.documentsPath());
        QVERIFY(photo({300, 200}).save(hunt.imagePath()));
        hunt.shell.device.preferences.setString(Key::timerExpired, HuntState::expired);
        PhotoScreen* screen = hunt.open();
        QVERIFY(hunt.photoShown(screen));

        drive(screen).tapRetake();
        screen->takePicture();
        QVERIFY(!screen->picker());
        QCOMPARE(hunt.shell.delegate->getTimePopUpStatus(), std::optional<QString>("Yes"));
        QVERIFY(hunt.photoShown(screen));
        // Sharing is no answer: still allowed.
        screen->tweetButtonTapped();
        QCOMPARE(hunt.shell.device.share.sheets.size(), 1);
    }

    // Both layouts keep the photo and its buttons clear of the countdown under them.
    void thePhotoAndItsButtonsSitAboveTheCountdown_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("480") << 480;
        QTest::newRow("568") << 568;
    }
    void thePhotoAndItsButtonsSitAboveTheCountdown()
    {
        QFETCH(int, height);
        PhotoHunt hunt("photo", height);
        PhotoScreen* screen = hunt.open();
        hunt.pick(screen, photo({1200, 900}));
        hunt.settle(screen);
        QWidget* window = hunt.shell.delegate->window();
        auto* countdown = window->findChild<QLabel*>("lblCountdown");
        QVERIFY(countdown);
        const int countdownText =
            countdown->mapTo(window, QPoint(0, countdown->height() / 2)).y() - 12;
        for (QWidget* control : {static_cast<QWidget*>(drive(screen).label("imgBorder")),
                                 static_cast<QWidget*>(drive(screen).button("btnFacebook"))})
            QVERIFY2(control->mapTo(window, QPoint(0, control->height())).y() <= countdownText,
                     control->objectName().toUtf8());
        saveScreenshot(window, QStringLiteral("photo-taken-%1").arg(height));
    }

    // With a camera the picker shows its picture and a shutter; the still is what is composed.
    void theCameraTakesThePhotoWhereThereIsOne()
    {
        PhotoHunt hunt;
        hunt.shell.device.camera.available = true;
        const QImage still = photo({1600, 1200}, Qt::darkGreen);
        hunt.shell.device.camera.stills = {still};
        PhotoScreen* screen = hunt.open();
        screen->takePicture();
        QVERIFY(screen->picker()->hasCamera());
        QVERIFY(hunt.shell.device.camera.isActive());
        screen->picker()->takePhoto();
        QTRY_VERIFY(screen->findChild<WaitPrompt*>());
        QVERIFY(!hunt.shell.device.camera.isActive());
        hunt.settle(screen);
        const QImage expected =
            PhotoComposite::compose(still, QImage(PhotoComposite::defaultWatermark));
        QCOMPARE(asRgb(QImage(hunt.imagePath())), asRgb(expected));
        QCOMPARE(hunt.answer(), hunt.chlgId);
    }

    // A failed still says why; a camera that stops working leaves Open Image, as on the scanner.
    void aFailingCameraLeavesOpenImage()
    {
        PhotoHunt hunt;
        hunt.shell.device.camera.available = true;
        PhotoScreen* screen = hunt.open();
        screen->takePicture();
        PhotoPicker* picker = screen->picker();
        auto* panel = picker->findChild<QWidget*>("noCameraView");
        QVERIFY(panel->isHidden());
        picker->takePhoto(); // no still to hand out: the capture fails
        QTRY_COMPARE(picker->hint(), QStringLiteral("No camera on this device."));
        QTest::ignoreMessage(QtWarningMsg, "Camera error: unplugged");
        hunt.shell.device.camera.fail(QStringLiteral("unplugged"));
        QVERIFY(panel->isVisible());
        QVERIFY(picker->findChild<QLabel*>("lblNoCamera")->text().startsWith("The camera is not"));
        QVERIFY(picker->findChild<QPushButton*>("btnOpenImage")->isVisible());
        QVERIFY(picker->isPresented());
        saveScreenshot(picker->window(), QStringLiteral("photo-picker-camera-failed"));
    }
};

QTEST_MAIN(PhotoScreenTest)
#include "tst_photoscreen.moc"
