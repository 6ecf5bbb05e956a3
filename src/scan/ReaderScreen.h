#pragma once

#include "scan/BarcodeDecoder.h"
#include "scan/FrameDecoder.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class CameraPanel;
class QPropertyAnimation;
struct Platform;

// The bar-code reader: a modal full-window screen with the live camera picture, an overlay
// supplied by its owner, and the bar-code decoder reading every frame. It reports the symbols of
// the first frame with a code through codesRead and leaves closing to its
// owner. Where the device has no camera it says so and reads a picture of a code instead: opened
// with "Open Image…" or dropped on the screen.
class ReaderScreen : public QWidget {
    Q_OBJECT

public:
    enum class TorchMode { Off, On };

    explicit ReaderScreen(Platform& platform, QWidget* parent = nullptr);
    ~ReaderScreen() override;

    // The plain 320 x 480 root view that the camera picture is laid into; owned by this screen.
    QWidget* view() const { return rootView; }
    bool hasCamera() const;

    // The requested mode is kept even where there is no camera to light.
    void setTorchMode(TorchMode mode);
    TorchMode torchMode() const { return torch; }

    // Laid over the camera picture, screen-sized; the reader takes ownership and deletes the
    // previous overlay.
    void setCameraOverlayView(QWidget* overlay);
    QWidget* cameraOverlayView() const { return overlayView; }

    // The image scanner: one setting (Symbology::All for every one) applied to every later
    // read, over the defaults.
    void setSymbologyConfig(Symbology symbology, ScannerConfig config, int value);
    const ScannerSettings& scannerSettings() const { return decoder.settings(); }

    // Covers `host`'s window, sliding up from the bottom when animated, and starts reading.
    void present(QWidget* host, bool animated = true);
    // Stops reading and slides away; harmless when already closed.
    void dismiss(bool animated = true);
    bool isPresented() const { return presented; }

    // The no-camera path: the file dialog, and reading one picture file.
    void openImage();
    void openImageFile(const QString& path);
    // The short note shown after a picture without a code; empty when none.
    QString hint() const;

signals:
    // The data texts of the decoded symbols, first symbol first.
    void codesRead(const QStringList& symbolTexts);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void symbolsFound(const QList<Symbol>& symbols);
    void stackViews();
    void layOut();

    Platform& platform;
    QWidget* rootView = nullptr;
    CameraPanel* panel = nullptr;
    QPointer<QWidget> overlayView;
    QPropertyAnimation* slide = nullptr;
    FrameDecoder decoder;

    TorchMode torch = TorchMode::Off;
    bool presented = false;
};
