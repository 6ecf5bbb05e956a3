#pragma once

// The decoder libraries called straight on a packed grey buffer, configured as the app
// configures its decoder (Interleaved 2 of 5 off): what the app's decoder is measured against.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// zbar first: zxing-cpp's error macros (FormatError and the like) would rewrite its names.
#include <zbar.h>

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include <ZXing/ReadBarcode.h>

namespace RawDecoders {

// The texts of the codes zxing-cpp finds, with the symbologies the app reads.
inline std::vector<std::string> zxing(const uint8_t* grey, int width, int height)
{
    using ZXing::BarcodeFormat;
    ZXing::DecodeHints hints;
    hints.setFormats(BarcodeFormat::Codabar | BarcodeFormat::Code39 | BarcodeFormat::Code93 |
                     BarcodeFormat::Code128 | BarcodeFormat::EAN8 | BarcodeFormat::EAN13 |
                     BarcodeFormat::UPCA | BarcodeFormat::UPCE | BarcodeFormat::DataBar |
                     BarcodeFormat::DataBarExpanded | BarcodeFormat::QRCode);
    std::vector<std::string> texts;
    for (const ZXing::Result& result :
         ZXing::ReadBarcodes(ZXing::ImageView(grey, width, height, ZXing::ImageFormat::Lum), hints))
        texts.push_back(result.text());
    return texts;
}

// The texts of the codes zbar finds.
inline std::vector<std::string> zbar(const uint8_t* grey, int width, int height)
{
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_I25, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::Image image(unsigned(width), unsigned(height), "Y800", grey,
                      static_cast<unsigned long>(width) * static_cast<unsigned long>(height));
    std::vector<std::string> texts;
    if (scanner.scan(image) > 0) {
        for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol)
            texts.push_back(symbol->get_data());
    }
    return texts;
}

} // namespace RawDecoders
