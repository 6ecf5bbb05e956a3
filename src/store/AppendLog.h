#pragma once

#include <QString>

#include <optional>

#include "store/DatabaseStamp.h"

// This process's own appends to each database file: the state of the file before and after each
// write that only added rows. A screen that read the file in one state can tell from it that every
// change since was such an append, and read only the rows after the last one it saw. A write not
// recorded here (an update, a reset, a feed cut short, another program) breaks the chain, and the
// screen reads everything again.
namespace AppendLog {

// After a write that only inserted rows (each with a fresh ID above all others) and committed:
// `before` taken before its connection opened, `after` once it closed. Kept only when the file
// is the same file, went up by exactly one commit (so no other connection wrote in between),
// kept its schema and has no write-ahead log (whose commits leave the counter as it is).
void record(const QString& path, const std::optional<DatabaseStamp>& before,
            const std::optional<DatabaseStamp>& after);

// Whether the file went from `from` to `to` through recorded appends alone (true when they are
// the same state).
bool onlyAppends(const QString& path, const DatabaseStamp& from, const DatabaseStamp& to);

} // namespace AppendLog
