#pragma once

#include <QString>

#include <optional>

#include "store/QuestStore.h"

// The ANSWER of one LARKWAY row, as the answer screens read and write it.
namespace ChallengeAnswer {

// The stored answer of the row with this ID; nothing when the file or the row is missing.
std::optional<QString> read(const QuestStore& store, const QString& chlgID);

// Sets the row's answer. When it did not reach the database (the file would not open, or the
// statement failed) the player is shown the "Uh Oh!" alert; no row with this ID changes nothing
// and says nothing.
QuestStore::Write write(QuestStore& store, Alerts& alerts, const QString& chlgID,
                        const QString& answer);

} // namespace ChallengeAnswer
