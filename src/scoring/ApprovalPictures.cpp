#include "scoring/ApprovalPictures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Owned by the application, so a reading still running at exit ends before Qt's own globals
// (the image plugins) go.
QThreadPool& readers()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(ApprovalPictures::threads);
    }
    return *pool;
}

// Read at `size` (PNG is then scaled as it is read, a row at a time) and kept as JPEG;
// empty when the file holds no picture.
QByteArray readSmall(const QString& path, QSize size)
{
    QImageReader reader(path);
    reader.setScaledSize(size);
    const QImage picture = reader.read();
    if (picture.isNull())
        return {};
    // JPEG has no alpha: a drawing's transparent paper would turn black, and the black pencil
    // on it with it. Pictures with alpha sit on white, as the row shows them.
    QImage flat(picture.size(), QImage::Format_RGB32);
    if (picture.hasAlphaChannel()) {
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    } else {
        flat = picture.convertToFormat(QImage::Format_RGB32);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(92);
    if (!writer.write(flat))
        return {};
    return bytes;
}

} // namespace

ApprovalPictures::ApprovalPictures(QSize size, QObject* parent)
    : QObject(parent), size(size), cancelled(std::make_shared<std::atomic<bool>>(false))
{
}

ApprovalPictures::~ApprovalPictures()
{
    cancelled->store(true);
}

ApprovalPictures::State ApprovalPictures::check(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile()) {
        entries.remove(path);
        return State::Missing;
    }
    Entry& entry = entries[path];
    // A file looked at before (or found to be junk) is not looked at again unless it changed.
    if (entry.bytes == file.size() && entry.modified == file.lastModified())
        return entry.state;
    const int generation = entry.generation + 1;
    entry = Entry{};
    entry.generation = generation;
    entry.bytes = file.size();
    entry.modified = file.lastModified();
    // Only the header here: enough to tell a picture from junk and size its row.
    entry.state = QImageReader(path).canRead() ? State::Unread : State::Missing;
    return entry.state;
}

ApprovalPictures::State ApprovalPictures::request(const QString& path)
{
    if (check(path) != State::Unread)
        return state(path);
    Entry& entry = entries[path];
    const int generation = entry.generation;
    entry.state = State::Reading;
    ++readingCount;
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this,
            [this, watcher, path, generation] {
                watcher->deleteLater();
                --readingCount;
                auto found = entries.find(path);
                // A changed file has a reading of its own.
                if (found == entries.end() || found->generation != generation)
                    return;
                found->small = watcher->result();
                found->state = found->small.isEmpty() ? State::Missing : State::Ready;
                emit finished(path, found->state == State::Ready);
            });
    const QSize wanted = size;
    watcher->setFuture(QtConcurrent::run(&readers(), [path, wanted, stop = cancelled] {
        return stop->load() ? QByteArray() : readSmall(path, wanted);
    }));
    return entry.state;
}

ApprovalPictures::State ApprovalPictures::state(const QString& path) const
{
    const auto found = entries.constFind(path);
    return found == entries.constEnd() ? State::Missing : found->state;
}

QImage ApprovalPictures::picture(const QString& path) const
{
    const auto found = entries.constFind(path);
    if (found == entries.constEnd() || found->state != State::Ready)
        return {};
    return QImage::fromData(found->small, "jpg");
}
