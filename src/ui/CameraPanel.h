#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class Camera;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QPushButton;
class QWidget;
class WaitPrompt;
struct CameraFrame;
struct Platform;

// The camera part that the scanner and the photo picker share: the live picture, the torch and
// still capture of the platform's camera while its screen is up, and, where there is no camera
// or it failed, a panel saying so with "Open Image…"; a picture dropped on the screen does the
// same. Its widgets are children of the screen, which lays them out with layOut() and stacks its
// own above the preview.
class CameraPanel : public QObject {
    Q_OBJECT

public:
    struct Texts {
        QString noCamera;     // on the panel where the device has no camera
        QString cameraFailed; // on the panel once the camera reported an error
    };

    // The preview goes into `previewParent`; the panel and the hint into `screen`.
    CameraPanel(Platform& platform, QWidget* screen, QWidget* previewParent, const Texts& texts);
    ~CameraPanel() override;

    // The platform's camera where it has a usable one; null otherwise.
    Camera* camera() const { return device; }
    QLabel* preview() const { return cameraView; }

    // The camera runs while the screen is up: frames and stills reach only a started panel.
    void start();
    void stop();
    bool isStarted() const { return started; }

    void setTorch(bool on);
    // One still at a time: stillTaken follows, or a hint with the camera's message.
    void captureStill();

    // Pictures opened from files are read on a worker under the wait prompt, reported once
    // read; a picture file of a phone's camera takes seconds to decode. Off: read at once.
    void setReadsOffThread(bool offThread) { readsOffThread = offThread; }

    void openImage();
    // Reads the picture and reports it through pictureOpened, or shows why it cannot. While a
    // file is read, a second one is refused.
    void openImageFile(const QString& path);
    // The short note under the panel; empty when none.
    QString hint() const;
    void showHint(const QString& text);

    // Centres the panel in the screen with the hint below it, above everything else.
    void layOut();
    // The screen's drag and drop events: a local picture file is opened.
    void dragEnter(QDragEnterEvent* event);
    void drop(QDropEvent* event);

signals:
    void pictureOpened(const QImage& image);
    void stillTaken(const QImage& image);

private:
    void showFrame(const CameraFrame& frame);
    void cameraFailed(const QString& message);
    void pictureRead(const QImage& image, const QString& error);

    Platform& platform;
    QWidget* screen;
    Texts texts;
    Camera* device = nullptr;
    QLabel* cameraView = nullptr;
    QWidget* noCameraView = nullptr;
    QLabel* lblNoCamera = nullptr;
    QPushButton* btnOpenImage = nullptr;
    QLabel* lblHint = nullptr;
    bool started = false;
    bool capturing = false;
    bool readsOffThread = false;
    QObject* readingWatcher = nullptr;
    QPointer<WaitPrompt> waitPrompt;
};
