#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "store/DatabaseStamp.h"
#include "store/Sqlite.h"

// This process's own writes to each database file that a screen can follow: the state of the file
// before and after each write that only added rows, or only updated rows of LARKWAY (an answer,
// an approval), with those rows as they were and as they became. A screen that read the file in
// one state can tell from it what changed since, and read only that. A write not recorded here
// (a reset, a feed cut short, another program) breaks the chain, and the screen reads
// everything again.
namespace AppendLog {

// One LARKWAY row an update changed: every column, in the table's order, before and after.
struct RowChange {
    qint64 id = 0;
    SqlRow before;
    SqlRow after;
};

// After a write that only inserted rows (each with a fresh ID above all others) and committed:
// `before` taken before its connection opened, `after` once it closed. Kept only when the file
// is the same file, went up by exactly one commit (so no other connection wrote in between),
// kept its schema and has no write-ahead log (whose commits leave the counter as it is).
void record(const QString& path, const std::optional<DatabaseStamp>& before,
            const std::optional<DatabaseStamp>& after);
// The same after a write that only updated the LARKWAY rows `rows`, each once.
void recordUpdates(const QString& path, const std::optional<DatabaseStamp>& before,
                   const std::optional<DatabaseStamp>& after, const QList<RowChange>& rows);

// What took the file from `from` to `to`, when only recorded writes did: the rows updated on
// the way, each once (as it was at `from` and as it is at `to`), and none when only rows were
// appended (or the two are the same state). Nothing when the chain is broken.
std::optional<QList<RowChange>> changesBetween(const QString& path, const DatabaseStamp& from,
                                               const DatabaseStamp& to);

// Whether the file went from `from` to `to` through recorded appends alone (true when they are
// the same state).
bool onlyAppends(const QString& path, const DatabaseStamp& from, const DatabaseStamp& to);

} // namespace AppendLog
