#pragma once

#include <QString>

#include <optional>

// One challenge row as the organiser's server hears of its answer.
struct AnswerRow {
    qint64 codeId = 0;
    QString category;
    qint64 points = 0;
    QString answer;
    QString title;

    // The row with this ID in the quest database at `path`; nothing when the file or the row is
    // missing. Any thread may read: the connection is its own.
    static std::optional<AnswerRow> read(const QString& path, qint64 id);
};
