#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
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
//    for this run only; `arrived` tells of each fetch that ended, so pages lay out again and ask
//    for the pictures that waited for their turn;
//  - nothing else: no other file, no device file, no other scheme.
// Whatever is refused or not here yet is a blank pixel, as a browser leaves out a broken picture;
// the rich-text engine then never falls back to opening the name itself.
class PagePictures : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 fileMaxBytes = AppLimits::logoBytes; // as large as a logo may be
    static constexpr qint64 webMaxBytes = 2 * 1024 * 1024;
    // Pictures decoded larger than this are left out; so is any once the memory of all the web
    // pictures kept would pass webMemoryBytes.
    static constexpr int maxPixels = 4096 * 4096;
    static constexpr qint64 webMemoryBytes = 128 * 1024 * 1024;
    // Web pictures fetched at once; a page naming more gets the rest as these arrive.
    static constexpr int maxFetches = 8;

    using NameCheck = std::function<bool(const QString& name)>;

    // No folder: no file of the device is read. No `http`: no web picture is fetched.
    PagePictures(QString documentsFolder, NameCheck allowedName, Http* http);

    // The picture `url` (absolute) names, as a page may have it now.
    QImage picture(const QUrl& url);
    // Whether `url` is a web picture still on its way, or waiting for its turn.
    bool isPending(const QUrl& url) const;
    // Counts every web fetch that ended; a page laid out at an older count may have a picture to
    // show now.
    int generation() const { return arrivals; }

    // The picture rule for views without the service: only the app's own resources.
    static QImage bundled(const QUrl& url);
    // What a refused or missing picture shows as.
    static QImage blank();
    // A regular file's bytes, at most `maxBytes`; empty for anything else (a device, a FIFO,
    // a link, a folder, a larger file). Never blocks on the file.
    static QByteArray readRegularFile(const QString& path, qint64 maxBytes);

signals:
    void arrived(const QUrl& url);

private:
    QImage documentsPicture(const QUrl& url) const;
    QImage webPicture(const QUrl& url);
    void received(const QUrl& url, const QByteArray& body);

    enum class State { pending, failed, ready };
    struct Web {
        State state = State::pending;
        QImage image;
    };

    QString folder;
    NameCheck allowedName;
    Http* http;
    QHash<QUrl, Web> web;
    qint64 webMemory = 0;
    int fetching = 0;
    int arrivals = 0;
};
