#include "scan/ScannerControl.h"

#include "app/PreferenceKeys.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "scan/BarcodeDecoder.h"
#include "scan/LightSwitch.h"
#include "scan/ReaderScreen.h"
#include "ui/ImageNamed.h"
#include "ui/Storyboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>

namespace {

const QString watermarkImage = QStringLiteral("lw_watermark.png");
constexpr int toolbarHeight = 60;

} // namespace

ScannerControl::ScannerControl(Platform& platform, SymbolsRead symbolsRead, QObject* parent)
    : QObject(parent), platform(platform), symbolsRead(std::move(symbolsRead))
{
}

ScannerControl::~ScannerControl()
{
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
        barReader->dismiss(false);
        barReader->deleteLater();
    }
    barReader = new ReaderScreen(platform, over->window());
    connect(barReader, &ReaderScreen::codesRead, this, [this](const QStringList& symbolTexts) {
        if (symbolsRead)
            symbolsRead(symbolTexts);
    });
    barReader->setTorchMode(ReaderScreen::TorchMode::Off);
    torchOn = false;
    barReader->setCameraOverlayView(setOverlayPickerView());
    for (const ScannerSetting& setting : BarcodeDecoder::appSettings())
        barReader->setSymbologyConfig(setting.symbology, setting.config, setting.value);
    barReader->present(over, true);
}

QWidget* ScannerControl::setOverlayPickerView()
{
    const QSize screen = screenSize();
    auto* overlay = new QWidget;
    overlay->setObjectName(QStringLiteral("overlayPickerView"));
    overlay->resize(screen);

    auto* toolbar = new QWidget(overlay);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground);
    toolbar->setStyleSheet(QStringLiteral(
        "#toolbar { background: rgba(248, 248, 248, 235); border-top: 1px solid #b2b2b2; }"
        "QToolButton { color: #1f5fbf; background: white; border: 1px solid #9ba6b5;"
        " border-radius: 5px; padding: 5px 12px; font-size: 15px; }"
        "QToolButton:pressed { background: #dde4ee; }"));
    toolbar->setGeometry(0, screen.height() - toolbarHeight, screen.width(), toolbarHeight);
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(10, 0, 12, 0);

    auto* cancel = new QToolButton(toolbar);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setText(QStringLiteral("Cancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    connect(cancel, &QToolButton::clicked, this, &ScannerControl::dismissOverlayView);
    // Escape is a desktop's Cancel.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), overlay), &QShortcut::activated, this,
            &ScannerControl::dismissOverlayView);
    bar->addWidget(cancel);
    bar->addStretch(1); // the flexible space

    auto* torchSwitch = new LightSwitch(toolbar);
    torchSwitch->setObjectName(QStringLiteral("lightSwitch"));
    torchSwitch->setToolTip(QStringLiteral("Torch"));
    torchSwitch->setAccessibleName(QStringLiteral("Torch"));
    torchSwitch->setChecked(false);
    connect(torchSwitch, &QAbstractButton::toggled, this, &ScannerControl::controlLight);
    bar->addWidget(torchSwitch);
    lightSwitch = torchSwitch;

    auto* watermark = new QLabel(overlay);
    watermark->setObjectName(QStringLiteral("imgWatermark"));
    watermark->setGeometry(screen.width() / 2 - 50, 0, 100, 47);
    watermark->setScaledContents(true);
    watermark->setPixmap(imageNamed(watermarkImage)); // none yet: an empty, clear view
    return overlay;
}

void ScannerControl::controlLight()
{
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
    if (barReader)
        barReader->dismiss(true);
}
