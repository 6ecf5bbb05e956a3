#include "ui/PagePictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Http.h"

namespace {

QImage decoded(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > PagePictures::maxPixels)
        return {};
    return reader.read();
}

bool isWeb(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

PagePictures::PagePictures(QString documentsFolder, NameCheck allowedName, Http* http)
    : folder(documentsFolder.isEmpty() ? QString() : QDir::cleanPath(documentsFolder)),
      allowedName(std::move(allowedName)), http(http)
{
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
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes) {
        bytes.resize(qsizetype(info.st_size));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n <= 0)
                break;
            got += n;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    return bytes;
}

QImage PagePictures::bundled(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) != 0)
        return {};
    QFile file(QLatin1Char(':') + url.path());
    if (!file.open(QIODevice::ReadOnly) || file.size() > fileMaxBytes)
        return {};
    return decoded(file.readAll());
}

QImage PagePictures::picture(const QUrl& url)
{
    QImage image;
    if (url.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0)
        image = bundled(url);
    else if (url.isLocalFile())
        image = documentsPicture(url);
    else if (isWeb(url) && url.isValid())
        image = webPicture(url);
    return image.isNull() ? blank() : image;
}

bool PagePictures::isPending(const QUrl& url) const
{
    if (!http || !isWeb(url) || !url.isValid())
        return false;
    const auto found = web.constFind(url);
    return found == web.constEnd() || found->state == State::pending;
}

QImage PagePictures::documentsPicture(const QUrl& url) const
{
    if (folder.isEmpty() || !allowedName || !url.host().isEmpty())
        return {};
    const QString path = QDir::cleanPath(url.toLocalFile());
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || path.left(slash) != folder || !allowedName(path.mid(slash + 1)))
        return {};
    return decoded(readRegularFile(path, fileMaxBytes));
}

QImage PagePictures::webPicture(const QUrl& url)
{
    const auto found = web.constFind(url);
    if (found != web.constEnd())
        return found->image;
    if (!http || fetching >= maxFetches)
        return {};
    web.insert(url, Web{});
    ++fetching;
    http->fetch(
        url, webMaxBytes,
        [this, url](const HttpReply& reply) {
            received(url, reply.completed && reply.status / 100 == 2 ? reply.body : QByteArray());
        },
        this);
    return {};
}

void PagePictures::received(const QUrl& url, const QByteArray& body)
{
    --fetching;
    Web& entry = web[url];
    entry.image = body.isEmpty() ? QImage() : decoded(body);
    if (!entry.image.isNull() && webMemory + entry.image.sizeInBytes() <= webMemoryBytes) {
        entry.state = State::ready;
        webMemory += entry.image.sizeInBytes();
        ++arrivals;
        emit arrived(url);
    } else {
        entry.image = QImage();
        entry.state = State::failed;
        // Nothing to show, but pictures waiting for their turn may have one now.
        ++arrivals;
        emit arrived(url);
    }
}
