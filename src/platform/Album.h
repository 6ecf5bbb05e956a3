#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class QObject;

// The device's photo album. A save returns at once and reports later, on the main thread, with
// an error text or none; the report is dropped when `context` is destroyed first (the picture is
// still saved).
class Album {
public:
    // Empty `error`: the picture is in the album.
    using Completion = std::function<void(const QString& error)>;

    virtual ~Album() = default;

    virtual void save(const QImage& image, Completion done, QObject* context) = 0;
    // The same for a picture whose PNG file `png` is already made, so it is not encoded again.
    // An album that keeps pictures some other way saves `image`.
    virtual void savePng(const QImage& image, const QByteArray& png, Completion done,
                         QObject* context)
    {
        Q_UNUSED(png);
        save(image, std::move(done), context);
    }
    // At start: removes what saves cut off by a killed program left behind.
    virtual void removePartialFiles() {}
};
