/*
 * Lays out a canvas with pencils and tool buttons and turns what is drawn into a stored answer.
 * Saving runs in a fixed order: snapshot, image file, photo album, then the answer in the store.
 * The album's callback either closes the screen or shows the error. The file name and the answer
 * both come from the challenge id in the preferences, read again at each use, so that entry must
 * keep naming this challenge while the screen is open. Going back with a drawing on the canvas
 * takes the same save path unless the time has run out.
 */
#include "challenges/DrawingScreen.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>

#include "app/PreferenceKeys.h"
#include "hunt/Hunt.h"
#include "imaging/PngEncoding.h"
#include "media/DrawingCanvas.h"
#include "media/Sharing.h"
#include "platform/Album.h"
#include "platform/Alerts.h"
#include "platform/Documents.h"
#include "platform/LeadingInteger.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Translation.h"
#include "platform/WholeFile.h"
#include "ui/KeyboardNavigation.h"
#include "ui/Storyboard.h"
#include "ui/WebView.h"

namespace {

// The name is kept in English and goes through tr() at each use, because a constexpr table cannot
// hold text translated at run time.
struct Pencil {
    int red, green, blue;
    const char* name;
};

// By tag.
constexpr Pencil pencilColours[] = {
    {0, 0, 0, QT_TRANSLATE_NOOP("DrawingScreen", "black")},
    {105, 105, 105, QT_TRANSLATE_NOOP("DrawingScreen", "grey")},
    {255, 0, 0, QT_TRANSLATE_NOOP("DrawingScreen", "red")},
    {0, 0, 255, QT_TRANSLATE_NOOP("DrawingScreen", "blue")},
    {102, 204, 0, QT_TRANSLATE_NOOP("DrawingScreen", "green")},
    {102, 255, 0, QT_TRANSLATE_NOOP("DrawingScreen", "light green")},
    {51, 204, 255, QT_TRANSLATE_NOOP("DrawingScreen", "light blue")},
    {160, 82, 45, QT_TRANSLATE_NOOP("DrawingScreen", "brown")},
    {255, 102, 0, QT_TRANSLATE_NOOP("DrawingScreen", "orange")},
    {255, 255, 0, QT_TRANSLATE_NOOP("DrawingScreen", "yellow")},
};

// Set once in viewDidLoad(); neither the pencils nor the eraser change it.
constexpr double brushWidth = 5;

// These texts are only marked for translation here. translated() looks them up when they are
// shown, under the same "DrawingScreen" context, so the two must agree.
const QString noDrawing =
    QStringLiteral(QT_TRANSLATE_NOOP("DrawingScreen", "You have to draw something first!"));
const QString saveErrorTitle = QStringLiteral(QT_TRANSLATE_NOOP("DrawingScreen", "Error"));
const QString saveErrorMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("DrawingScreen", "Image could not be saved.Please try again"));
const QString closeButton = QStringLiteral(QT_TRANSLATE_NOOP("DrawingScreen", "Close"));

QPushButton* toolButton(QWidget* parent, const QString& caption, const QRect& frame)
{
    auto* button = new QPushButton(caption, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(frame);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: #2f5d3a; border: 1px solid #f2e6c9;"
        " border-radius: 6px; font-weight: bold; } QPushButton:pressed { background: #3f7a4d; }"));
    return button;
}

} // namespace

DrawingScreen::DrawingScreen(Platform& platform, Hunt& hunt, QWidget* parent)
    : DetailScreen(platform, tr("DRAWING"), parent), hunt(hunt),
      store(hunt.store)
{
    // viewDidLoad() sets up mainImage, which buildViews() creates.
    buildViews();
    viewDidLoad();
}

void DrawingScreen::buildViews()
{
    const bool compact = platform.storyboard && platform.storyboard->screenSize().height() <= 480;
    const int pageHeight = compact ? 44 : 60;
    // Each row is placed from the one above. The compact layout has the canvas at 76 + 44 + 4 =
    // 124, pencils at 300 and tools at 330, ending at 360; the normal one has 140, 386 and 416,
    // ending at 446.
    const int canvasY = 76 + pageHeight + 4;
    const int canvasHeight = compact ? 170 : 240;
    const int pencilY = canvasY + canvasHeight + 6;
    const int toolY = pencilY + 30;

    chlgView = descriptionView;
    chlgView->setGeometry(20, 76, 280, pageHeight);

    mainImage = new DrawingCanvas(this);
    mainImage->setObjectName(QStringLiteral("mainImage"));
    mainImage->setAccessibleName(tr("Drawing canvas"));
    mainImage->setGeometry(20, canvasY, 280, canvasHeight);

    for (int tag = 0; tag < int(std::size(pencilColours)); ++tag) {
        const Pencil& pencil = pencilColours[tag];
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("pencil%1").arg(tag));
        button->setProperty("tag", tag);
        button->setAccessibleName(tr(pencil.name));
        button->setToolTip(tr(pencil.name));
        button->setCursor(Qt::PointingHandCursor);
        // Ten pencils just fit the canvas's width: the last starts at 22 + 9 * 28 = 274 and ends
        // at 298, while the canvas ends at 300.
        button->setGeometry(22 + tag * 28, pencilY, 24, 24);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: rgb(%1, %2, %3); border: 2px solid #4a2f1b;"
                           " border-radius: 12px; } QPushButton:pressed { border-color: white; }")
                .arg(pencil.red)
                .arg(pencil.green)
                .arg(pencil.blue));
        // The tag is captured by value, since the loop variable is gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, tag] { pencilPressed(tag); });
        pencils << button;
    }

    btnEraser = toolButton(this, tr("Eraser"), QRect(20, toolY, 52, 30));
    btnEraser->setObjectName(QStringLiteral("btnEraser"));
    btnReset = toolButton(this, tr("Reset"), QRect(76, toolY, 52, 30));
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnSave = toolButton(this, tr("Save"), QRect(132, toolY, 56, 30));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnTwitter = toolButton(this, tr("Tweet"), QRect(192, toolY, 52, 30));
    btnTwitter->setObjectName(QStringLiteral("btnTwitter"));
    btnFacebook = toolButton(this, tr("Post"), QRect(248, toolY, 52, 30));
    btnFacebook->setObjectName(QStringLiteral("btnFacebook"));
    btnTwitter->setAccessibleName(tr("Share to Twitter"));
    btnFacebook->setAccessibleName(tr("Share to Facebook"));
    connect(btnEraser, &QPushButton::clicked, this, &DrawingScreen::eraserPressed);
    connect(btnReset, &QPushButton::clicked, this, &DrawingScreen::reset);
    connect(btnSave, &QPushButton::clicked, this, &DrawingScreen::saveAnswer);
    KeyboardNavigation::setDefaultButton(this, {btnSave});
    connect(btnTwitter, &QPushButton::clicked, this, &DrawingScreen::tweetButtonTapped);
    connect(btnFacebook, &QPushButton::clicked, this, &DrawingScreen::fbButtonTapped);
}

void DrawingScreen::viewDidLoad()
{
    // Must match entry 0 of pencilColours, whose name is announced as the starting colour.
    mainImage->setStrokeColor(Qt::black);
    // The pencil in use shows only in the strokes; the canvas says it.
    mainImage->setAccessibleDescription(
        tr("Drawing in %1").arg(QLatin1String(pencilColours[0].name)));
    mainImage->setBrush(brushWidth);
    mainImage->setOpacity(1);
}

void DrawingScreen::viewWillAppear()
{
    // The text is read again at each appearance, whereas getImage() does its work only the first
    // time.
    showDescription(platform.preferences.string(Key::chlgDesc).value_or(QString()));
    getImage();
}

QString DrawingScreen::chlgID() const
{
    return platform.preferences.string(Key::chlgID).value_or(QString());
}

QString DrawingScreen::imageFilePath() const
{
    // Id "12" gives "12.png". An empty documents path would make this relative to the working
    // directory, so saveAnswer() writes the file only when there is a path.
    return QDir(platform.documents.path()).filePath(chlgID() + QStringLiteral(".png"));
}

void DrawingScreen::pencilPressed(int tag)
{
    if (tag < 0 || tag >= int(std::size(pencilColours)))
        return;
    const Pencil& pencil = pencilColours[tag];
    // Also the way out of erasing, as the eraser is just another stroke colour.
    mainImage->setStrokeColor(QColor(pencil.red, pencil.green, pencil.blue));
    mainImage->setAccessibleDescription(tr("Drawing in %1").arg(QLatin1String(pencil.name)));
}

void DrawingScreen::eraserPressed()
{
    // Erasing means drawing in white, not a separate mode; it lasts until a pencil is chosen.
    mainImage->setStrokeColor(Qt::white);
    mainImage->setAccessibleDescription(tr("Erasing"));
    mainImage->setOpacity(1);
}

void DrawingScreen::reset()
{
    mainImage->clear();
}

void DrawingScreen::getImage()
{
    // Only when the screen opens: showing it again after another tab must not swap the strokes
    // drawn since for the stored file.
    if (imageLoaded)
        return;
    // Set before the file is looked for, so a missing or unreadable file is not tried again later.
    imageLoaded = true;
    const QString path = imageFilePath();
    if (!QFile::exists(path))
        return;
    const QImage stored(path);
    // A file that does not decode gives a null image, and the canvas is left as it is.
    if (!stored.isNull())
        mainImage->setMainImage(stored);
}

QImage DrawingScreen::picture() const
{
    return mainImage->snapshot(mainImage->devicePixelRatioF());
}

void DrawingScreen::saveAnswer()
{
    // Once the time is up nothing is written and the screen stays open, which backButtonTapped()
    // has to allow for.
    if (timeIsUp())
        return;
    const QImage drawing = picture();
    // The stored drawing first, whole or not at all. When it cannot be written the earlier one
    // stays, the player hears the save error, and nothing reports success: no album entry to
    // close the screen, no answer that would show the challenge as done.
    // The album gets the same file; with none stored it encodes its own.
    QByteArray png;
    if (!platform.documents.path().isEmpty()) {
        png = PngEncoding::pngRepresentation(drawing);
        // replace() returns an error text, so an empty result means the file was written.
        if (!WholeFile::replace(imageFilePath(), png).isEmpty()) {
            imageDidFinishSavingWithError(QStringLiteral("The drawing could not be stored"));
            return;
        }
    }
    // The screen closes from the album's callback, not from here. Without an album the same
    // handler is called with an error, so the screen stays open.
    if (platform.album)
        platform.album->savePng(
            drawing, png, [this](const QString& error) { imageDidFinishSavingWithError(error); },
            this);
    else
        imageDidFinishSavingWithError(QStringLiteral("No photo album on this device"));
    // Runs whatever the album reports; only a failed file write above skips it.
    updateAnswer();
}

void DrawingScreen::imageDidFinishSavingWithError(const QString& error)
{
    // An empty text means success. Otherwise its wording is not shown: the player gets the same
    // fixed message for the file, the album or a missing album.
    if (!error.isEmpty()) {
        platform.alerts.show(translated("DrawingScreen", saveErrorTitle),
                             translated("DrawingScreen", saveErrorMessage),
                             {translated("DrawingScreen", closeButton)}, {}, this);
        return;
    }
    closeScreen();
}

void DrawingScreen::updateAnswer()
{
    const QString id = chlgID();
    // The answer kept is the challenge id itself, the same text that names the image file. The
    // hunt is signalled only when the row was written.
    if (store.saveAnswer(leadingInteger(id), id) == QuestStore::Write::Written)
        emit hunt.answerRecorded(leadingInteger(id));
}

void DrawingScreen::tweetButtonTapped()
{
    // A null image stands for an empty canvas, and the text passed along is the message for that
    // case.
    Sharing::share(platform, Share::Service::Twitter, mainImage->isEmpty() ? QImage() : picture(),
                   translated("DrawingScreen", noDrawing), this);
}

void DrawingScreen::fbButtonTapped()
{
    Sharing::share(platform, Share::Service::Facebook, mainImage->isEmpty() ? QImage() : picture(),
                   translated("DrawingScreen", noDrawing), this);
}

void DrawingScreen::backButtonTapped()
{
    // The expiry test keeps the way out open: saveAnswer() returns early once time is up and would
    // never close the screen. If a save ends in an error the screen also stays, and the player can
    // empty the canvas with Reset to leave without saving.
    if (!mainImage->isEmpty() && timerExpired != HuntState::expired) {
        saveAnswer(); // closes once the album has the drawing
        return;
    }
    closeScreen();
}
