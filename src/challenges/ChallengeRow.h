#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One row of the challenge list: text values at fixed positions, which the cells, the row heights
// and the hand-off to the detail screens address by position. Challenge and rule rows have seven
// positions, check-ins nine, the placeholder row ("No results found") five.
using ChallengeRow = QStringList;

namespace RowField {
enum : int {
    title = 0,
    id = 1,
    description = 2,
    category = 3,
    answer = 4, // "null": not answered yet; "N/A" for rules and placeholders
    points = 5,
    codeId = 6,
    latitude = 7,  // check-ins only
    longitude = 8, // check-ins only
};
}

namespace Category {
inline const QString trivia = QStringLiteral("trivia");
inline const QString multi = QStringLiteral("multi");
inline const QString action = QStringLiteral("action");
inline const QString actpic = QStringLiteral("actpic");
inline const QString photo = QStringLiteral("photo");
inline const QString draw = QStringLiteral("draw");
inline const QString chkin = QStringLiteral("chkin");
inline const QString rule = QStringLiteral("rule");
inline const QString points = QStringLiteral("points");
inline const QString prize = QStringLiteral("prize");
} // namespace Category

inline const QString notAnswered = QStringLiteral("null");
inline const QString notApplicable = QStringLiteral("N/A");

// The row of a LARKWAY result (ID, CATEGORY, POINTS, TITLE, DESCRIPTION, ANSWER, CODEID,
// QRSTRING); an empty list for the categories the list leaves out (points, prizes, instructions
// and anything unknown).
ChallengeRow challengeRow(qint64 id, const QString& category, qint64 points, const QString& title,
                          const QString& description, const QString& answer, qint64 codeId,
                          const QString& code);

// The row shown alone when there is nothing to list.
ChallengeRow placeholderRow(const QString& message);
// Whether a row of this category is listed at all; challengeRow gives the others no row.
bool isListedCategory(const QString& category);

// The latitude and longitude of a stored check-in code: its fields at indices 6 and 7, as text.
// A code too short to hold both gives empty text for both, so the check-in is refused as too far
// rather than read past the end.
QStringList checkInCoordinates(const QString& code);

// The text a row shows and is measured by: a rule's description, every other row's title.
QString rowText(const ChallengeRow& row);
