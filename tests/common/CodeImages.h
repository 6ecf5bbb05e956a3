#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "imaging/CameraFrame.h"

// Real code images for tests: QR codes through libqrencode, EAN-13 and Interleaved 2 of 5 drawn
// from their pattern tables. Black on white with a quiet zone, sized so the decoder reads them.
namespace CodeImages {

// A QR code of `data` in 8-bit mode; every byte value is allowed. Null when it does not fit.
QImage qrCode(const QByteArray& data, int moduleSize = 4, int quietModules = 4);
// The same for the UTF-8 bytes of `text`.
QImage qrCode(const QString& text, int moduleSize = 4);

// An EAN-13 bar code of 12 digits (the check digit is added) or 13 digits (taken as given).
// Null for any other text.
QImage ean13(const QString& digits, int moduleWidth = 3, int height = 120);
// The EAN-13 check digit of 12 digits.
int ean13CheckDigit(const QString& twelveDigits);

// An Interleaved 2 of 5 bar code of an even number of digits; null otherwise.
QImage interleaved2of5(const QString& digits, int narrowWidth = 3, int height = 120);

// A picture with shapes and strokes but no code in it.
QImage noCode(int width = 240, int height = 240);

// `image` as the bytes of a file in `format` ("PNG", "JPEG"), written by Qt.
QByteArray fileBytes(const QImage& image, const char* format);

// Writes `image` as PNG to `path`; false when it cannot be written.
bool savePng(const QImage& image, const QString& path);

// The pixel layouts a camera delivers.
enum class FrameFormat { Bgra, Rgbx, Rgb24, Grey, Nv12, Yuyv, Uyvy };

// A camera frame holding a copy of `image` in `format` (YUV with grey chroma), each row padded
// by `padding` bytes as camera buffers often are.
CameraFrame cameraFrame(const QImage& image, FrameFormat format = FrameFormat::Bgra,
                        int padding = 0);

// How an MJPEG frame is encoded: Qt's JPEG writer (4:2:0, baseline or progressive), or
// libjpeg-turbo's with each chroma subsampling it knows, or without chroma at all.
enum class JpegKind {
    Qt420,
    QtProgressive,
    Turbo420,
    Turbo422,
    Turbo444,
    Turbo440,
    Turbo411,
    TurboGrey
};

// `image` as the bytes of one JPEG picture (quality 85, as webcams send); empty on failure.
QByteArray jpeg(const QImage& image, JpegKind kind = JpegKind::Turbo422);

} // namespace CodeImages
