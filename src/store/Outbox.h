#pragma once

#include <QList>
#include <QString>

#include <memory>

class Database;

// The team's events on their way to the organiser's server: "outbox.db" in the documents folder,
// a file of its own so the quest database keeps its schema and the hunt reset, which empties the
// folder, takes the outbox with it. Each event gets the next number (never one given before,
// even after the events below it were sent and removed) and its JSON fields as the server reads
// them. One connection is kept while the hunt runs, in WAL mode without a sync at each commit:
// an event costs a scan or an answer a few tens of microseconds, and a killed app loses none.
class Outbox {
public:
    static inline const QString fileName = QStringLiteral("outbox.db");

    struct Event {
        qint64 seq = 0;
        QString fields; // the event's JSON members after "seq", without braces
    };

    explicit Outbox(QString folder);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    QString path() const;

    // The new event's number; 0 when it could not be kept.
    qint64 append(const QString& fields);
    // The oldest events, at most `limit` of them and about `maxChars` of fields in all (always
    // at least one when any waits).
    QList<Event> oldest(int limit, qint64 maxChars);
    // The server has every event up to `seq`.
    bool removeThrough(qint64 seq);
    // Events not yet confirmed.
    int waiting();

    // Marks kept for the hunt: reporting stopped, time's up reported.
    bool hasMark(const QString& name);
    void setMark(const QString& name);

    // Whether the file is there at all, without making it.
    bool exists() const;
    // Lets go of the file, before the folder is emptied; the next use opens it again.
    void close();

private:
    Database* open();

    QString folder;
    std::unique_ptr<Database> db;
};
