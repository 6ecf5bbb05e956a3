#pragma once

#include <QString>

#include <optional>

// What tells one state of a database file from another without opening it in SQLite: the file
// itself (device, inode), its size and time, the change counter SQLite raises in the header
// at every committed write, the schema cookie it raises at every change of the schema, and the
// size and time of a write-ahead log beside it. Screens keep what
// they read with the stamp it was read at, and read again only when it differs.
struct DatabaseStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint32 changeCounter = 0;
    quint32 schemaCookie = 0;
    qint64 walSize = -1;
    qint64 walModifiedNs = 0;

    // None when the file cannot be read: then nothing read earlier may be trusted.
    static std::optional<DatabaseStamp> of(const QString& path);

    bool operator==(const DatabaseStamp& other) const = default;
};
