#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <functional>

#include "scan/CodeReader.h"

class ReaderScreen;
class QAbstractButton;
class QWidget;
struct Platform;

// The hunt's scanner: opens a fresh reader screen for each scan, builds its overlay (Cancel, the
// torch switch, the watermark), follows the torch switch, and hands the decoded symbol texts to
// its receiver (the hunt).
class ScannerControl : public QObject, public CodeReader {
    Q_OBJECT

public:
    using SymbolsRead = std::function<void(const QStringList& symbolTexts)>;

    // `symbolsRead` receives every read, first symbol first, and the receiver decides when to
    // close the reader.
    ScannerControl(Platform& platform, SymbolsRead symbolsRead, QObject* parent = nullptr);
    ~ScannerControl() override;

    // Opens the scanner over `homeView`'s window, unless the team name prompt is on screen.
    void scanButtonTapped(QWidget* homeView);
    // A transparent, screen-sized view: the toolbar with Cancel and the torch switch at the
    // bottom, the watermark at the top.
    QWidget* setOverlayPickerView();
    // The torch switch's action: the torch follows the switch.
    void controlLight();
    // The Cancel button's action: closes the reader, animated, with nothing read.
    void dismissOverlayView();
    // Closes the reader, animated; harmless when it is closed already or was never opened.
    void dismissReader() override;

    QSize screenSize() const;

    // The reader opened last; none before the first scan or once it is gone.
    ReaderScreen* reader() const;
    // Whether the torch switch is on.
    bool isTorchOn() const { return torchOn; }

private:
    QPointer<ReaderScreen> barReader; // the reader opened last
    bool torchOn = false;
    Platform& platform;
    SymbolsRead symbolsRead;
    QPointer<QAbstractButton> lightSwitch; // the switch of the current overlay
};
