#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "store/AppendCursor.h"
#include "store/QuestStore.h"

// The challenge list's rows from the quest database, newest first, through one of three filters.
// Each read gives only what changed since the last one (AppendCursor): nothing, the rows appended
// and those updated, or everything.
class ChallengeListReader {
public:
    enum class Filter { all, complete, incomplete };

    // One LARKWAY row as the list reads it.
    struct Row {
        qint64 id = 0;
        QString category;
        qint64 points = 0;
        QString title;
        QString description;
        QString answer;
        qint64 codeId = 0;
        QString code;
        bool operator==(const Row&) const = default;
    };
    // A row an answer or approval changed: as the filter gives it now (none: left out now).
    struct Updated {
        qint64 id = 0;
        QList<Row> now;
    };
    struct Result {
        AppendCursor::Change change = AppendCursor::Change::none;
        // Everything, or the rows appended since the last read; none when nothing changed.
        QuestStore::RowsOf<Row> rows;
        // When appended: the rows updated since.
        QList<Updated> updated;
    };

    // `listed` tells the categories the list shows; rows of the others are left out as they are
    // read, which costs next to nothing.
    explicit ChallengeListReader(std::function<bool(const QString& category)> listed);

    Result read(const QuestStore& store, Filter filter);
    // The filter's statement, for the console.
    static const char* statement(Filter filter);

private:
    std::function<bool(const QString& category)> listed;
    AppendCursor cursor;
};

Q_DECLARE_TYPEINFO(ChallengeListReader::Row, Q_RELOCATABLE_TYPE);
