/*
 * Reads and updates the ANSWER column of one LARKWAY row through the quest store. Both functions
 * turn the text ID into a number with leadingInteger, so the same text leads to the same row
 * either way. Only write alerts the player; a read that finds no row just returns nothing.
 */
#include "challenges/ChallengeAnswer.h"

#include "platform/Alerts.h"
#include "platform/LeadingInteger.h"
#include "platform/Translation.h"

namespace {

constexpr const char* selectAnswer = "SELECT ANSWER FROM LARKWAY WHERE ID = ?";
constexpr const char* updateAnswer = "UPDATE LARKWAY SET ANSWER = ? WHERE ID = ?";

// The macro only marks the text for translation; the lookup happens when the alert is shown.
const QString failureTitle = QStringLiteral(QT_TRANSLATE_NOOP("Alerts", "Uh Oh!"));
const QString failureMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("Alerts", "Unable to save answer. Please try again."));

} // namespace

namespace ChallengeAnswer {

std::optional<QString> read(const QuestStore& store, const QString& chlgID)
{
    const QuestStore::Rows found = store.readRows(selectAnswer, {leadingInteger(chlgID)});
    if (found.rows.isEmpty())
        return std::nullopt;
    return found.rows.first().value(0).text();
}

QuestStore::Write write(QuestStore& store, Alerts& alerts, const QString& chlgID,
                        const QString& answer)
{
    // The values follow the order of the question marks: the answer first, then the ID.
    const QuestStore::Write written =
        store.updateRows(updateAnswer, {answer, leadingInteger(chlgID)});
    // A database that would not open has not saved the answer either, so the player hears so.
    if (written == QuestStore::Write::NotOpened || written == QuestStore::Write::Failed)
        alerts.show(translated("Alerts", failureTitle), translated("Alerts", failureMessage));
    // The result goes back in each case, so a caller can still notice an outcome that raised no
    // alert.
    return written;
}

} // namespace ChallengeAnswer
