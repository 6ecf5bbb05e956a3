#pragma once

#include <QImage>

// Image resizing for the photo and approval screens.
namespace Resize {

// A new image of exactly `width` x `height` pixels (fractions rounded), the receiver stretched
// over all of it; the aspect ratio is not kept. Null for a null image or an empty size.
QImage scaleToSize(const QImage& image, double width, double height);

} // namespace Resize
