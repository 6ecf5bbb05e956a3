/*
 * Resolves a picture address to an image a page may show now, or to a blank pixel. picture()
 * checks the page's own record first, then decodes bundled resources on the spot and sends file
 * and web addresses to their caches. A cache miss starts work that ends in decoded(), which
 * settles the entry, adjusts the memory count and emits arrived, so the page can ask again. Only
 * reading and decoding run on the pool; the caches and counters are touched on this object's
 * thread alone, which is why they have no lock.
 */
#include "ui/PagePictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Http.h"

namespace {

bool isWeb(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isBundled(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0;
}

// The reader a picture's first bytes name, of the three a page may show.
QByteArray formatOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (bytes.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    return {};
}

// Size and change time, from the name itself (a link is not followed); empty when it is none.
QByteArray stampOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // The inode tells a file swapped in under the same name from the old one, even when size and
    // time agree.
    return QByteArray::number(qlonglong(info.st_size)) + ' ' +
           QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(info.st_mtim.tv_nsec)) + ' ' +
           QByteArray::number(qulonglong(info.st_ino));
}

// Counts four bytes a pixel whatever the image's format: 1000 by 500 is 2,000,000. A null image
// counts 0, so callers may subtract an entry that holds no picture yet.
qint64 pixelBytes(const QImage& image)
{
    return qint64(image.width()) * image.height() * 4;
}

} // namespace

PagePictures::PagePictures(QString documentsFolder, NameCheck allowedName, Http* http)
    : folder(documentsFolder.isEmpty() ? QString() : QDir::cleanPath(documentsFolder)),
      allowedName(std::move(allowedName)), http(http)
{
    // Off the main thread, and not all the cores: pages show their text first.
    decoders.setMaxThreadCount(2);
}

PagePictures::~PagePictures()
{
    // Drops decodes that have not started, then waits for the running ones.
    decoders.clear();
    decoders.waitForDone();
}

QImage PagePictures::decode(const QByteArray& bytes)
{
    const QByteArray format = formatOf(bytes);
    if (format.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Only the reader for that format: no other plugin is asked what the bytes might be.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // The size comes from the header, so an oversized picture is refused before its pixels are
    // decoded. The product is taken in 64 bits because two large sides would overflow an int.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    return reader.read();
}

QImage PagePictures::blank()
{
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(Qt::transparent);
    return pixel;
}

QByteArray PagePictures::readRegularFile(const QString& path, qint64 maxBytes)
{
    // Non-blocking, so a FIFO cannot hold the open; no link is followed to a device.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    struct stat info {};
    // Checked on the open descriptor, so the file examined is the one read even if the name is
    // replaced meanwhile. Bytes appended after this point are not read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes) {
        bytes.resize(qsizetype(info.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n <= 0)
                break;
            got += n;
        }
        // A file that shrank, or a read that failed, leaves only the bytes that came.
        bytes.truncate(got);
    }
    ::close(fd);
    return bytes;
}

QImage PagePictures::bundled(const QUrl& url)
{
    if (!isBundled(url))
        return {};
    QFile file(QLatin1Char(':') + url.path());
    if (!file.open(QIODevice::ReadOnly) || file.size() > fileMaxBytes)
        return {};
    return decode(file.readAll());
}

QString PagePictures::keyOf(const QUrl& url)
{
    if (isBundled(url))
        return QStringLiteral("qrc:") + QDir::cleanPath(url.path());
    if (url.isLocalFile())
        return QStringLiteral("file:") + QDir::cleanPath(url.toLocalFile());
    if (isWeb(url) && url.isValid())
        return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    return {};
}

QString PagePictures::documentsPath(const QUrl& url) const
{
    if (folder.isEmpty() || !allowedName || !url.host().isEmpty())
        return {};
    // Cleaned before the comparison, so ".." cannot hide the real parent. With folder "/d",
    // "/d/x/../a.png" becomes "/d/a.png" and passes on to the name check, while "/d/x/a.png" has
    // the parent "/d/x" and is refused.
    const QString path = QDir::cleanPath(url.toLocalFile());
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || path.left(slash) != folder || !allowedName(path.mid(slash + 1)))
        return {};
    return path;
}

QImage PagePictures::picture(const QUrl& url, Page& page)
{
    const QString key = keyOf(url);
    if (key.isEmpty())
        return blank();
    if (const auto found = page.shown.constFind(key); found != page.shown.constEnd())
        return *found;
    QImage image;
    bool settled = true; // false while the picture may still come
    if (isBundled(url)) {
        image = bundled(url);
    } else if (url.isLocalFile()) {
        const QString path = documentsPath(url);
        if (!path.isEmpty()) {
            image = filePicture(key, path, url);
            settled = !isPending(url);
        }
    } else if (isWeb(url) && url.isValid()) {
        image = webPicture(key, url);
        // value() gives a default entry, which is pending, for a key webPicture() held back, so a
        // picture waiting for a free fetch is not settled as missing.
        settled = http == nullptr || web.value(key).state != State::pending;
    }
    // Not recorded in the page, or this blank would hide the real picture once it arrives.
    if (!settled)
        return blank();
    // Past the page's budget a picture is left out, as one that failed.
    if (!image.isNull() && page.bytes + pixelBytes(image) > pageBudgetBytes)
        image = QImage();
    if (image.isNull())
        image = blank();
    else
        page.bytes += pixelBytes(image);
    // Blanks are recorded too: a picture refused, failed or over the budget stays blank for this
    // page, even if asked for again.
    page.shown.insert(key, image);
    return image;
}

bool PagePictures::isPending(const QUrl& url) const
{
    const QString key = keyOf(url);
    if (url.isLocalFile()) {
        // Asked for by a page before: a file that is none is never pending.
        const auto found = files.constFind(key);
        return found != files.constEnd() && found->state == State::pending;
    }
    if (!http || !isWeb(url) || !url.isValid())
        return false;
    const auto found = web.constFind(key);
    // No entry means no fetch has started, which counts as waiting for a turn.
    return found == web.constEnd() || found->state == State::pending;
}

QImage PagePictures::filePicture(const QString& key, const QString& path, const QUrl& url)
{
    const QByteArray stamp = stampOf(path);
    if (stamp.isEmpty()) {
        // The file is gone or no longer regular. With its entry removed, a decode still under way
        // finds no match and its result is dropped.
        if (const auto gone = files.find(key); gone != files.end()) {
            fileMemory -= pixelBytes(gone->image);
            files.erase(gone);
        }
        return {};
    }
    Entry& entry = files[key];
    entry.used = ++uses;
    // A new entry has an empty stamp, which never equals the one just taken, so it goes on to the
    // read below.
    if (entry.stamp == stamp)
        return entry.image; // ready, failed, or still on its way
    // New, or changed since it was read.
    fileMemory -= pixelBytes(entry.image);
    entry = Entry{State::pending, QImage(), stamp, uses};
    // The worker gets only a copy of the path and calls static functions. The continuation runs on
    // this object's thread, and its stamp check discards a result that a newer read has replaced.
    QtConcurrent::run(&decoders, [path] {
        return decode(readRegularFile(path, fileMaxBytes));
    }).then(this, [this, key, url, stamp](const QImage& image) {
        const auto found = files.constFind(key);
        if (found == files.constEnd() || found->stamp != stamp)
            return; // read again since
        decoded(key, url, image, false);
    });
    return {};
}

QImage PagePictures::webPicture(const QString& key, const QUrl& url)
{
    const auto found = web.constFind(key);
    if (found != web.constEnd())
        return found->image;
    // Nothing is inserted at the limit, so a later call for the same address can still start the
    // fetch.
    if (!http || fetching >= maxFetches)
        return {};
    // Inserted before the fetch, so further requests for this key find it pending and do not fetch
    // twice.
    web.insert(key, Entry{});
    ++fetching;
    // Any reply but a completed 2xx is passed on as an empty body, which settles the entry as
    // failed.
    http->fetch(
        url, webMaxBytes,
        [this, key, url](const HttpReply& reply) {
            received(key, url,
                     reply.completed && reply.status / 100 == 2 ? reply.body : QByteArray());
        },
        this);
    return {};
}

void PagePictures::received(const QString& key, const QUrl& url, const QByteArray& body)
{
    // Freed before decoding starts and before arrived is emitted, so a page asking again in
    // response can use the slot.
    --fetching;
    if (body.isEmpty()) {
        decoded(key, url, QImage(), true);
        return;
    }
    QtConcurrent::run(&decoders, [body] {
        return decode(body);
    }).then(this, [this, key, url](const QImage& image) { decoded(key, url, image, true); });
}

void PagePictures::decoded(const QString& key, const QUrl& url, const QImage& image, bool fromWeb)
{
    Entry& entry = fromWeb ? web[key] : files[key];
    entry.image = image;
    entry.state = image.isNull() ? State::failed : State::ready;
    if (fromWeb && !image.isNull()) {
        if (webMemory + pixelBytes(image) <= webMemoryBytes) {
            webMemory += pixelBytes(image);
        } else {
            // Web entries are not evicted to make room. One that does not fit is kept as failed
            // without its pixels, so it is not fetched again.
            entry.image = QImage();
            entry.state = State::failed;
        }
    } else if (!image.isNull()) {
        fileMemory += pixelBytes(image);
        makeRoomForFiles();
    }
    // Nothing to show perhaps, but pictures waiting for their turn may have one now.
    ++arrivals;
    // Emitted last, when entry, memory count and generation are all up to date for a slot that
    // calls picture() at once.
    emit arrived(url);
}

void PagePictures::makeRoomForFiles()
{
    // The pages showing a picture keep their own copy; a later page reads it again.
    while (fileMemory > fileMemoryBytes) {
        auto oldest = files.end();
        for (auto it = files.begin(); it != files.end(); ++it)
            if (it->state == State::ready && (oldest == files.end() || it->used < oldest->used))
                oldest = it;
        // Only ready entries hold pixels; with none left to remove, the loop must end here.
        if (oldest == files.end())
            return;
        fileMemory -= pixelBytes(oldest->image);
        files.erase(oldest);
    }
}
