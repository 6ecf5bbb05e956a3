/*
 * Runs a full-window reader that turns camera frames or opened pictures into a list of code texts.
 * The camera panel supplies both kinds of input, the frame decoder reads them, and symbolsFound()
 * passes the texts on through codesRead; the screen stays open until dismiss() is called. The
 * presented flag, not visibility, says whether the reader is open, because the screen is still
 * visible while it slides away. One animation serves both directions and relies on that flag when
 * it ends.
 */
#include "scan/ReaderScreen.h"
#include "platform/Translation.h"

#include "platform/PhoneArea.h"
#include "platform/Platform.h"
#include "ui/Animations.h"
#include "ui/CameraPanel.h"

#include <QLabel>
#include <QPropertyAnimation>

namespace {

// Only marked for translation here and looked up when a reader is built, because file-scope
// constants are set up before a translator is installed.
const CameraPanel::Texts panelTexts = {
    QStringLiteral(QT_TRANSLATE_NOOP(
        "ReaderScreen",
        "No camera on this device.\nOpen a picture of a Quest Code, or drop one here.")),
    QStringLiteral(QT_TRANSLATE_NOOP("ReaderScreen",
                                     "The camera is not available.\nOpen a picture of a Quest "
                                     "Code, or drop one here.")),
};
const QString noCodeText =
    QStringLiteral(QT_TRANSLATE_NOOP("ReaderScreen", "No code found in that image"));
constexpr double slideSeconds = 0.3;

} // namespace

ReaderScreen::ReaderScreen(Platform& platform, QWidget* parent)
    : QWidget(parent), platform(platform)
{
    setObjectName(QStringLiteral("barReader"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ReaderScreen { background: black; }"));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    rootView = new QWidget(this);
    rootView->setObjectName(QStringLiteral("readerRootView"));
    rootView->setGeometry(0, 0, 320, 480);
    // The preview lies in the root view; the panel, like the overlay, on the reader.
    panel = new CameraPanel(platform, this, rootView,
                            {translated("ReaderScreen", panelTexts.noCamera),
                             translated("ReaderScreen", panelTexts.cameraFailed)});
    connect(panel, &CameraPanel::pictureOpened, &decoder, &FrameDecoder::decodeImage);

    slide = new QPropertyAnimation(this, "pos", this);
    // This fires after sliding in as well as out, so the flag decides: only a closed reader is
    // hidden at the end.
    connect(slide, &QPropertyAnimation::finished, this, [this] {
        if (!presented)
            hide();
    });

    connect(&decoder, &FrameDecoder::symbolsFound, this, &ReaderScreen::symbolsFound);
    connect(&decoder, &FrameDecoder::imageHasNoCode, this,
            [this] { panel->showHint(translated("ReaderScreen", noCodeText)); });
    layOut();
}

ReaderScreen::~ReaderScreen() = default;

bool ReaderScreen::hasCamera() const
{
    return panel->camera() != nullptr;
}

void ReaderScreen::setTorchMode(TorchMode mode)
{
    torch = mode;
    panel->setTorch(mode == TorchMode::On);
}

void ReaderScreen::setCameraOverlayView(QWidget* overlay)
{
    // Passing the current overlay again must not delete it; passing null removes the old one and
    // leaves none.
    if (overlayView && overlayView != overlay)
        delete overlayView.data();
    overlayView = overlay;
    if (overlay) {
        overlay->setParent(this);
        overlay->show();
    }
    layOut();
}

void ReaderScreen::setSymbologyConfig(Symbology symbology, ScannerConfig config, int value)
{
    // The decoder takes a whole list, so the new entry is added to a copy and the copy handed
    // back; repeated calls add up.
    ScannerSettings settings = decoder.settings();
    settings.append({symbology, config, value});
    decoder.setScannerSettings(settings);
}

void ReaderScreen::present(QWidget* host, bool animated)
{
    QWidget* window = host->window();
    // Reparenting hides a widget and moves it to the origin, so this comes before the placing and
    // show() below.
    if (parentWidget() != window)
        setParent(window);
    slide->stop();
    // Set before the resize, since layOut() keeps the root view at 320 x 480 until the reader is
    // presented or visible. It also keeps the screen from being hidden when the slide in ends.
    presented = true;
    decoder.rearm();
    const QRect area = phoneArea(window);
    resize(area.size());
    // QRect::bottom() is the last row inside: for an area 480 high at top 0 it is 479, so the
    // slide starts at 480, just out of sight.
    move(area.left(), animated ? area.bottom() + 1 : area.top());
    show();
    raise();
    setFocus();
    decoder.setCamera(panel->camera());
    panel->start();
    if (animated) {
        slide->setDuration(platform.animations.milliseconds(slideSeconds));
        slide->setStartValue(pos());
        slide->setEndValue(phoneArea(window).topLeft());
        slide->start();
    }
}

void ReaderScreen::dismiss(bool animated)
{
    if (!presented)
        return;
    // Cleared before the slide so that its end hides the screen. If present() is called meanwhile,
    // it stops the slide and sets the flag again, and the screen stays.
    presented = false;
    decoder.setCamera(nullptr);
    panel->stop();
    slide->stop();
    // With no slide there is no finished signal to do the hiding, and without a parent there is no
    // area to slide out of.
    if (!animated || !parentWidget()) {
        hide();
        return;
    }
    slide->setDuration(platform.animations.milliseconds(slideSeconds));
    slide->setStartValue(pos());
    slide->setEndValue(QPoint(pos().x(), phoneArea(parentWidget()).bottom() + 1));
    slide->start();
}

void ReaderScreen::openImage()
{
    panel->openImage();
}

void ReaderScreen::openImageFile(const QString& path)
{
    panel->openImageFile(path);
}

QString ReaderScreen::hint() const
{
    return panel->hint();
}

void ReaderScreen::symbolsFound(const QList<Symbol>& symbols)
{
    QStringList texts;
    for (const Symbol& symbol : symbols)
        texts.append(symbol.data);
    emit codesRead(texts);
}

void ReaderScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void ReaderScreen::layOut()
{
    // Presented, the root view fills the screen as a modal screen's root view does.
    if (isVisible() || presented)
        rootView->setGeometry(rect());
    // The preview takes its size from the root view, so the root view has to be resized first.
    panel->preview()->setGeometry(rootView->rect());
    if (overlayView)
        overlayView->setGeometry(rect());
    stackViews();
}

void ReaderScreen::stackViews()
{
    // The overlay covers the camera picture; the reader's own notes and buttons stay on top.
    rootView->lower();
    if (overlayView)
        overlayView->raise();
    panel->layOut();
}

void ReaderScreen::dragEnterEvent(QDragEnterEvent* event)
{
    panel->dragEnter(event);
}

void ReaderScreen::dropEvent(QDropEvent* event)
{
    panel->drop(event);
}
