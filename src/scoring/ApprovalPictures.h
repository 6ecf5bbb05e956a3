#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>

#include <atomic>
#include <memory>

// The challenge pictures of one approval screen, read at row size on worker threads: a 12 MP
// photo takes a sixth of a second to decode, far too long for the main thread with dozens of
// rows. Each file is read at most once while the screen lives (again only when it changed), a
// row of it at a time, so a reading holds about a MiB. What was read is kept as a small JPEG,
// a hundred rows in a few MiB; the rows on screen decode that (well under a millisecond).
class ApprovalPictures : public QObject {
    Q_OBJECT

public:
    enum class State { Missing, Unread, Reading, Ready };

    explicit ApprovalPictures(QSize size, QObject* parent = nullptr);
    ~ApprovalPictures() override;

    // Whether the file at `path` looks like a picture, from its first bytes only: Missing when
    // there is no file or they are no picture, Unread until it is requested. A file that
    // changed is looked at again.
    State check(const QString& path);
    // Starts reading the file at `path` unless it is read or being read; checks it first. A
    // file that fails past its header is reported by `finished` and Missing from then on.
    State request(const QString& path);
    State state(const QString& path) const;
    // Whether the file at `path` was found to be no picture (and has not been looked at since).
    bool isJunk(const QString& path) const
    {
        const auto found = entries.constFind(path);
        return found != entries.constEnd() && found->state == State::Missing;
    }
    // The picture at row size; null unless Ready.
    QImage picture(const QString& path) const;
    // Readings started and not finished yet.
    int reading() const { return readingCount; }

    // How many threads read pictures at once, for all screens together.
    static constexpr int threads = 2;

signals:
    void finished(const QString& path, bool ok);

private:
    struct Entry {
        State state = State::Missing;
        int generation = 0;
        qint64 bytes = -1;
        QDateTime modified;
        QByteArray small; // the picture at row size, as JPEG
    };

    QSize size;
    QHash<QString, Entry> entries;
    int readingCount = 0;
    // Set when the screen goes, so readings not started yet do nothing.
    std::shared_ptr<std::atomic<bool>> cancelled;
};
