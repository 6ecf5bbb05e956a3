#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <QVariant>

#include <functional>

#include "platform/AppLimits.h"

class Http;

// What a page may load, for every page view of the app (web views and the cells that paint
// pages). A page comes from a scanned code, a feed or a team, so it may name anything:
//  - the app's own resources (qrc:) are read, with a size cap;
//  - a file: address only when it names a regular file directly in the documents folder whose
//    name passes `allowedName`, read with a size cap and never following a link;
//  - an http or https picture is fetched without blocking the window, capped, kept in memory
//    for this run only;
//  - nothing else: no other file, no device file, no other scheme.
// A picture is taken only as PNG, JPEG or GIF by its first bytes and read by that format's reader
// alone, so no other image plugin (SVG, which opens what it names) ever sees it. Files and web
// pictures are decoded off the main thread; `arrived` tells of each one that is ready or failed,
// so pages lay out again. A page shows each picture once however it is spelled (a query or a
// fragment on a file's name is the same file), within `pageBudgetBytes` of decoded pixels.
// Whatever is refused, over the budget or not here yet is a blank pixel, as a browser leaves
// out a broken picture; the rich-text engine then never falls back to opening the name itself.
class PagePictures : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 fileMaxBytes = AppLimits::logoBytes; // as large as a logo may be
    static constexpr qint64 webMaxBytes = 2 * 1024 * 1024;
    // Pictures decoded larger than this are left out.
    static constexpr int maxPixels = 4096 * 4096;
    // Decoded pixels one page may show, four bytes each.
    static constexpr qint64 pageBudgetBytes = 64 * 1024 * 1024;
    // Web pictures are kept for the run up to this; files decoded are kept up to this too, the
    // ones used longest ago making room.
    static constexpr qint64 webMemoryBytes = 128 * 1024 * 1024;
    static constexpr qint64 fileMemoryBytes = 128 * 1024 * 1024;
    // Web pictures fetched at once; a page naming more gets the rest as these arrive.
    static constexpr int maxFetches = 8;

    // What one page has shown, by picture: each is decoded once for it and counted once
    // against its budget. A view starts a new one for each page it loads.
    struct Page {
        QHash<QString, QImage> shown;
        qint64 bytes = 0;
    };

    using NameCheck = std::function<bool(const QString& name)>;

    // No folder: no file of the device is read. No `http`: no web picture is fetched.
    PagePictures(QString documentsFolder, NameCheck allowedName, Http* http);
    ~PagePictures() override;

    // The picture `url` (absolute) names, as `page` may show it now.
    QImage picture(const QUrl& url, Page& page);
    // Whether `url` is a picture still being fetched or decoded, or waiting for its turn.
    bool isPending(const QUrl& url) const;
    // Counts every picture that became ready or failed; a page laid out at an older count may
    // have a picture to show now.
    int generation() const { return arrivals; }

    // The picture rule for views without the service: only the app's own resources.
    static QImage bundled(const QUrl& url);
    // What a refused or missing picture shows as.
    static QImage blank();
    // A PNG, JPEG or GIF picture of at most maxPixels, by its first bytes; null for anything else.
    static QImage decode(const QByteArray& bytes);
    // A regular file's bytes, at most `maxBytes`; empty for anything else (a device, a FIFO,
    // a link, a folder, a larger file). Never blocks on the file.
    static QByteArray readRegularFile(const QString& path, qint64 maxBytes);

signals:
    void arrived(const QUrl& url);

private:
    enum class State { pending, failed, ready };
    struct Entry {
        State state = State::pending;
        QImage image;
        QByteArray stamp; // a file's size and change time when it was read
        quint64 used = 0;
    };

    QString documentsPath(const QUrl& url) const;
    static QString keyOf(const QUrl& url);
    QImage filePicture(const QString& key, const QString& path, const QUrl& url);
    QImage webPicture(const QString& key, const QUrl& url);
    void received(const QString& key, const QUrl& url, const QByteArray& body);
    void decoded(const QString& key, const QUrl& url, const QImage& image, bool web);
    void makeRoomForFiles();

    QString folder;
    NameCheck allowedName;
    Http* http;
    QHash<QString, Entry> web;
    QHash<QString, Entry> files;
    qint64 webMemory = 0;
    qint64 fileMemory = 0;
    quint64 uses = 0;
    int fetching = 0;
    int arrivals = 0;
    QThreadPool decoders; // last, so its work is done before the rest goes
};
