#include "scan/BarcodeDecoder.h"

#include <QByteArray>

#include <cstring>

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
    if (image.isNull())
        return {};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    const int height = grey.height();

    // Y800 is one byte per pixel with no row padding; QImage pads rows to 4 bytes.
    QByteArray pixels(qsizetype(width) * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + qsizetype(y) * width, grey.constScanLine(y), size_t(width));

    zbar::ImageScanner scanner;
    for (const ScannerSetting& setting : settings)
        scanner.set_config(setting.symbology, setting.config, setting.value);

    zbar::Image frame(unsigned(width), unsigned(height), "Y800", pixels.constData(),
                      static_cast<unsigned long>(pixels.size()));
    QList<Symbol> symbols;
    if (scanner.scan(frame) <= 0)
        return symbols;
    for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol) {
        const std::string data = symbol->get_data();
        symbols.append({QString::fromStdString(symbol->get_type_name()),
                        QString::fromUtf8(data.data(), qsizetype(data.size()))});
    }
    return symbols;
}

} // namespace BarcodeDecoder
