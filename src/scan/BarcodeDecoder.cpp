#include "scan/BarcodeDecoder.h"

#include <QByteArray>

namespace BarcodeDecoder {

const ScannerSettings& appSettings()
{
    // Interleaved 2 of 5 has no check digit; zbar finds it in noise and on printed labels.
    static const ScannerSettings settings{{zbar::ZBAR_I25, zbar::ZBAR_CFG_ENABLE, 0}};
    return settings;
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
    const int width = frame.width;
    const int height = frame.height;
    const auto length = static_cast<unsigned long>(qsizetype(width) * height);

    // Y800 is one byte per pixel without row padding: a luma plane of that shape is used as it
    // is, anything else is read into one buffer.
    QByteArray pixels;
    const uchar* luma = frame.planes[0].bits;
    if (frame.layout != CameraFrame::Layout::Luma || frame.planes[0].stride != width) {
        pixels.resize(qsizetype(length));
        frame.lumaInto(reinterpret_cast<uchar*>(pixels.data()));
        luma = reinterpret_cast<const uchar*>(pixels.constData());
    }

    zbar::ImageScanner scanner;
    for (const ScannerSetting& setting : settings)
        scanner.set_config(setting.symbology, setting.config, setting.value);

    zbar::Image image(unsigned(width), unsigned(height), "Y800", luma, length);
    QList<Symbol> symbols;
    if (scanner.scan(image) <= 0)
        return symbols;
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol) {
        const std::string data = symbol->get_data();
        symbols.append({QString::fromStdString(symbol->get_type_name()),
                        QString::fromUtf8(data.data(), qsizetype(data.size()))});
    }
    return symbols;
}

} // namespace BarcodeDecoder
