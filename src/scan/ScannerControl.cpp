/*
 * Sets up a new reader for a scan, with its torch, overlay and symbology settings in place before
 * it is presented. Decoded texts return through codesRead to the callback given at construction; a
 * read does not close the reader here, so the receiver calls dismissReader() when it is done. The
 * overlay's switch leads to controlLight(), and Cancel and Escape lead to dismissOverlayView().
 * Reader and switch are owned by other widgets, so both are held in QPointers and checked before
 * use.
 */
#include "scan/ScannerControl.h"

#include "app/PreferenceKeys.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "scan/BarcodeDecoder.h"
#include "scan/LightSwitch.h"
#include "scan/ReaderScreen.h"
#include "ui/AppFonts.h"
#include "ui/AppLook.h"
#include "ui/ImageNamed.h"
#include "ui/Storyboard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>

namespace {

const QString logoImage = QStringLiteral("lw_logo.png");
constexpr int toolbarHeight = 60;

} // namespace

ScannerControl::ScannerControl(Platform& platform, SymbolsRead symbolsRead, QObject* parent)
    : QObject(parent), platform(platform), symbolsRead(std::move(symbolsRead))
{
}

ScannerControl::~ScannerControl()
{
    // The reader is a child of the window, not of this object, so it has to be deleted here; if
    // the window went first, the pointer is null and the delete does nothing.
    delete barReader.data();
}

QSize ScannerControl::screenSize() const
{
    return platform.storyboard->screenSize();
}

void ScannerControl::scanButtonTapped(QWidget* over)
{
    if (platform.preferences.string(Key::teamPromptPresent) == yes)
        return;
    if (!over)
        return;

    // One reader at a time: the last one is replaced, not reused.
    if (barReader) {
        // Closing without animation hides the old reader at once, while deleteLater() lets any of
        // its code still running finish before it is destroyed.
        barReader->dismiss(false);
        barReader->deleteLater();
    }
    barReader = new ReaderScreen(platform, over->window());
    connect(barReader, &ReaderScreen::codesRead, this, [this](const QStringList& symbolTexts) {
        // Calling an empty std::function throws, so a control built without a receiver drops the
        // texts.
        if (symbolsRead)
            symbolsRead(symbolTexts);
    });
    barReader->setTorchMode(ReaderScreen::TorchMode::Off);
    // The new overlay's switch starts unchecked, so the remembered state is reset to match it.
    torchOn = false;
    barReader->setCameraOverlayView(setOverlayPickerView());
    for (const ScannerSetting& setting : BarcodeDecoder::appSettings())
        barReader->setSymbologyConfig(setting.symbology, setting.config, setting.value);
    barReader->present(over, true);
}

QWidget* ScannerControl::setOverlayPickerView()
{
    // The overlay is made without a parent; setCameraOverlayView() gives it to the reader, which
    // then owns it and the controls inside.
    const QSize screen = screenSize();
    auto* overlay = new QWidget;
    overlay->setObjectName(QStringLiteral("overlayPickerView"));
    overlay->resize(screen);

    auto* toolbar = new QWidget(overlay);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground);
    // The paper and green buttons of the home screen, not a desktop tool bar.
    toolbar->setStyleSheet(
        QStringLiteral("#toolbar { background: rgba(251, 246, 233, 235);"
                       " border-top: 1px solid #c9b48a; }"
                       "QLabel { color: %1; }")
            .arg(AppLook::ink) +
        AppLook::buttonStyle());
    AppLook::useBodyFace(toolbar, 14);
    // On a 320 x 480 screen the toolbar starts at y 420 and fills the last 60 rows.
    toolbar->setGeometry(0, screen.height() - toolbarHeight, screen.width(), toolbarHeight);
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(10, 0, 12, 0);

    auto* cancel = new QToolButton(toolbar);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setText(QCoreApplication::translate("Alerts", "Cancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    connect(cancel, &QToolButton::clicked, this, &ScannerControl::dismissOverlayView);
    // Escape is a desktop's Cancel.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), overlay), &QShortcut::activated, this,
            &ScannerControl::dismissOverlayView);
    bar->addWidget(cancel);
    bar->addStretch(1); // the flexible space

    // A switch alone says nothing of what it turns on.
    auto* torchLabel = new QLabel(tr("Torch"), toolbar);
    torchLabel->setObjectName(QStringLiteral("lblTorch"));
    bar->addWidget(torchLabel);
    bar->addSpacing(6);
    auto* torchSwitch = new LightSwitch(toolbar);
    torchSwitch->setObjectName(QStringLiteral("lightSwitch"));
    torchSwitch->setToolTip(tr("Torch"));
    torchSwitch->setAccessibleName(tr("Torch"));
    torchSwitch->setChecked(false);
    connect(torchSwitch, &QAbstractButton::toggled, this, &ScannerControl::controlLight);
    bar->addWidget(torchSwitch);
    // Replaces the pointer to the previous overlay's switch, so controlLight() follows the one now
    // on screen.
    lightSwitch = torchSwitch;
    torchLabel->setBuddy(torchSwitch);

    auto* watermark = new QLabel(overlay);
    watermark->setObjectName(QStringLiteral("imgWatermark"));
    watermark->setAccessibleName(tr("Larkway logo"));
    // Centres the 100-wide badge: on a 320-wide screen it starts at x 110.
    watermark->setGeometry(screen.width() / 2 - 50, 0, 100, 47);
    // The home screen's logo, whole, in the badge's height.
    watermark->setAlignment(Qt::AlignCenter);
    const QPixmap logo = imageNamed(logoImage);
    if (!logo.isNull()) {
        // Scaling works in device pixels: at a ratio of 2 the logo is made 94 pixels high, and
        // setting the ratio on the result shows it as 47.
        QPixmap badge =
            logo.scaledToHeight(int(47 * logo.devicePixelRatio()), Qt::SmoothTransformation);
        badge.setDevicePixelRatio(logo.devicePixelRatio());
        watermark->setPixmap(badge);
    }
    return overlay;
}

void ScannerControl::controlLight()
{
    // Reads as off when the switch has gone along with its overlay.
    torchOn = lightSwitch && lightSwitch->isChecked();
    if (barReader)
        barReader->setTorchMode(torchOn ? ReaderScreen::TorchMode::On
                                        : ReaderScreen::TorchMode::Off);
}

void ScannerControl::dismissOverlayView()
{
    dismissReader();
}

void ScannerControl::dismissReader()
{
    // The reader is only closed, not deleted; it lives on until the next scan replaces it, its
    // window goes or this object is destroyed.
    if (barReader)
        barReader->dismiss(true);
}

ReaderScreen* ScannerControl::reader() const
{
    return barReader;
}
