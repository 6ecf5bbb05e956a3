/*
 * Shows the reader screen, which slides up over its host's window, and passes on the texts of the
 * codes it reads. Camera frames go two ways: to showFrame() for the picture, and to the decoder,
 * which is attached only from present() to dismiss(). Opened and dropped pictures go through
 * openImageFile() into the same decoder, so both kinds of input end in symbolsFound(). The
 * presented flag gates the preview and tells the end of a slide whether to hide the widget.
 */
#include "scan/LWBarReaderViewController.h"

#include "platform/Camera.h"
#include "platform/PhoneArea.h"
#include "platform/PictureFiles.h"
#include "platform/Platform.h"
#include "platform/Settings.h"
#include "ui/Animations.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString noCameraText =
    QStringLiteral("No camera on this device.\nOpen a picture of a Quest Code, or drop one here.");
const QString noCodeText = QStringLiteral("No code found in that image");
const QString cameraFailedText = QStringLiteral("The camera is not available.\nOpen a picture of "
                                                "a Quest Code, or drop one here.");
constexpr double slideSeconds = 0.3;

} // namespace

LWBarReaderViewController::LWBarReaderViewController(Platform& platform, QWidget* parent)
    : QWidget(parent), platform(platform)
{
    setObjectName(QStringLiteral("barReader"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("LWBarReaderViewController { background: black; }"));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    rootView = new QWidget(this);
    rootView->setObjectName(QStringLiteral("readerRootView"));
    rootView->setGeometry(0, 0, 320, 480);
    cameraView = new QLabel(rootView);
    cameraView->setObjectName(QStringLiteral("cameraView"));
    cameraView->setAlignment(Qt::AlignCenter);

    // Must come before the first layOut() or showHint(), which use the panel and lblHint without a
    // null check.
    buildNoCameraView();

    slide = new QPropertyAnimation(this, "pos", this);
    // One animation serves both directions. A slide out ends with presented already false, so only
    // that one hides the widget.
    connect(slide, &QPropertyAnimation::finished, this, [this] {
        if (!presented)
            hide();
    });

    connect(&decoder, &FrameDecoder::symbolsFound, this, &LWBarReaderViewController::symbolsFound);
    connect(&decoder, &FrameDecoder::imageHasNoCode, this, [this] { showHint(noCodeText); });

    // Availability is asked only here. Without a camera the pointer stays null for the life of the
    // screen, and the panel is shown instead.
    if (platform.camera && platform.camera->isAvailable())
        startCamera();
    noCameraView->setVisible(!camera);
    layOut();
}

LWBarReaderViewController::~LWBarReaderViewController()
{
    // Deleting an open reader has to stop the camera as dismiss() would. A closed reader leaves it
    // alone, since another screen may be using it by then.
    if (camera && presented)
        camera->stop();
}

void LWBarReaderViewController::buildNoCameraView()
{
    noCameraView = new QWidget(this);
    noCameraView->setObjectName(QStringLiteral("noCameraView"));
    noCameraView->setAttribute(Qt::WA_StyledBackground);
    noCameraView->setStyleSheet(
        QStringLiteral("#noCameraView { background: rgba(255, 255, 255, 30); border-radius: 12px; }"
                       "QLabel { color: white; font-size: 14px; }") +
        PictureFiles::panelButtonStyle);
    auto* layout = new QVBoxLayout(noCameraView);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    lblNoCamera = new QLabel(noCameraText, noCameraView);
    lblNoCamera->setObjectName(QStringLiteral("lblNoCamera"));
    lblNoCamera->setAlignment(Qt::AlignCenter);
    lblNoCamera->setWordWrap(true);
    layout->addWidget(lblNoCamera);
    btnOpenImage = new QPushButton(QStringLiteral("Open Image…"), noCameraView);
    btnOpenImage->setObjectName(QStringLiteral("btnOpenImage"));
    btnOpenImage->setCursor(Qt::PointingHandCursor);
    layout->addWidget(btnOpenImage, 0, Qt::AlignHCenter);
    connect(btnOpenImage, &QPushButton::clicked, this, &LWBarReaderViewController::openImage);

    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setTextFormat(Qt::PlainText); // may name a picked file
    lblHint->setAlignment(Qt::AlignCenter);
    lblHint->setWordWrap(true);
    lblHint->setStyleSheet(QStringLiteral("color: #ffd98a; background: rgba(255, 190, 60, 45);"
                                          " border-radius: 8px; padding: 6px; font-size: 13px;"));
    lblHint->hide();
}

bool LWBarReaderViewController::hasCamera() const
{
    return camera != nullptr;
}

void LWBarReaderViewController::startCamera()
{
    camera = platform.camera;
    // The camera outlives this screen and serves other screens too: the decoder listens only
    // while the reader is up, so a closed reader never reads another screen's pictures.
    connect(camera, &Camera::frameArrived, this, &LWBarReaderViewController::showFrame);
    connect(camera, &Camera::errorOccurred, this, [this](const QString& message) {
        qWarning("Camera error: %s", qUtf8Printable(message));
        cameraFailed();
    });
}

void LWBarReaderViewController::cameraFailed()
{
    // The camera pointer stays set after a failure, so hasCamera() remains true and dismiss()
    // still stops the camera; the panel now offers pictures as well.
    lblNoCamera->setText(cameraFailedText);
    noCameraView->show();
    stackViews();
}

void LWBarReaderViewController::showFrame(const CameraFrame& frame)
{
    // This connection lasts as long as the screen, unlike the decoder's, so frames meant for
    // another screen arrive here too.
    if (!presented)
        return;
    // The size is asked for in device pixels and the pixmap tagged with the ratio: a 320 by 480
    // view at ratio 2 asks for 640 by 960 pixels, yet they are drawn at the view's own scale.
    const QImage picture = frame.preview(cameraView->size() * devicePixelRatioF());
    if (picture.isNull())
        return;
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    cameraView->setPixmap(pixmap);
}

void LWBarReaderViewController::setTorchMode(TorchMode mode)
{
    torch = mode;
    if (camera)
        camera->setTorch(mode == TorchMode::On);
}

void LWBarReaderViewController::setCameraOverlayView(QWidget* overlay)
{
    // The reader owns its overlay: a replaced one is deleted, passing the current one again keeps
    // it, and null removes it.
    if (overlayView && overlayView != overlay)
        delete overlayView.data();
    overlayView = overlay;
    if (overlay) {
        overlay->setParent(this);
        overlay->show();
    }
    layOut();
}

void LWBarReaderViewController::setSymbologyConfig(zbar::zbar_symbol_type_t symbology,
                                                   zbar::zbar_config_t config, int value)
{
    // Appended, not replaced, because later settings win: All set to 0 and then QrCode set to 1
    // leaves only QR codes on. A decode already running keeps the settings it started with.
    ScannerSettings settings = decoder.settings();
    settings.append({symbology, config, value});
    decoder.setScannerSettings(settings);
}

void LWBarReaderViewController::present(QWidget* host, bool animated)
{
    // The reader becomes a child of the top-level window, not of the host. Changing the parent
    // hides a widget, so show() has to come after this.
    QWidget* window = host->window();
    if (parentWidget() != window)
        setParent(window);
    // A slide out that is still running would go on moving the widget down.
    slide->stop();
    presented = true;
    decoder.rearm();
    showHint(QString());
    const QRect area = phoneArea(window);
    resize(area.size());
    // QRect::bottom() is the last row inside the area, hence the + 1: an area with top 0 and
    // height 480 has bottom 479, and the slide starts at 480, just out of sight.
    move(area.left(), animated ? area.bottom() + 1 : area.top());
    show();
    raise();
    setFocus();
    if (camera) {
        decoder.setCamera(camera);
        camera->start();
    }
    if (animated) {
        slide->setDuration(platform.animations.milliseconds(slideSeconds));
        slide->setStartValue(pos());
        slide->setEndValue(phoneArea(window).topLeft());
        slide->start();
    }
}

void LWBarReaderViewController::dismiss(bool animated)
{
    if (!presented)
        return;
    presented = false;
    decoder.setCamera(nullptr);
    if (camera)
        camera->stop();
    slide->stop();
    // Without a parent there is no area to slide out of, so the widget is hidden at once.
    if (!animated || !parentWidget()) {
        hide();
        return;
    }
    slide->setDuration(platform.animations.milliseconds(slideSeconds));
    slide->setStartValue(pos());
    slide->setEndValue(QPoint(pos().x(), phoneArea(parentWidget()).bottom() + 1));
    slide->start();
}

void LWBarReaderViewController::openImage()
{
    PictureFiles::openDialog(this, platform.settings,
                             [this](const QString& path) { openImageFile(path); });
}

void LWBarReaderViewController::openImageFile(const QString& path)
{
    const PictureFiles::Picture picture = PictureFiles::load(path);
    const QImage& image = picture.image;
    if (image.isNull()) {
        showHint(picture.error);
        return;
    }
    // The old hint goes first because the result comes later; if the picture holds no code,
    // imageHasNoCode puts up a new one.
    showHint(QString());
    decoder.decodeImage(image);
}

QString LWBarReaderViewController::hint() const
{
    // isHidden() looks at the label's own state, so the hint can be read even while the reader
    // itself is not on screen.
    return lblHint->isHidden() ? QString() : lblHint->text();
}

void LWBarReaderViewController::symbolsFound(const QList<Symbol>& symbols)
{
    QStringList texts;
    // The order found is kept; the symbology names are left behind.
    for (const Symbol& symbol : symbols)
        texts.append(symbol.data);
    emit didFinishPickingMediaWithInfo(texts);
}

void LWBarReaderViewController::showHint(const QString& text)
{
    lblHint->setText(text);
    lblHint->setVisible(!text.isEmpty());
    layOut();
}

void LWBarReaderViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void LWBarReaderViewController::layOut()
{
    // Presented, the root view fills the screen as a modal screen's root view does.
    if (isVisible() || presented)
        rootView->setGeometry(rect());
    cameraView->setGeometry(rootView->rect());
    if (overlayView)
        overlayView->setGeometry(rect());
    // A width of 320 gives min(280, 260) = 260 and a left edge at 30; below 300 the panel shrinks
    // and keeps 20 on each side.
    const int panelWidth = qMin(width() - 40, 260);
    // The width is fixed before adjustSize() because the height of wrapped text depends on it.
    noCameraView->setFixedWidth(panelWidth);
    noCameraView->adjustSize();
    noCameraView->move((width() - panelWidth) / 2, height() / 2 - noCameraView->height() / 2 - 20);
    lblHint->setFixedWidth(panelWidth);
    lblHint->adjustSize();
    // Placed from the panel's geometry, which is kept current even while the panel is hidden, so
    // the panel must be laid out first.
    lblHint->move((width() - panelWidth) / 2, noCameraView->geometry().bottom() + 16);
    stackViews();
}

void LWBarReaderViewController::stackViews()
{
    // The overlay covers the camera picture; the reader's own notes and buttons stay on top.
    rootView->lower();
    // Each raise() goes to the very top, so the order of these calls is the stacking order, with
    // the hint last and highest.
    if (overlayView)
        overlayView->raise();
    noCameraView->raise();
    lblHint->raise();
}

void LWBarReaderViewController::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers a drop only after the drag was accepted, so this test matches the one in
    // dropEvent().
    if (PictureFiles::firstLocalFile(event->mimeData()))
        event->acceptProposedAction();
}

void LWBarReaderViewController::dropEvent(QDropEvent* event)
{
    if (const auto path = PictureFiles::firstLocalFile(event->mimeData())) {
        event->acceptProposedAction();
        openImageFile(*path);
    }
}
