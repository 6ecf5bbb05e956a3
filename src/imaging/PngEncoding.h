#pragma once

#include <QByteArray>
#include <QImage>

// PNG files of the app's own pictures (photo composites, drawings). Photos are large and are
// encoded while the player waits, so this trades a little size for a lot of speed over Qt's
// default writer. An opaque picture is written without its alpha channel. Encoding uses several
// threads; it may run on any thread.
namespace PngEncoding {

// The PNG file of `image`; empty for a null image.
QByteArray pngRepresentation(const QImage& image);

// At most `threads` threads per encoding from now on (a phone has few cores); 0: one a core.
void setThreadLimit(int threads);

} // namespace PngEncoding
