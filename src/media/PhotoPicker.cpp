/*
 * Shows a camera screen over the host's phone area and reports what the player chose. Capturing,
 * opening files and taking drops are handed to one CameraPanel; an opened file and a captured
 * still both come back through its signals and leave as photoPicked. The Cancel button and Escape
 * emit didCancel. Neither signal closes the screen, so the owner must call dismiss(), which stops
 * the panel that present() started. The presented flag keeps a shutter press or a second dismiss()
 * from reaching the panel while the screen is closed.
 */
#include "media/PhotoPicker.h"
#include "platform/Translation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/PhoneArea.h"
#include "ui/AppLook.h"
#include "ui/CameraPanel.h"

namespace {

// QT_TRANSLATE_NOOP only marks these for extraction. They are built during static initialisation,
// before a translator can be installed, so the constructor does the lookup.
const CameraPanel::Texts panelTexts = {
    QStringLiteral(QT_TRANSLATE_NOOP("PhotoPicker",
                                     "No camera on this device.\nOpen a photo, or drop one here.")),
    QStringLiteral(QT_TRANSLATE_NOOP(
        "PhotoPicker", "The camera is not available.\nOpen a photo, or drop one here.")),
};

} // namespace

PhotoPicker::PhotoPicker(Platform& platform, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("photoPicker"));
    setAttribute(Qt::WA_StyledBackground);
    // The paper and green buttons of the home screen, not a desktop tool bar.
    setStyleSheet(
        QStringLiteral("PhotoPicker { background: black; }"
                       "#pickerBar { background: %1; border-top: 1px solid #c9b48a; }")
            .arg(AppLook::paper) +
        AppLook::buttonStyle());
    AppLook::useBodyFace(this, 14);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    panel = new CameraPanel(platform, this, this,
                            {translated("PhotoPicker", panelTexts.noCamera),
                             translated("PhotoPicker", panelTexts.cameraFailed)});
    // A photo file is full-size: read on a worker, under the wait prompt.
    panel->setReadsOffThread(true);
    connect(panel, &CameraPanel::pictureOpened, this,
            [this](const QImage& image) { emit photoPicked(imageType, image); });
    connect(panel, &CameraPanel::stillTaken, this,
            [this](const QImage& image) { emit photoPicked(imageType, image); });

    bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pickerBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The buttons are children of the picker, not of the bar, so layOut() places them in the
    // picker's coordinates.
    btnShutter = new QPushButton(tr("Take Photo"), this);
    btnShutter->setObjectName(QStringLiteral("btnShutter"));
    connect(btnShutter, &QPushButton::clicked, this, &PhotoPicker::takePhoto);
    btnCancel = new QPushButton(QCoreApplication::translate("Alerts", "Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &PhotoPicker::didCancel);
    for (QPushButton* button : {btnShutter, btnCancel})
        button->setCursor(Qt::PointingHandCursor);
    // Decided once, here: without a camera the shutter stays hidden and files are the only source.
    btnShutter->setVisible(hasCamera());
}

PhotoPicker::~PhotoPicker() = default;

bool PhotoPicker::hasCamera() const
{
    return panel->camera() != nullptr;
}

void PhotoPicker::present(QWidget* host)
{
    QWidget* window = host->window();
    // Reparenting hides a widget, so this has to come before show().
    if (parentWidget() != window)
        setParent(window);
    presented = true;
    setGeometry(phoneArea(window));
    show();
    raise();
    setFocus();
    panel->start();
}

void PhotoPicker::dismiss()
{
    if (!presented)
        return;
    presented = false;
    panel->stop();
    hide();
}

void PhotoPicker::takePhoto()
{
    if (presented)
        panel->captureStill();
}

void PhotoPicker::openImage()
{
    panel->openImage();
}

void PhotoPicker::openImageFile(const QString& path)
{
    panel->openImageFile(path);
}

QString PhotoPicker::hint() const
{
    return panel->hint();
}

void PhotoPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// With a height of 568 the preview gets 508 pixels, the bar starts at y 508 and the buttons sit at
// y 522.
void PhotoPicker::layOut()
{
    const int w = width();
    const int h = height();
    constexpr int barHeight = 60;
    panel->preview()->setGeometry(0, 0, w, h - barHeight);
    bar->setGeometry(0, h - barHeight, w, barHeight);
    btnShutter->adjustSize();
    btnShutter->move((w - btnShutter->width()) / 2, h - barHeight + 14);
    btnCancel->adjustSize();
    btnCancel->move(10, h - barHeight + 14);
    panel->layOut();
    // The bar is a sibling of the buttons, so stacking order alone keeps them visible and
    // clickable above it.
    btnShutter->raise();
    btnCancel->raise();
}

void PhotoPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit didCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PhotoPicker::dragEnterEvent(QDragEnterEvent* event)
{
    panel->dragEnter(event);
}

void PhotoPicker::dropEvent(QDropEvent* event)
{
    panel->drop(event);
}
