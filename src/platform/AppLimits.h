#pragma once

#include <QtGlobal>

#include <cstdint>
#include <limits>

// What the app takes from outside and no more, in one table: the app applies these, and the
// organiser's kit refuses a hunt that would pass one, since the app would then quietly lose it.
namespace AppLimits {

// A download larger than this fails as a whole: a feed stores nothing, a logo is not written.
inline constexpr qint64 feedBytes = 32 * 1024 * 1024;
inline constexpr qint64 logoBytes = 16 * 1024 * 1024;

// Pictures a player or a quest hands over (photos, the watermark) above this many pixels are
// refused; the largest phone photos have 64 megapixels (9248 x 6936).
inline constexpr qint64 picturePixels = qint64(64) << 20;

// Numbers in records are read as the phone's 32-bit integers, saturating beyond.
inline constexpr qint64 largestNumber = std::numeric_limits<std::int32_t>::max();
inline constexpr qint64 smallestNumber = std::numeric_limits<std::int32_t>::min();

// A logo's file name, in UTF-8 bytes: what every common file system holds.
inline constexpr qsizetype logoNameBytes = 255;

} // namespace AppLimits
