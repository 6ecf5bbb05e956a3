/*
 * Lets the player take, retake and share the photo for a challenge. A picture from the picker is
 * handed to the hunt as a job that runs independently of this screen; the screen follows that job
 * through its signals, showing the photo when it is stored and ending the wait when the job
 * settles or is destroyed. On appearing it loads a photo already on disk and rejoins a job still
 * running for the same challenge. The challenge must be set through showChallenge first, because
 * the image path and the job lookup both depend on its ID.
 */
#include "challenges/PhotoScreen.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <utility>

#include "app/PreferenceKeys.h"
#include "hunt/Hunt.h"
#include "hunt/PhotoJob.h"
#include "media/PhotoPicker.h"
#include "media/Sharing.h"
#include "platform/Documents.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Share.h"
#include "platform/Translation.h"
#include "ui/AccessibleWidgets.h"
#include "ui/AppFonts.h"
#include "ui/ImageNamed.h"
#include "ui/Storyboard.h"
#include "ui/WaitPrompt.h"
#include "ui/WebView.h"

namespace {

// Only marked for translation here, since the constant is built before any translator is
// installed; the constructor translates it.
const QString screenTitle = QStringLiteral(QT_TRANSLATE_NOOP("PhotoScreen", "PHOTO CHALLENGE"));
constexpr int cornerRadius = 21;

const QString noPicture =
    QStringLiteral(QT_TRANSLATE_NOOP("PhotoScreen", "You have to take a picture first!"));

// The photo cut to the rounded photo view, sharp on high-density screens.
QPixmap roundedPhoto(const QImage& photo, QSize size, qreal ratio)
{
    // Allocated in device pixels but painted in logical ones: a 236 by 168 view at ratio 2 gets
    // 472 by 336 pixels, while the clip and the target below still use 236 by 168.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, and the corners outside the clip are never painted, so
    // they must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(), QSizeF(size)), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    // Fills the view as a scaled-to-fill image view does, the middle kept.
    const QSizeF fill = QSizeF(photo.size()).scaled(QSizeF(size), Qt::KeepAspectRatioByExpanding);
    // Centres the enlarged photo so the overflow is cut equally on both sides. A 400 by 300 photo
    // in a 236 by 168 view scales to 236 by 177, giving a top of -4.5 and losing 4.5 above and
    // below.
    const QRectF target((size.width() - fill.width()) / 2, (size.height() - fill.height()) / 2,
                        fill.width(), fill.height());
    painter.drawImage(target, photo);
    return pixmap;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text,
                        const QString& style)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    return button;
}

} // namespace

PhotoScreen::PhotoScreen(Platform& platform, Hunt& hunt, QWidget* parent)
    : DetailScreen(platform, translated("PhotoScreen", screenTitle), parent), hunt(hunt)
{
    const QString paperButton = QStringLiteral(
        "QPushButton { color: #3b2a1a; background: #f7ecd2; border: 1px solid #b89b6a;"
        " border-radius: 8px; padding: 4px 10px; font-size: 15px; }"
        "QPushButton:pressed { background: #e8d6ad; }");
    imgBorder = new QLabel(this);
    imgBorder->setObjectName(QStringLiteral("imgBorder"));
    imgBorder->setPixmap(imageNamed(QStringLiteral("photo_frame.png")));
    AccessibleWidgets::markDecorative(imgBorder);
    imgPhoto = new QLabel(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setAccessibleName(tr("Your photo"));
    btnTakePhoto = makeButton(this, "btnTakePhoto", tr("Take Photo"), paperButton);
    btnTakePhoto->setIcon(QIcon(imageNamed(QStringLiteral("photo.png"))));
    btnTakePhoto->setIconSize(QSize(25, 25));
    btnReTakePhoto = makeButton(this, "btnReTakePhoto", tr("Retake"), paperButton);
    btnReTakePhoto->setIcon(QIcon(imageNamed(QStringLiteral("photo.png"))));
    btnReTakePhoto->setIconSize(QSize(18, 18));
    btnTwitter = makeButton(this, "btnTwitter", tr("Tweet"),
                            QStringLiteral("QPushButton { color: white; background: #1d9bf0;"
                                           " border: none; border-radius: 8px; font-size: 15px; }"
                                           "QPushButton:pressed { background: #1576b8; }"));
    btnFacebook = makeButton(this, "btnFacebook", QStringLiteral("Facebook"),
                             QStringLiteral("QPushButton { color: white; background: #1877f2;"
                                            " border: none; border-radius: 8px; font-size: 15px; }"
                                            "QPushButton:pressed { background: #1259b8; }"));
    btnTwitter->setAccessibleName(tr("Share to Twitter"));
    btnFacebook->setAccessibleName(tr("Share to Facebook"));
    for (QPushButton* button : {btnTakePhoto, btnReTakePhoto, btnTwitter, btnFacebook})
        button->setFont(AppFonts::font(AppFonts::body, 15));

    // The layout's first state: only the take-photo button.
    for (QWidget* widget : {static_cast<QWidget*>(imgPhoto), static_cast<QWidget*>(imgBorder),
                            static_cast<QWidget*>(btnFacebook), static_cast<QWidget*>(btnTwitter),
                            static_cast<QWidget*>(btnReTakePhoto)})
        widget->hide();

    // Taking and retaking share one path; they differ only in which button is visible.
    connect(btnTakePhoto, &QPushButton::clicked, this, &PhotoScreen::takePicture);
    connect(btnReTakePhoto, &QPushButton::clicked, this, &PhotoScreen::takePicture);
    connect(btnTwitter, &QPushButton::clicked, this, &PhotoScreen::tweetButtonTapped);
    connect(btnFacebook, &QPushButton::clicked, this, &PhotoScreen::fbButtonTapped);
    // Gives the photo view its size before any photo is shown, as showPhoto draws its pixmap to
    // that size.
    layOut();
}

// The photo's work goes on under the hunt; its signals stop reaching this screen.
PhotoScreen::~PhotoScreen() = default;

// Only remembers the values; nothing is loaded until viewWillAppear uses the ID.
void PhotoScreen::showChallenge(const QString& id, const QString& title)
{
    chlgId = id;
    chlgTitle = title;
}

void PhotoScreen::viewWillAppear()
{
    showDescription(preference(Key::chlgDesc));
    // Shows the photo already on disk, if there is one, before a running job is looked up, so a
    // retake in progress has the previous photo behind its prompt.
    getImage();
    // Back before the last photo was stored: the players wait for it here too.
    if (PhotoJob* job = hunt.runningPhoto(chlgId); job && job != followed) {
        // The prompt goes up before the job is followed, so there is something for the job's end
        // to remove. A job already followed is skipped, which avoids a second set of connections.
        showWaitPrompt();
        follow(job);
    }
}

bool PhotoScreen::isComposing() const
{
    // Asks the hunt and not a flag of this screen, so a job started by an earlier visit to the
    // same challenge counts too.
    return hunt.runningPhoto(chlgId) != nullptr;
}

// Ties the screen to one job at a time: the connections to the previous job are dropped before the
// new ones are made, so a late signal from the old job cannot end the new wait.
void PhotoScreen::follow(PhotoJob* job)
{
    // An earlier photo's last steps (its album report) no longer concern this screen.
    if (followed)
        followed->disconnect(this);
    followed = job;
    connect(job, &PhotoJob::stored, this, &PhotoScreen::showPhoto);
    // May run twice for one job, first when it settles and again when it is destroyed. Clearing
    // retakeHeld as it is read lets a held tap open the camera only once, and doing so before
    // takePicture matters because that method may set the flag again. On a hidden screen the held
    // tap is dropped.
    auto endWait = [this] {
        if (waitPrompt)
            waitPrompt->remove();
        // A retake tapped while waiting was held, as the phone holds taps while it is busy.
        if (std::exchange(retakeHeld, false) && isVisible())
            takePicture();
    };
    connect(job, &PhotoJob::settled, this, endWait);
    // Wiped by a hunt reset before it settled.
    connect(job, &QObject::destroyed, this, endWait);
}

QString PhotoScreen::preference(const QString& key) const
{
    return platform.preferences.string(key).value_or(QString());
}

void PhotoScreen::getImage()
{
    const QString path = PhotoJob::imagePath(platform.documents.path(), chlgId);
    // With no file the screen keeps its first state, with just the take-photo button.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    showPhoto(QImage(path));
}

// Serves both the photo read from disk and the one a job reports as stored, and moves the screen
// from its first state to the one with the retake and share buttons.
void PhotoScreen::showPhoto(const QImage& photo)
{
    imgPhoto->setPixmap(roundedPhoto(photo, imgPhoto->size(), devicePixelRatioF()));
    // The full image is kept for sharing; the label holds only the cropped, rounded copy.
    shownPhoto = photo;
    for (QWidget* widget : {static_cast<QWidget*>(imgBorder), static_cast<QWidget*>(imgPhoto),
                            static_cast<QWidget*>(btnFacebook), static_cast<QWidget*>(btnTwitter),
                            static_cast<QWidget*>(btnReTakePhoto)})
        widget->show();
    btnTakePhoto->hide();
    // The frame's rectangle encloses the photo's, so the photo has to be on top to be seen.
    imgPhoto->raise();
    // The wait goes on (the probe, the upload's copy): its prompt stays on top.
    if (waitPrompt)
        waitPrompt->raise();
}

void PhotoScreen::takePicture()
{
    // Checked before a tap is held as well as before the camera opens; a held tap comes back
    // through this method and is checked again.
    if (timeIsUp())
        return;
    // A photo still being made finishes first, one at a time keeping the steps in order: the
    // tap is held and the camera opens once the wait is over.
    if (isComposing()) {
        retakeHeld = true;
        return;
    }
    // Made on first use and then reused, so its signals are connected once. Its parent is the
    // window, which lets it cover more than this screen.
    if (!photoPicker) {
        photoPicker = new PhotoPicker(platform, window());
        connect(photoPicker, &PhotoPicker::photoPicked, this, &PhotoScreen::photoPicked);
        connect(photoPicker, &PhotoPicker::didCancel, this, &PhotoScreen::pickerCancelled);
        // The picker covers the window, not this screen: it goes when the screen goes.
        connect(this, &QObject::destroyed, photoPicker, &QObject::deleteLater);
    }
    photoPicker->present(this);
}

void PhotoScreen::pickerCancelled()
{
    // Cancelling changes nothing else: the previous photo, if there was one, stays shown.
    if (photoPicker)
        photoPicker->dismiss();
}

void PhotoScreen::photoPicked(const QString& mediaType, const QImage& originalImage)
{
    // The prompt is placed before the picker goes away, so the screen beneath is already covered
    // when it reappears.
    showWaitPrompt();
    if (photoPicker)
        photoPicker->dismiss();
    // Only a still picture is composed.
    const QImage photo = mediaType == PhotoPicker::imageType ? originalImage : QImage();
    // The ID and title come from showChallenge, the logo, quest and team names from the
    // preferences as they stand when the picture is picked.
    const PhotoJob::Challenge challenge{chlgId, preference(Key::picLogoName),
                                        preference(Key::questName), preference(Key::teamName),
                                        chlgTitle};
    // A job is started for other media as well, with a null image, and its end is what takes down
    // the prompt shown above.
    follow(hunt.startPhoto(challenge, photo));
}

void PhotoScreen::showWaitPrompt()
{
    // Both viewWillAppear and photoPicked can get here, so an earlier prompt is removed first to
    // keep just one on screen.
    if (waitPrompt)
        waitPrompt->remove();
    waitPrompt = WaitPrompt::showOver(this);
}

void PhotoScreen::tweetButtonTapped()
{
    share(true);
}

void PhotoScreen::fbButtonTapped()
{
    share(false);
}

void PhotoScreen::share(bool twitter)
{
    // Sends the uncropped photo last shown, along with the text for the case where there is none.
    Sharing::share(platform, twitter ? Share::Service::Twitter : Share::Service::Facebook,
                   shownPhoto, translated("PhotoScreen", noPicture), this);
}

void PhotoScreen::resizeEvent(QResizeEvent* event)
{
    DetailScreen::resizeEvent(event);
    layOut();
}

// Places everything at fixed coordinates, with the vertical position set by the storyboard's
// screen height and not by the widget's own size. From 568 up, or without a storyboard, the frame
// spans 178 to 388 and the lower buttons start at 392; on a shorter screen they start at 346.
void PhotoScreen::layOut()
{
    const bool tall = !platform.storyboard || platform.storyboard->screenSize().height() >= 568;
    const int frameTop = tall ? 178 : 132;
    descriptionView->setGeometry(20, 70, 280, tall ? 100 : 56);
    imgBorder->setGeometry(30, frameTop, 260, 210);
    // Inset by 12 from the frame's left, top and right edges, leaving a deeper border of 30 at the
    // bottom.
    imgPhoto->setGeometry(42, frameTop + 12, 236, 168);
    // Centred across the frame, in the area the photo takes later; showPhoto hides this button for
    // that reason.
    btnTakePhoto->setGeometry(85, frameTop + 80, 150, 44);
    const int row = frameTop + 214;
    btnReTakePhoto->setGeometry(30, row, 90, 30);
    btnTwitter->setGeometry(130, row, 70, 30);
    btnFacebook->setGeometry(206, row, 84, 30);
}
