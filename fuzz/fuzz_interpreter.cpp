// The whole code interpreter on a real temporary store, in every hunt state: scanned codes and
// feed codes one after another, so starts, restarts and duplicates meet.
#include <QSet>

#include "FuzzSupport.h"
#include "app/PreferenceKeys.h"
#include "common/InterpreterRig.h"
#include "common/QuestRows.h"

namespace {

// The state under "timerExpired" that the input starts in; the last one is none stored.
const QString* const states[] = {&HuntState::none, &HuntState::running, &HuntState::expired,
                                 nullptr};

} // namespace

// Input: a byte picking the hunt state and whether the probe finds a connection, then lines. A
// line whose first byte is even is scanned (its rest hex-encoded, as the reader hands it over);
// an odd one arrives from the feed, its rest as the decoded record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzApplication();
    if (size == 0)
        return 0;
    InterpreterRig rig;
    rig.store.checkDB();
    const QString* state = states[data[0] % 4];
    rig.device.preferences.setString(Key::timerExpired,
                                     state ? std::optional<QString>(*state) : std::nullopt);
    rig.device.preferences.synchronize();
    rig.flow.connected = (data[0] & 4) != 0;

    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    qint64 codeId = 0;
    for (const QByteArray& line : input.split('\n')) {
        if (line.isEmpty()) {
            rig.interpreter.imagePickerControllerDidFinishPickingMediaWithInfo({});
            continue;
        }
        const QByteArray record = line.mid(1);
        if ((line[0] & 1) == 0) {
            rig.interpreter.imagePickerControllerDidFinishPickingMediaWithInfo(
                {QString::fromLatin1(record.toHex())});
        } else {
            rig.interpreter.intNewCodeId = ++codeId;
            rig.interpreter.checkQuestCode(QString::fromUtf8(record));
        }
    }

    // The duplicate test holds: no code is stored twice.
    QSet<QString> seen;
    for (const QStringList& row : questRows(rig.store.databasePath())) {
        FUZZ_CHECK(!row.isEmpty());
        FUZZ_CHECK(!seen.contains(row[0]));
        seen.insert(row[0]);
    }
    return 0;
}
