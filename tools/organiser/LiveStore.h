#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace organiser {

// One thing that happened in a live event: an event a phone reported, or a decision made on the
// board. Times are milliseconds since the epoch, UTC.
struct LiveEntry {
    qint64 cursor = 0; // its place in the event's log, given by the store
    QString team;
    QByteArray keyDigest; // the reporting phone's team key, hashed; empty for the board's
    qint64 seq = 0;       // the phone's number for it; 0 for the board's
    qint64 at = 0;        // when it happened
    qint64 received = 0;  // when the server took it
    QString kind;         // team, scan, answer, approval, end; judgement for the board's
    std::optional<qint64> codeId;
    QString category;
    std::optional<qint64> points;
    QString prize;
    QString answer;
    std::optional<bool> accepted;
};

// Where a live event is kept: an append-only log read back in order from a cursor, so the board
// follows it without reading it all again. SQLite in the event folder by default; a shared
// database can stand in for it when an event outgrows one machine.
class LiveStore {
public:
    virtual ~LiveStore() = default;
    // Appends the entries not kept yet (a phone's entry is kept once per key digest and seq),
    // all of them or none; each kept entry gets its cursor, one already there keeps 0. False,
    // with error() saying why, when nothing could be written.
    virtual bool append(QList<LiveEntry>& entries) = 0;
    // Every entry after `cursor`, in order; false when the store cannot be read.
    virtual bool readSince(qint64 cursor, const std::function<void(const LiveEntry&)>& visit) = 0;
    virtual QString error() const = 0;
};

// The log as one SQLite file in write-ahead mode, each append one transaction synced to disk
// before it is answered, so what a phone was told is kept survives the server being killed.
std::unique_ptr<LiveStore> openSqliteLiveStore(const QString& path, QString& failure);

} // namespace organiser
