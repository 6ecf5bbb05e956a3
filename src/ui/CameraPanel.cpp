/*
 * Feeds a screen with pictures from two sources, the platform's camera and image files, and hands
 * each on as a signal. The camera's signals stay connected for the panel's life, so `started` and
 * `capturing` decide which frames and stills count. A file comes in by the dialog or a drop, and
 * both lead to openImageFile(), which reads it at once or on a worker and reports through
 * pictureRead(). A change to the hint or the note runs layOut() again, because the hint's place
 * depends on the panel's height.
 */
#include "ui/CameraPanel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/Camera.h"
#include "platform/PictureFiles.h"
#include "platform/Platform.h"
#include "ui/AppFonts.h"
#include "ui/AppLook.h"
#include "ui/WaitPrompt.h"

CameraPanel::CameraPanel(Platform& platform, QWidget* screen, QWidget* previewParent,
                         const Texts& texts)
    : QObject(screen), platform(platform), screen(screen), texts(texts)
{
    cameraView = new QLabel(previewParent);
    cameraView->setObjectName(QStringLiteral("cameraView"));
    cameraView->setAccessibleName(tr("Camera view"));
    cameraView->setAlignment(Qt::AlignCenter);

    noCameraView = new QWidget(screen);
    noCameraView->setObjectName(QStringLiteral("noCameraView"));
    noCameraView->setAttribute(Qt::WA_StyledBackground);
    noCameraView->setStyleSheet(
        QStringLiteral("#noCameraView { background: rgba(255, 255, 255, 30); border-radius: 12px; }"
                       "QLabel { color: white; }") +
        AppLook::buttonStyle());
    const QFont face = AppFonts::font(AppFonts::body, 14);
    // Named in the sheet, which would otherwise hand the note the application's face.
    noCameraView->setStyleSheet(
        noCameraView->styleSheet() +
        QStringLiteral("#lblNoCamera { font-family: \"%1\"; font-size: %2px; }")
            .arg(face.family())
            .arg(face.pixelSize()));
    auto* layout = new QVBoxLayout(noCameraView);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    lblNoCamera = new QLabel(texts.noCamera, noCameraView);
    lblNoCamera->setObjectName(QStringLiteral("lblNoCamera"));
    lblNoCamera->setAlignment(Qt::AlignCenter);
    lblNoCamera->setWordWrap(true);
    lblNoCamera->setFont(face); // measured in it before the sheet reaches the note too
    layout->addWidget(lblNoCamera);
    btnOpenImage = new QPushButton(tr("Open Image…"), noCameraView);
    btnOpenImage->setObjectName(QStringLiteral("btnOpenImage"));
    btnOpenImage->setCursor(Qt::PointingHandCursor);
    btnOpenImage->setFont(face);
    layout->addWidget(btnOpenImage, 0, Qt::AlignHCenter);
    connect(btnOpenImage, &QPushButton::clicked, this, &CameraPanel::openImage);

    lblHint = new QLabel(screen);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setTextFormat(Qt::PlainText); // may name a picked file
    lblHint->setAlignment(Qt::AlignCenter);
    lblHint->setWordWrap(true);
    lblHint->setStyleSheet(QStringLiteral("color: #ffd98a; background: rgba(255, 190, 60, 45);"
                                          " border-radius: 8px; padding: 6px;"));
    lblHint->setFont(AppFonts::font(AppFonts::body, 13));
    lblHint->hide();

    if (platform.camera && platform.camera->isAvailable()) {
        // `device` stays null without a usable camera, and the methods that drive the camera test
        // it first.
        device = platform.camera;
        // The camera outlives this screen and serves other screens too: only a started panel
        // shows its pictures or takes its stills.
        connect(device, &Camera::frameArrived, this, &CameraPanel::showFrame);
        connect(device, &Camera::stillCaptured, this, [this](const QImage& image) {
            if (!started || !capturing)
                return;
            capturing = false;
            emit stillTaken(image);
        });
        connect(device, &Camera::stillFailed, this, [this](const QString& message) {
            if (!capturing)
                return;
            capturing = false;
            showHint(message);
        });
        connect(device, &Camera::errorOccurred, this, &CameraPanel::cameraFailed);
    }
    noCameraView->setVisible(!device);
}

// Stops the camera only if this panel has it running, since another screen may be using it by now.
CameraPanel::~CameraPanel()
{
    if (device && started)
        device->stop();
}

void CameraPanel::start()
{
    started = true;
    // A still that was pending at stop() is dropped when it arrives and leaves the flag set;
    // without this reset captureStill() would refuse from then on.
    capturing = false;
    showHint(QString());
    if (device)
        device->start();
}

void CameraPanel::stop()
{
    if (!started)
        return;
    started = false;
    // Disowns a read in progress. The worker still runs to its end, but its watcher no longer
    // matches and the picture is dropped.
    readingWatcher = nullptr;
    if (waitPrompt)
        waitPrompt->remove();
    if (device)
        device->stop();
}

void CameraPanel::setTorch(bool on)
{
    if (device)
        device->setTorch(on);
}

void CameraPanel::captureStill()
{
    if (!device || capturing || !started)
        return;
    // Set before the call, so that an answer given from within it would still be taken as ours.
    capturing = true;
    device->captureStill();
}

void CameraPanel::openImage()
{
    AppLook::dressFileDialog(PictureFiles::openDialog(
        screen, platform.settings, [this](const QString& path) { openImageFile(path); }));
}

void CameraPanel::openImageFile(const QString& path)
{
    // The direct path blocks until the file is decoded and does not ask whether the panel is
    // started.
    if (!readsOffThread) {
        const PictureFiles::Picture picture = PictureFiles::load(path);
        pictureRead(picture.image, picture.error);
        return;
    }
    if (readingWatcher || !started)
        return; // the prompt is up: one picture at a time; or no longer taking any
    showHint(QString());
    waitPrompt = WaitPrompt::showOver(screen);
    auto* watcher = new QFutureWatcher<PictureFiles::Picture>(this);
    readingWatcher = watcher;
    // Connected before the future is set, so that a read that ends quickly cannot finish
    // unnoticed.
    connect(watcher, &QFutureWatcher<PictureFiles::Picture>::finished, this, [this, watcher] {
        watcher->deleteLater();
        // Cancelled meanwhile (stop): the picture is no longer wanted.
        if (readingWatcher != watcher)
            return;
        // Cleared before the picture is reported, so that a receiver of pictureOpened can open the
        // next file straight away.
        readingWatcher = nullptr;
        if (waitPrompt)
            waitPrompt->remove();
        const PictureFiles::Picture picture = watcher->result();
        pictureRead(picture.image, picture.error);
    });
    // The worker gets its own copy of the path and touches nothing of the panel, which may be gone
    // before the read ends.
    watcher->setFuture(QtConcurrent::run([path] { return PictureFiles::load(path); }));
}

void CameraPanel::pictureRead(const QImage& image, const QString& error)
{
    if (image.isNull()) {
        showHint(error);
        return;
    }
    showHint(QString());
    emit pictureOpened(image);
}

QString CameraPanel::hint() const
{
    // Asks whether the label itself was hidden, not whether it can be seen, so the hint is also
    // given while the screen is not showing.
    return lblHint->isHidden() ? QString() : lblHint->text();
}

void CameraPanel::showHint(const QString& text)
{
    lblHint->setText(text);
    lblHint->setVisible(!text.isEmpty());
    layOut();
}

void CameraPanel::showFrame(const CameraFrame& frame)
{
    if (!started)
        return;
    // The preview is asked for in device pixels and then tagged with the ratio: a view of 300 by
    // 400 at ratio 2 asks for 600 by 800, which is drawn at 300 by 400 again and stays sharp.
    const qreal ratio = cameraView->devicePixelRatioF();
    const QImage picture = frame.preview(cameraView->size() * ratio);
    if (picture.isNull())
        return;
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(ratio);
    cameraView->setPixmap(pixmap);
}

// Brings up the panel with "Open Image…" in place of a working camera. `device` is kept, so a
// later start() still reaches it, but the panel stays up.
void CameraPanel::cameraFailed(const QString& message)
{
    qWarning("Camera error: %s", qUtf8Printable(message));
    lblNoCamera->setText(texts.cameraFailed);
    noCameraView->show();
    layOut();
}

void CameraPanel::layOut()
{
    const int width = screen->width();
    // At least 20 pixels stay free on each side, up to a width of 260: a screen 320 wide gives 260
    // at x 30, one 280 wide gives 240 at x 20.
    const int panelWidth = qMin(width - 40, 260);
    noCameraView->setFixedWidth(panelWidth);
    // Measured in the style sheet's face, not the one the label had before it was polished.
    noCameraView->ensurePolished();
    // At the width it has, not the wider one its size hint asks for (adjustSize measures the
    // wrapped note there and so gives it too few lines).
    noCameraView->resize(panelWidth, noCameraView->layout()->totalHeightForWidth(panelWidth));
    // The panel must have its final height here, as the hint hangs from its lower edge. On a
    // screen 568 high a panel of 120 goes to y 204, its bottom() is 323 and the hint starts at
    // 339.
    noCameraView->move((width - panelWidth) / 2,
                       screen->height() / 2 - noCameraView->height() / 2 - 20);
    lblHint->setFixedWidth(panelWidth);
    lblHint->adjustSize();
    lblHint->move((width - panelWidth) / 2, noCameraView->geometry().bottom() + 16);
    noCameraView->raise();
    lblHint->raise();
}

// Qt delivers a drop only to a widget that accepted the drag on entry, so both handlers use the
// same test.
void CameraPanel::dragEnter(QDragEnterEvent* event)
{
    if (PictureFiles::firstLocalFile(event->mimeData()))
        event->acceptProposedAction();
}

void CameraPanel::drop(QDropEvent* event)
{
    if (const auto path = PictureFiles::firstLocalFile(event->mimeData())) {
        event->acceptProposedAction();
        openImageFile(*path);
    }
}
