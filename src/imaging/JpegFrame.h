#pragma once

#include <QtGlobal>

#include <memory>

#include "imaging/CameraFrame.h"

// One compressed camera picture (an MJPEG frame) as it arrived, kept alive by `owner` for as long
// as any copy exists, so it can go to a worker without being copied.
struct JpegFrame {
    const uchar* bits = nullptr;
    qsizetype size = 0;
    std::shared_ptr<const void> owner;

    bool isValid() const { return bits && size > 0; }

    // A frame over a copy of `bytes`.
    static JpegFrame fromBytes(const QByteArray& bytes);

    // The picture's luma as a grey frame without row padding, decoded with libjpeg-turbo (its
    // chroma is never decoded). Invalid for anything but one whole JPEG picture of at most
    // maxPixels: cut short, corrupt, or a progressive file with an unreasonable number of scans.
    CameraFrame decodeGrey() const;

    static constexpr qint64 maxPixels = qint64(8192) * 8192;
};
