#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

#include <zbar.h>

#include "imaging/CameraFrame.h"

// One decoded bar code: zbar's name for its symbology ("QR-Code", "EAN-13") and its data text.
struct Symbol {
    QString type;
    QString data;
    friend bool operator==(const Symbol&, const Symbol&) = default;
};
Q_DECLARE_METATYPE(Symbol)

// One setting of zbar's image scanner, as zbar::ImageScanner::set_config takes it
// (symbology 0 means every symbology).
struct ScannerSetting {
    zbar::zbar_symbol_type_t symbology;
    zbar::zbar_config_t config;
    int value;
};
using ScannerSettings = QList<ScannerSetting>;

// Pure bar-code decoding over zbar: the image is read as 8-bit grey.
namespace BarcodeDecoder {

// The scanner as the app configures it: Interleaved 2 of 5 off, every other symbology at
// zbar's default.
const ScannerSettings& appSettings();

// Symbols in zbar's order, with the app's settings.
QList<Symbol> decode(const QImage& image);
// The same with `settings` applied over zbar's defaults (an empty list keeps them all).
QList<Symbol> decode(const QImage& image, const ScannerSettings& settings);
// A camera frame: its luma goes to zbar in one pass, or as it lies when it has no row padding.
QList<Symbol> decode(const CameraFrame& frame, const ScannerSettings& settings);

} // namespace BarcodeDecoder
