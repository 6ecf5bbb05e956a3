#pragma once

#include <QString>

#include <optional>

class QuestStore;

// One challenge row as the organiser's server hears of its answer.
struct AnswerRow {
    qint64 codeId = 0;
    QString category;
    qint64 points = 0;
    QString answer;
    QString title;

    // The row with this ID; nothing when the file or the row is missing.
    static std::optional<AnswerRow> read(const QuestStore& store, qint64 id);
};
