#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

#include "imaging/CameraFrame.h"

// One decoded bar code: its symbology's name as the scanner has always reported it ("QR-Code",
// "EAN-13", "I2/5") and its data text.
struct Symbol {
    QString type;
    QString data;
    friend bool operator==(const Symbol&, const Symbol&) = default;
};
Q_DECLARE_METATYPE(Symbol)

// The symbologies a setting can name, numbered as zbar numbered them so a setting keeps its
// meaning (Interleaved 2 of 5 is 25). All names every symbology at once.
enum class Symbology {
    All = 0,
    Ean8 = 8,
    UpcE = 9,
    UpcA = 12,
    Ean13 = 13,
    Interleaved2of5 = 25,
    DataBar = 34,
    DataBarExpanded = 35,
    Codabar = 38,
    Code39 = 39,
    QrCode = 64,
    Code93 = 93,
    Code128 = 128,
};

// What a setting changes; only whether a symbology is read at all.
enum class ScannerConfig { Enable = 0 };

// One setting of the image scanner, applied in order over the defaults.
struct ScannerSetting {
    Symbology symbology;
    ScannerConfig config;
    int value;
};
using ScannerSettings = QList<ScannerSetting>;

// Pure bar-code decoding over zxing-cpp: the image is read as 8-bit grey.
namespace BarcodeDecoder {

// The scanner as the app configures it: Interleaved 2 of 5 off, every other symbology at its
// default.
const ScannerSettings& appSettings();

// Symbols in the order they were found, with the app's settings.
QList<Symbol> decode(const QImage& image);
// The same with `settings` applied over the defaults (an empty list keeps them all). By default
// every symbology above is read except UPC-A, which comes as EAN-13 with a leading 0.
QList<Symbol> decode(const QImage& image, const ScannerSettings& settings);
// A camera frame: a luma plane (grey, YUV planes, packed YUYV or UYVY) is read where it lies;
// packed RGB is made grey in one pass first.
QList<Symbol> decode(const CameraFrame& frame, const ScannerSettings& settings);

// A symbol's payload bytes as text: UTF-8 where they are valid UTF-8, otherwise each byte as
// its Latin-1 character.
QString textOf(QByteArrayView bytes);

} // namespace BarcodeDecoder
