#pragma once

#include <QString>

#include <optional>

class Documents;

// The ANSWER of one LARKWAY row, as the answer screens read and write it. Each call opens the
// quest database, runs its one statement and closes the file again.
namespace ChallengeAnswer {

// The stored answer of the row with this ID; nothing when the file or the row is missing.
std::optional<QString> read(const Documents& documents, const QString& chlgID);

enum class Saved { Written, NoRow, NotOpened, Failed };
// Sets the row's answer. NoRow: no row has this ID, which changes nothing.
Saved write(const Documents& documents, const QString& chlgID, const QString& answer);

// What the player is told when the answer did not reach the database.
inline const QString failureTitle = QStringLiteral("Uh Oh!");
inline const QString failureMessage = QStringLiteral("Unable to save answer. Please try again.");

} // namespace ChallengeAnswer
