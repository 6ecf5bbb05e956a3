// The whole code interpreter on a real temporary store, in every hunt state: scanned codes and
// feed codes one after another, so starts, restarts, resets and duplicates meet.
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

// Input: a byte picking the hunt state and whether the probe finds a connection, then lines. In
// a line's first byte, bit 0 says where the rest comes from (0: scanned, hex-encoded as the
// reader hands it over; 1: the feed, as the decoded record); bit 1 answers the alerts it raised
// with the button in bit 2; bit 3 lets 1 s pass (the scheduled downloads and prompts run).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzApplication();
    static LoopbackOk server;
    if (size == 0)
        return 0;
    InterpreterRig rig;
    rig.store.checkDB();
    const QString* state = states[data[0] % 4];
    rig.device.preferences.setString(Key::timerExpired,
                                     state ? std::optional<QString>(*state) : std::nullopt);
    rig.device.preferences.synchronize();
    rig.setReachable((data[0] & 4) != 0 ? server.url() : QUrl());
    rig.device.settings.questServerBase = server.url();

    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    qint64 codeId = 0;
    for (const QByteArray& line : input.split('\n')) {
        const int alertsBefore = rig.device.alerts.count();
        const char how = line.isEmpty() ? 0 : line[0];
        const QByteArray record = line.mid(1);
        if (line.isEmpty()) {
            rig.hunt.codesScanned({});
        } else if ((how & 1) == 0) {
            rig.hunt.codesScanned({QString::fromLatin1(record.toHex())});
        } else {
            rig.hunt.checkQuestCode(++codeId, QString::fromUtf8(record));
        }
        if (how & 2)
            for (int id = alertsBefore; id < rig.device.alerts.count(); ++id)
                rig.device.alerts.answer(id, (how >> 2) & 1);
        if (how & 8)
            rig.device.queue.advance(1.0);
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
