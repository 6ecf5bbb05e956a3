#include "media/Resize.h"

#include <cmath>

QImage Resize::scaleToSize(const QImage& image, double width, double height)
{
    const long long w = std::llround(width);
    const long long h = std::llround(height);
    if (image.isNull() || w < 1 || h < 1 || w > 1 << 15 || h > 1 << 15)
        return {};
    // Area averaging: a photo shrunk to a third keeps its detail instead of aliasing.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
