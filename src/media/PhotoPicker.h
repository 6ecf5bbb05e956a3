#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class CameraPanel;
class QPushButton;
struct Platform;

// The camera picker of the photo screen: a full-window modal screen with the live picture and a
// shutter, or, where the device has no camera, a picture file opened with "Open Image…" or
// dropped on it. It reports one picture or a cancel and leaves closing to its owner.
class PhotoPicker : public QWidget {
    Q_OBJECT

public:
    // The media type of a still picture, the only kind this picker hands out.
    static inline const QString imageType = QStringLiteral("public.image");

    explicit PhotoPicker(Platform& platform, QWidget* parent = nullptr);
    ~PhotoPicker() override;

    bool hasCamera() const;
    // Covers `host`'s window and starts the camera.
    void present(QWidget* host);
    void dismiss();
    bool isPresented() const { return presented; }

    void openImage();
    void openImageFile(const QString& path);
    void takePhoto();
    QString hint() const;

signals:
    // `mediaType` and the picture as taken, upright.
    void photoPicked(const QString& mediaType, const QImage& originalImage);
    void didCancel();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void layOut();

    CameraPanel* panel = nullptr;
    QWidget* bar = nullptr;
    QPushButton* btnShutter = nullptr;
    QPushButton* btnCancel = nullptr;
    bool presented = false;
};
