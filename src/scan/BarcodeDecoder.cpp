#include "scan/BarcodeDecoder.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <vector>

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1 // text() as UTF-8, and no transition warning
#endif
#include <ZXing/ReadBarcode.h>

namespace BarcodeDecoder {

namespace {

using ZXing::BarcodeFormat;

struct Known {
    Symbology symbology;
    BarcodeFormat format;
    const char* name;
    bool byDefault;
};

// The names and defaults the scanner has always had. UPC-A and UPC-E are off by default and then
// read as the EAN-13 they stand for.
constexpr std::array known{
    Known{Symbology::Ean8, BarcodeFormat::EAN8, "EAN-8", true},
    Known{Symbology::UpcE, BarcodeFormat::UPCE, "UPC-E", false},
    Known{Symbology::UpcA, BarcodeFormat::UPCA, "UPC-A", false},
    Known{Symbology::Ean13, BarcodeFormat::EAN13, "EAN-13", true},
    Known{Symbology::Interleaved2of5, BarcodeFormat::ITF, "I2/5", true},
    Known{Symbology::DataBar, BarcodeFormat::DataBar, "DataBar", true},
    Known{Symbology::DataBarExpanded, BarcodeFormat::DataBarExpanded, "DataBar-Exp", true},
    Known{Symbology::Codabar, BarcodeFormat::Codabar, "Codabar", true},
    Known{Symbology::Code39, BarcodeFormat::Code39, "CODE-39", true},
    Known{Symbology::QrCode, BarcodeFormat::QRCode, "QR-Code", true},
    Known{Symbology::Code93, BarcodeFormat::Code93, "CODE-93", true},
    Known{Symbology::Code128, BarcodeFormat::Code128, "CODE-128", true},
};

struct Enabled {
    std::array<bool, known.size()> on{};

    explicit Enabled(const ScannerSettings& settings)
    {
        for (size_t i = 0; i < known.size(); ++i)
            on[i] = known[i].byDefault;
        for (const ScannerSetting& setting : settings) {
            if (setting.config != ScannerConfig::Enable)
                continue;
            for (size_t i = 0; i < known.size(); ++i) {
                if (setting.symbology == Symbology::All || setting.symbology == known[i].symbology)
                    on[i] = setting.value != 0;
            }
        }
    }
    bool has(Symbology symbology) const
    {
        for (size_t i = 0; i < known.size(); ++i) {
            if (known[i].symbology == symbology)
                return on[i];
        }
        return false;
    }
    // What zxing-cpp is asked to look for: UPC-A and UPC-E also where only EAN-13 is on.
    ZXing::BarcodeFormats formats() const
    {
        ZXing::BarcodeFormats formats;
        for (size_t i = 0; i < known.size(); ++i) {
            if (on[i])
                formats |= known[i].format;
        }
        if (has(Symbology::Ean13))
            formats |= BarcodeFormat::UPCA | BarcodeFormat::UPCE;
        return formats;
    }
};

// UPC-E's eight digits as the twelve of the UPC-A it abbreviates.
QString upcAOfUpcE(const QString& e)
{
    if (e.size() != 8)
        return e;
    const QChar last = e[6];
    const QString n = e.left(1), d = e.mid(1, 6), check = e.right(1);
    if (last <= u'2')
        return n + d.left(2) + last + QStringLiteral("0000") + d.mid(2, 3) + check;
    if (last == u'3')
        return n + d.left(3) + QStringLiteral("00000") + d.mid(3, 2) + check;
    if (last == u'4')
        return n + d.left(4) + QStringLiteral("00000") + d.mid(4, 1) + check;
    return n + d.left(5) + QStringLiteral("0000") + last + check;
}

// The symbol as the scanner hands it on, or none when its symbology is off.
std::optional<Symbol> symbolOf(const ZXing::Result& result, const Enabled& enabled)
{
    // A symbol that names its character set is read in it; otherwise its bytes are taken as
    // they are, not through the library's guess at an encoding.
    QString text;
    if (result.hasECI()) {
        const std::string utf8 = result.text();
        text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    } else {
        const ZXing::ByteArray& bytes = result.bytes();
        text = textOf(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }

    const BarcodeFormat format = result.format();
    if (format == BarcodeFormat::UPCA && !enabled.has(Symbology::UpcA))
        return Symbol{QStringLiteral("EAN-13"), u'0' + text};
    if (format == BarcodeFormat::UPCE && !enabled.has(Symbology::UpcE))
        return Symbol{QStringLiteral("EAN-13"), u'0' + upcAOfUpcE(text)};
    for (size_t i = 0; i < known.size(); ++i) {
        if (known[i].format == format)
            return enabled.on[i] ? std::optional(Symbol{QString::fromLatin1(known[i].name), text})
                                 : std::nullopt;
    }
    return std::nullopt;
}

// A faded code (mid-grey print, dim light) spans too few levels for the binarizer. When a frame
// reads nothing and its levels sit within a narrow band, it is read once more stretched to the
// whole range; a frame of ordinary contrast never pays for this.
struct LevelBand {
    int low = 255, high = 0;
    bool narrow() const { return high - low >= 8 && high - low < 96; }
};

LevelBand bandOf(const uchar* bits, int width, int height, int stride, int step)
{
    LevelBand band;
    for (int y = 0; y < height; y += 4) {
        const uchar* row = bits + ptrdiff_t(y) * stride;
        for (int x = 0; x < width; x += 4) {
            const int level = row[ptrdiff_t(x) * step];
            band.low = std::min(band.low, level);
            band.high = std::max(band.high, level);
        }
    }
    return band;
}

std::vector<uchar> stretched(const uchar* bits, int width, int height, int stride, int step,
                             LevelBand band)
{
    std::array<uchar, 256> map;
    for (int level = 0; level < 256; ++level)
        map[size_t(level)] =
            uchar(std::clamp((level - band.low) * 255 / (band.high - band.low), 0, 255));
    std::vector<uchar> out(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar* row = bits + ptrdiff_t(y) * stride;
        uchar* target = out.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            target[x] = map[row[ptrdiff_t(x) * step]];
    }
    return out;
}

} // namespace

const ScannerSettings& appSettings()
{
    // Interleaved 2 of 5 has no check digit; decoders find it in noise and on printed labels.
    static const ScannerSettings settings{{Symbology::Interleaved2of5, ScannerConfig::Enable, 0}};
    return settings;
}

QString textOf(QByteArrayView bytes)
{
    // A byte order mark stays in the text, as every other byte does.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

QList<Symbol> decode(const QImage& image)
{
    return decode(image, appSettings());
}

QList<Symbol> decode(const QImage& image, const ScannerSettings& settings)
{
    return decode(CameraFrame::fromImage(image), settings);
}

QList<Symbol> decode(const CameraFrame& frame, const ScannerSettings& settings)
{
    if (!frame.isValid())
        return {};
    const Enabled enabled(settings);
    ZXing::DecodeHints hints;
    hints.setFormats(enabled.formats()).setReturnCodabarStartEnd(true);
    if (hints.formats().empty()) // empty means every format to zxing-cpp
        return {};

    // Luma planes and packed YUV are read where they lie (every other byte for YUYV and UYVY);
    // packed RGB is made grey once, with the app's own weights.
    const uchar* bits = frame.planes[0].bits;
    int stride = frame.planes[0].stride;
    int step = 1;
    std::vector<uchar> grey;
    switch (frame.layout) {
    case CameraFrame::Layout::Luma:
        break;
    case CameraFrame::Layout::Yuyv:
    case CameraFrame::Layout::Uyvy:
        bits += frame.layout == CameraFrame::Layout::Yuyv ? 0 : 1;
        step = 2;
        break;
    case CameraFrame::Layout::Packed:
        grey.resize(size_t(frame.width) * size_t(frame.height));
        frame.lumaInto(grey.data());
        bits = grey.data();
        stride = frame.width;
        break;
    case CameraFrame::Layout::Invalid:
        return {};
    }

    ZXing::Results results;
    try {
        results = ZXing::ReadBarcodes(ZXing::ImageView(bits, frame.width, frame.height,
                                                       ZXing::ImageFormat::Lum, stride, step),
                                      hints);
        if (results.empty()) {
            if (const LevelBand band = bandOf(bits, frame.width, frame.height, stride, step);
                band.narrow()) {
                const std::vector<uchar> levels =
                    stretched(bits, frame.width, frame.height, stride, step, band);
                results = ZXing::ReadBarcodes(ZXing::ImageView(levels.data(), frame.width,
                                                               frame.height,
                                                               ZXing::ImageFormat::Lum),
                                              hints);
            }
        }
    } catch (const std::exception& error) {
        // Only frames past the library's limits (65535 pixels a side) get here.
        qWarning("Bar-code decoder: %s", error.what());
        return {};
    }
    QList<Symbol> symbols;
    for (const ZXing::Result& result : results) {
        if (auto symbol = symbolOf(result, enabled))
            symbols.append(*symbol);
    }
    return symbols;
}

} // namespace BarcodeDecoder
