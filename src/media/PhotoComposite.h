#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The watermarked photo: the quest's picture logo stamped into the bottom-right corner.
namespace PhotoComposite {

inline const QString defaultWatermark = QStringLiteral(":/images/lw_watermark.png");
// Photos narrower than this get the logo at `smallPhotoScale` of its size.
constexpr int fullSizeLogoWidth = 1281;
constexpr double smallPhotoScale = 0.39;
constexpr int margin = 50;

// The logo "picLogoName" names: the default image when empty, none for "None", else the file of
// that name in `documentsPath` when it is a plain logo name that loads, else the default image.
std::optional<QImage> watermarkLogo(const QString& picLogoName, const QString& documentsPath);

// `photo` at its full size with `logo` (if any) drawn 50 pixels in from its right and bottom
// edges, on a transparent canvas.
QImage compose(const QImage& photo, const std::optional<QImage>& logo);

} // namespace PhotoComposite
