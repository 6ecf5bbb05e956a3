/*
 * Takes a challenge photo from the picker to a stored, recorded and uploaded picture. A picked
 * image waits in pendingPhoto for a short delay, then compose() watermarks and encodes it on a
 * worker thread, and the future watcher hands the result to composed() back on this object's
 * thread. There the composite goes to the album and into the challenge's file, and the answer is
 * recorded once the file is written. uploadStep() comes last, closing the wait prompt and sending
 * the composite if there is a connection. pendingPhoto and composing together keep a second photo
 * out until the first is done.
 */
#include "media/LWPhotoViewController.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include "app/PreferenceKeys.h"
#include "media/PhotoComposite.h"
#include "media/PhotoPicker.h"
#include "media/PhotoUpload.h"
#include "media/Sharing.h"
#include "platform/Album.h"
#include "platform/Alerts.h"
#include "platform/AppFonts.h"
#include "platform/Documents.h"
#include "platform/ImageNamed.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/PngEncoding.h"
#include "platform/Preferences.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "platform/Share.h"
#include "platform/Storyboard.h"
#include "platform/WaitPrompt.h"
#include "platform/WebView.h"
#include "platform/WholeFile.h"
#include "store/QuestStore.h"

namespace {

const QString screenTitle = QStringLiteral("PHOTO CHALLENGE");
constexpr int cornerRadius = 21;
// updateAnswer() binds the challenge id to both placeholders, so the recorded answer of a photo
// challenge is its own id.
const QByteArray updateAnswerSql = "UPDATE LARKWAY SET ANSWER = ? WHERE ID = ?";

const QString uhOh = QStringLiteral("Uh Oh!");
const QString unableToSave = QStringLiteral("Unable to save answer. Please try again.");
const QString saveFailed = QStringLiteral("Save failed");
const QString failedToSaveImage = QStringLiteral("Failed to save image");
const QString ok = QStringLiteral("OK");

const QString noPicture = QStringLiteral("You have to take a picture first!");

// Challenge ids are the rows' integer ids; nothing else may name a file in the documents folder.
bool isChallengeId(const QString& id)
{
    // Digits alone leave no room for separators or dots, so the name cannot lead out of the
    // folder. Eighteen digits still fit a signed 64-bit integer. The empty check is needed because
    // all_of is true for an empty range.
    return !id.isEmpty() && id.size() <= 18 &&
           std::all_of(id.begin(), id.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// The photo cut to the rounded photo view, sharp on high-density screens.
QPixmap roundedPhoto(const QImage& photo, QSize size, qreal ratio)
{
    // Sized in device pixels, then given the ratio so that painting stays in view units: a 236 by
    // 168 view at a ratio of 2 gets 472 by 336 pixels.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(), QSizeF(size)), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    // Fills the view as a scaled-to-fill image view does, the middle kept.
    const QSizeF fill = QSizeF(photo.size()).scaled(QSizeF(size), Qt::KeepAspectRatioByExpanding);
    // Centres the enlarged photo, and the clip cuts off what sticks out. A 4000 by 3000 photo in a
    // 236 by 168 view grows to 236 by 177 and starts at y = -4.5, losing 4.5 units at the top and
    // at the bottom.
    const QRectF target((size.width() - fill.width()) / 2, (size.height() - fill.height()) / 2,
                        fill.width(), fill.height());
    painter.drawImage(target, photo);
    return pixmap;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text,
                        const QString& style)
{
    // The parent owns the button, so the class keeps plain pointers and deletes none of them.
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    return button;
}

} // namespace

LWPhotoViewController::LWPhotoViewController(Platform& platform, QWidget* parent)
    : DetailViewController(platform, screenTitle, parent)
{
    const QString paperButton = QStringLiteral(
        "QPushButton { color: #3b2a1a; background: #f7ecd2; border: 1px solid #b89b6a;"
        " border-radius: 8px; padding: 4px 10px; font-size: 15px; }"
        "QPushButton:pressed { background: #e8d6ad; }");
    imgBorder = new QLabel(this);
    imgBorder->setObjectName(QStringLiteral("imgBorder"));
    imgBorder->setPixmap(imageNamed(QStringLiteral("photo_frame.png")));
    imgPhoto = new QLabel(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    btnTakePhoto = makeButton(this, "btnTakePhoto", QStringLiteral("Take Photo"), paperButton);
    btnTakePhoto->setIcon(QIcon(imageNamed(QStringLiteral("photo.png"))));
    btnTakePhoto->setIconSize(QSize(25, 25));
    btnReTakePhoto = makeButton(this, "btnReTakePhoto", QStringLiteral("Retake"), paperButton);
    btnReTakePhoto->setIcon(QIcon(imageNamed(QStringLiteral("photo.png"))));
    btnReTakePhoto->setIconSize(QSize(18, 18));
    btnTwitter = makeButton(this, "btnTwitter", QStringLiteral("Tweet"),
                            QStringLiteral("QPushButton { color: white; background: #1d9bf0;"
                                           " border: none; border-radius: 8px; font-size: 15px; }"
                                           "QPushButton:pressed { background: #1576b8; }"));
    btnFacebook = makeButton(this, "btnFacebook", QStringLiteral("Facebook"),
                             QStringLiteral("QPushButton { color: white; background: #1877f2;"
                                            " border: none; border-radius: 8px; font-size: 15px; }"
                                            "QPushButton:pressed { background: #1259b8; }"));
    btnTwitter->setAccessibleName(QStringLiteral("Share to Twitter"));
    btnFacebook->setAccessibleName(QStringLiteral("Share to Facebook"));
    for (QPushButton* button : {btnTakePhoto, btnReTakePhoto, btnTwitter, btnFacebook})
        button->setFont(AppFonts::font(AppFonts::body, 15));

    // The layout's first state: only the take-photo button.
    for (QWidget* widget : {static_cast<QWidget*>(imgPhoto), static_cast<QWidget*>(imgBorder),
                            static_cast<QWidget*>(btnFacebook), static_cast<QWidget*>(btnTwitter),
                            static_cast<QWidget*>(btnReTakePhoto)})
        widget->hide();

    connect(btnTakePhoto, &QPushButton::clicked, this, &LWPhotoViewController::takePicture);
    connect(btnReTakePhoto, &QPushButton::clicked, this, &LWPhotoViewController::takePicture);
    connect(btnTwitter, &QPushButton::clicked, this, &LWPhotoViewController::tweetButtonTapped);
    connect(btnFacebook, &QPushButton::clicked, this, &LWPhotoViewController::fbButtonTapped);

    // The watcher is a member of this screen, so once the screen is destroyed no late result can
    // reach the handler.
    connect(&composition, &QFutureWatcher<Composed>::finished, this, [this] {
        // Cleared here, and pendingPhoto is emptied by the exchange below; takePicture() accepts a
        // new photo only when both have happened.
        composing = false;
        // The photo it was made from travels with the result.
        composed(std::exchange(pendingPhoto, QImage()), composition.result());
    });
    // showPhoto() cuts its pixmap to the size of imgPhoto, so the geometry has to be set before a
    // photo can be shown.
    layOut();
}

// A composition still running finishes on its own thread, on copies; its result is dropped.
LWPhotoViewController::~LWPhotoViewController() = default;

void LWPhotoViewController::viewWillAppear()
{
    showDescription(preference(Key::chlgDesc));
    // A picture stored earlier puts the screen straight into its answered state, with the retake
    // and share buttons.
    getImage();
}

QString LWPhotoViewController::preference(const QString& key) const
{
    return platform.preferences.string(key).value_or(QString());
}

// Id 7 gives "7.png" in the documents folder. An id that is not a plain number gives an empty
// path, which callers have to check before touching a file.
QString LWPhotoViewController::imagePath(const QString& chlgId) const
{
    if (!isChallengeId(chlgId))
        return QString();
    return QDir(platform.documents.path()).filePath(chlgId + QStringLiteral(".png"));
}

void LWPhotoViewController::getImage()
{
    const QString path = imagePath(preference(Key::chlgID));
    // With no stored picture the widgets stay as they are, which on a new screen means just the
    // take-photo button.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    showPhoto(QImage(path));
}

void LWPhotoViewController::showPhoto(const QImage& photo)
{
    imgPhoto->setPixmap(roundedPhoto(photo, imgPhoto->size(), devicePixelRatioF()));
    // Kept whole and unrounded for share(); the pixmap above is a cropped copy for display.
    shownPhoto = photo;
    for (QWidget* widget : {static_cast<QWidget*>(imgBorder), static_cast<QWidget*>(imgPhoto),
                            static_cast<QWidget*>(btnFacebook), static_cast<QWidget*>(btnTwitter),
                            static_cast<QWidget*>(btnReTakePhoto)})
        widget->show();
    btnTakePhoto->hide();
    // The frame's rectangle encloses the photo's, so the photo has to be stacked above it.
    imgPhoto->raise();
}

void LWPhotoViewController::takePicture()
{
    if (timeIsUp())
        return;
    // A photo still being made finishes first; one at a time keeps the steps in order.
    if (composing || pendingPhoto.isNull() == false)
        return;
    // Made on first use and kept for retakes. The connections are made just once with it;
    // repeating them would run the handlers several times for one photo.
    if (!photoPicker) {
        photoPicker = new PhotoPicker(platform, window());
        connect(photoPicker, &PhotoPicker::didFinishPickingMediaWithInfo, this,
                &LWPhotoViewController::imagePickerControllerDidFinishPickingMediaWithInfo);
        connect(photoPicker, &PhotoPicker::didCancel, this,
                &LWPhotoViewController::imagePickerControllerDidCancel);
        // The picker covers the window, not this screen: it goes when the screen goes.
        connect(this, &QObject::destroyed, photoPicker, &QObject::deleteLater);
    }
    photoPicker->present(this);
}

// Cancelling only closes the picker; a photo already shown and its recorded answer stay as they
// were.
void LWPhotoViewController::imagePickerControllerDidCancel()
{
    if (photoPicker)
        photoPicker->dismiss();
}

void LWPhotoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    const QString& mediaType, const QImage& originalImage)
{
    showWaitPrompt();
    if (photoPicker)
        photoPicker->dismiss();
    // Only a still picture is composed; the upload step follows the composition.
    if (mediaType != PhotoPicker::imageType || originalImage.isNull()) {
        // Nothing will be composed, but uploadStep() still has to run because it takes the wait
        // prompt away.
        platform.queue.after(
            delay, [this] { uploadStep(); }, this);
        return;
    }
    // Set before the delay starts, so takePicture() already refuses another photo in the gap
    // before compose() sets composing.
    pendingPhoto = originalImage;
    platform.queue.after(
        delay, [this] { compose(); }, this);
}

void LWPhotoViewController::showWaitPrompt()
{
    // Removes a prompt left from an earlier call, so two never lie over the screen. waitPrompt is
    // a QPointer and reads as null once its widget has been deleted.
    if (waitPrompt)
        waitPrompt->remove();
    waitPrompt = WaitPrompt::showOver(this);
}

void LWPhotoViewController::compose()
{
    // Looked up before the worker starts, because preferences and platform are used on this thread
    // only. An empty optional means that no watermark is wanted.
    const std::optional<QImage> logo =
        PhotoComposite::watermarkLogo(preference(Key::picLogoName), platform.documents.path());
    composing = true;
    // Composing and encoding a full-size photo takes a while: off the main thread, so the wait
    // prompt keeps spinning. Everything it touches is a copy.
    composition.setFuture(QtConcurrent::run([photo = pendingPhoto, logo] {
        // The captured images share their pixels with the originals until one side writes, when
        // QImage detaches. The PNG is encoded here too, leaving just the file write to composed().
        Composed result;
        result.composite = PhotoComposite::compose(photo, logo);
        result.png = PngEncoding::pngRepresentation(result.composite);
        return result;
    }));
}

void LWPhotoViewController::composed(const QImage& photo, const Composed& result)
{
    // Assigned even when composing failed: a null image replaces the previous composite, so
    // uploadStep() does not send an older picture.
    maskedImage = result.composite;
    if (!maskedImage.isNull()) {
        // A device without an album takes the same error path as a failed save, and the steps
        // below run in either case.
        if (platform.album)
            platform.album->save(
                maskedImage, [this](const QString& error) { imageFinishedSavingWithError(error); },
                this);
        else
            imageFinishedSavingWithError(QStringLiteral("No photo album on this device"));
        // Shows the photo as taken, not the composite. When the screen is opened again, getImage()
        // shows the stored file instead, with any logo in it.
        showPhoto(photo);
        // The challenge picture whole or not at all. One that cannot be stored is said with the
        // save error and leaves the challenge unanswered (the host would have nothing to see);
        // the album copy and the upload still keep the photo.
        const QString path = imagePath(preference(Key::chlgID));
        // An empty return from replace() counts as success. The answer is written after the file,
        // so a failed write records nothing.
        if (path.isEmpty() || WholeFile::replace(path, result.png).isEmpty())
            updateAnswer();
        else
            imageFinishedSavingWithError(QStringLiteral("The photo could not be stored"));
    }
    // Outside the condition, because the wait prompt has to go even when there is no composite.
    uploadStep();
}

void LWPhotoViewController::uploadStep()
{
    // Comes before the early return and the connection check, so the prompt disappears on every
    // path through here.
    if (waitPrompt)
        waitPrompt->remove();
    if (maskedImage.isNull())
        return;
    if (connectedToInternet())
        uploadPic(maskedImage);
}

bool LWPhotoViewController::connectedToInternet()
{
    // Having no HTTP client counts as being offline, and the upload is then skipped without a
    // message. The leading :: picks the free function; without it the name would find this member.
    return platform.http &&
           ::connectedToInternet(*platform.http, platform.settings.reachabilityHost);
}

void LWPhotoViewController::uploadPic(const QImage& image)
{
    PhotoUpload::start(platform, image, preference(Key::questName), preference(Key::chlgID),
                       preference(Key::teamName));
}

void LWPhotoViewController::updateAnswer()
{
    const QString chlgId = preference(Key::chlgID);
    QuestStore store(platform.alerts, platform.documents);
    const QuestStore::Write written = store.updateRows(updateAnswerSql, {chlgId, chlgId});
    // Only a store that did not open or a write that failed raises the alert; any other outcome
    // passes silently.
    if (written == QuestStore::Write::NotOpened || written == QuestStore::Write::Failed)
        platform.alerts.show(uhOh, unableToSave, {QStringLiteral("Okay")}, {}, this);
}

void LWPhotoViewController::imageFinishedSavingWithError(const QString& error)
{
    // An empty error means the save worked. Otherwise the text is not shown: a failed album save,
    // a missing album and a failed file write all give the same fixed alert.
    if (error.isEmpty())
        return;
    platform.alerts.show(saveFailed, failedToSaveImage, {ok}, {}, this);
}

void LWPhotoViewController::tweetButtonTapped()
{
    share(true);
}

void LWPhotoViewController::fbButtonTapped()
{
    share(false);
}

void LWPhotoViewController::share(bool twitter)
{
    // Shares what is on screen rather than maskedImage, so a photo just taken goes out without the
    // logo, while one loaded from its stored file carries whatever was stamped on it.
    Sharing::share(platform, twitter ? Share::Service::Twitter : Share::Service::Facebook,
                   shownPhoto, noPicture, this);
}

void LWPhotoViewController::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so that layOut() has the last word on where the description sits.
    DetailViewController::resizeEvent(event);
    layOut();
}

void LWPhotoViewController::layOut()
{
    // Without a storyboard the tall layout is used. Tall, the description ends at 170 and the
    // frame starts at 178; short, it ends at 126 and the frame starts at 132.
    const bool tall = !platform.storyboard || platform.storyboard->screenSize().height() >= 568;
    const int frameTop = tall ? 178 : 132;
    descriptionView->setGeometry(20, 70, 280, tall ? 100 : 56);
    imgBorder->setGeometry(30, frameTop, 260, 210);
    // Leaves 12 units of frame at the top and on both sides (260 - 2 * 12 = 236), with a deeper
    // strip below the photo.
    imgPhoto->setGeometry(42, frameTop + 12, 236, 168);
    btnTakePhoto->setGeometry(85, frameTop + 80, 150, 44);
    // Four units below the 210-high frame. The three buttons span x 30 to 290, flush with the
    // edges of the frame.
    const int row = frameTop + 214;
    btnReTakePhoto->setGeometry(30, row, 90, 30);
    btnTwitter->setGeometry(130, row, 70, 30);
    btnFacebook->setGeometry(206, row, 84, 30);
}
