#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <limits>
#include <optional>

#include "store/AppendLog.h"
#include "store/DatabaseStamp.h"
#include "store/QuestStore.h"

// Where a screen's rows stand against the quest database, so that it reads only what changed:
// nothing when the file is as it was at the last read; only the LARKWAY rows after the highest ID
// it saw, and the rows this app updated (an answer, an approval), when every change since was one
// of this app's own appends or updates (AppendLog) to a file of the app's own schema; everything
// otherwise (a reset, a new feed's first index, another file, another program's write). A screen
// that merges the appended and updated rows into what it holds thus always shows what reading
// everything would give.
class AppendCursor {
public:
    enum class Change { none, appended, everything };
    struct Result {
        Change change = Change::none;
        // One for each statement asked for; none when nothing changed. When appended: those for
        // the appended rows, then those for the updated ones.
        QList<QuestStore::Rows> rows;
        // When appended: the rows the screen held that were updated since, each as it was at the
        // last read and as it is now.
        QList<AppendLog::RowChange> updated;
    };
    // Makes the statements that read the rows with an ID above `afterId`.
    using AppendedReads = std::function<QList<QuestStore::Read>(qint64 afterId)>;
    // Makes the statements that read the updated rows with these IDs.
    using UpdatedReads = std::function<QList<QuestStore::Read>(const QList<qint64>& ids)>;

    // `all` are the statements the screen shows, run when everything must be read; `appended`
    // gives those for the rows after the last ID seen, run when only appends happened, and
    // `updated` those for rows it held that were updated; without it an update reads
    // everything. Either set runs in one read transaction with the highest ID, so none is
    // missed or read twice.
    Result read(const QuestStore& store, const QList<QuestStore::Read>& all,
                const AppendedReads& appended, const UpdatedReads& updated = {});
    // The next read reads everything: for a screen that cannot follow what was appended.
    void forget() { stamp.reset(); }

private:
    Result readAll(const QuestStore& store, const QList<QuestStore::Read>& all,
                   const std::optional<DatabaseStamp>& now);

    // The state of the file read last; none when nothing read may be trusted.
    std::optional<DatabaseStamp> stamp;
    // The statements of the last full read, so that other statements read everything.
    QByteArray statements;
    // The highest ID at the last read (the lowest possible one for an empty table).
    qint64 lastId = std::numeric_limits<qint64>::min();
    // Whether the file's schema lets appends be followed (QuestStore::isOwnSchema).
    bool followable = false;
};
