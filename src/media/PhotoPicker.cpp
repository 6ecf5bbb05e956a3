#include "media/PhotoPicker.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "platform/Camera.h"
#include "platform/PhoneArea.h"
#include "platform/PictureFiles.h"
#include "platform/Platform.h"
#include "platform/Settings.h"

namespace {

const QString noCameraText =
    QStringLiteral("No camera on this device.\nOpen a photo, or drop one here.");

} // namespace

PhotoPicker::PhotoPicker(Platform& platform, QWidget* parent) : QWidget(parent), platform(platform)
{
    setObjectName(QStringLiteral("photoPicker"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("PhotoPicker { background: black; }"
                       "#noCameraPanel { background: rgba(255, 255, 255, 30);"
                       " border-radius: 12px; }"
                       "#pickerBar { background: #ececec; border-top: 1px solid #c8c8c8; }") +
        PictureFiles::panelButtonStyle);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    noCameraPanel = new QWidget(this);
    noCameraPanel->setObjectName(QStringLiteral("noCameraPanel"));
    noCameraPanel->setAttribute(Qt::WA_StyledBackground);
    bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pickerBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    cameraView = new QLabel(this);
    cameraView->setObjectName(QStringLiteral("cameraView"));
    cameraView->setAlignment(Qt::AlignCenter);
    lblNoCamera = new QLabel(noCameraText, this);
    lblNoCamera->setObjectName(QStringLiteral("lblNoCamera"));
    lblNoCamera->setAlignment(Qt::AlignCenter);
    lblNoCamera->setWordWrap(true);
    lblNoCamera->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    btnOpenImage = new QPushButton(QStringLiteral("Open Image…"), this);
    btnOpenImage->setObjectName(QStringLiteral("btnOpenImage"));
    connect(btnOpenImage, &QPushButton::clicked, this, &PhotoPicker::openImage);
    btnShutter = new QPushButton(QStringLiteral("Take Photo"), this);
    btnShutter->setObjectName(QStringLiteral("btnShutter"));
    connect(btnShutter, &QPushButton::clicked, this, &PhotoPicker::takePhoto);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &PhotoPicker::didCancel);
    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setTextFormat(Qt::PlainText); // may name a picked file
    lblHint->setAlignment(Qt::AlignCenter);
    lblHint->setStyleSheet(QStringLiteral("color: #ffd98a; font-size: 13px;"));
    lblHint->hide();
    for (QPushButton* button : {btnOpenImage, btnShutter, btnCancel})
        button->setCursor(Qt::PointingHandCursor);

    if (platform.camera && platform.camera->isAvailable()) {
        camera = platform.camera;
        // The camera serves other screens too: this picker only listens while it is up.
        connect(camera, &Camera::frameArrived, this, &PhotoPicker::showFrame);
        connect(camera, &Camera::stillCaptured, this, [this](const QImage& image) {
            if (!presented || !capturing)
                return;
            capturing = false;
            emit didFinishPickingMediaWithInfo(imageType, image);
        });
        connect(camera, &Camera::stillFailed, this, [this](const QString& message) {
            capturing = false;
            showHint(message);
        });
    }
    lblNoCamera->setVisible(!camera);
    noCameraPanel->setVisible(!camera);
    btnOpenImage->setVisible(!camera);
    btnShutter->setVisible(camera != nullptr);
}

PhotoPicker::~PhotoPicker()
{
    if (camera && presented)
        camera->stop();
}

void PhotoPicker::present(QWidget* host)
{
    QWidget* window = host->window();
    if (parentWidget() != window)
        setParent(window);
    presented = true;
    capturing = false;
    showHint(QString());
    setGeometry(phoneArea(window));
    show();
    raise();
    setFocus();
    if (camera)
        camera->start();
}

void PhotoPicker::dismiss()
{
    if (!presented)
        return;
    presented = false;
    if (camera)
        camera->stop();
    hide();
}

void PhotoPicker::takePhoto()
{
    if (!camera || capturing || !presented)
        return;
    capturing = true;
    camera->captureStill();
}

void PhotoPicker::openImage()
{
    PictureFiles::openDialog(this, platform.settings,
                             [this](const QString& path) { openImageFile(path); });
}

void PhotoPicker::openImageFile(const QString& path)
{
    const PictureFiles::Picture picture = PictureFiles::load(path);
    const QImage& image = picture.image;
    if (image.isNull()) {
        showHint(picture.error);
        return;
    }
    showHint(QString());
    emit didFinishPickingMediaWithInfo(imageType, image);
}

QString PhotoPicker::hint() const
{
    return lblHint->isHidden() ? QString() : lblHint->text();
}

void PhotoPicker::showFrame(const CameraFrame& frame)
{
    if (!presented)
        return;
    const QImage picture = frame.preview(cameraView->size() * devicePixelRatioF());
    if (picture.isNull())
        return;
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    cameraView->setPixmap(pixmap);
}

void PhotoPicker::showHint(const QString& text)
{
    lblHint->setText(text);
    lblHint->setVisible(!text.isEmpty());
}

void PhotoPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void PhotoPicker::layOut()
{
    const int w = width();
    const int h = height();
    constexpr int barHeight = 60;
    cameraView->setGeometry(0, 0, w, h - barHeight);
    bar->setGeometry(0, h - barHeight, w, barHeight);
    const int panelWidth = qMin(w - 40, 260);
    noCameraPanel->setGeometry((w - panelWidth) / 2, h / 2 - 90, panelWidth, 130);
    lblNoCamera->setGeometry(noCameraPanel->x() + 12, noCameraPanel->y() + 14, panelWidth - 24, 50);
    btnOpenImage->adjustSize();
    btnOpenImage->move((w - btnOpenImage->width()) / 2, noCameraPanel->y() + 76);
    lblHint->setGeometry(20, noCameraPanel->geometry().bottom() + 16, w - 40, 24);
    btnShutter->adjustSize();
    btnShutter->move((w - btnShutter->width()) / 2, h - barHeight + 14);
    btnCancel->adjustSize();
    btnCancel->move(10, h - barHeight + 14);
    for (QWidget* child : {static_cast<QWidget*>(lblNoCamera), static_cast<QWidget*>(btnOpenImage),
                           static_cast<QWidget*>(lblHint), static_cast<QWidget*>(btnShutter),
                           static_cast<QWidget*>(btnCancel)})
        child->raise();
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
    if (PictureFiles::firstLocalFile(event->mimeData()))
        event->acceptProposedAction();
}

void PhotoPicker::dropEvent(QDropEvent* event)
{
    if (const auto path = PictureFiles::firstLocalFile(event->mimeData())) {
        event->acceptProposedAction();
        openImageFile(*path);
    }
}
