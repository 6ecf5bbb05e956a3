// A feed body through the parse and the walk into a real store, as a download hands it over.
#include <QSet>

#include "FuzzSupport.h"
#include "app/PreferenceKeys.h"
#include "common/InterpreterRig.h"
#include "common/QuestRows.h"
#include "store/QuestFeed.h"

namespace {

// The hunt as the app builds it: feed codes to the real interpreter, answers to the real store.
struct Phone : InterpreterRig {
    Phone()
    {
        store.checkDB();
        device.preferences.setString(Key::timerExpired, HuntState::none);
        device.preferences.synchronize();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzApplication();
    Phone phone;
    const FeedParse parse =
        phone.feed.parseFeed(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    FUZZ_CHECK(parse.read == parse.error.isEmpty());
    if (!parse.read)
        FUZZ_CHECK(parse.walk.codes == 0 && parse.walk.answers == 0);

    // Every answer is stored; a code at most once, and only codes the walk handed over.
    const QList<QStringList> rows = questRows(phone.store.databasePath());
    FUZZ_CHECK(answerRows(phone.store.databasePath()).size() == parse.walk.answers);
    FUZZ_CHECK(rows.size() <= parse.walk.codes);
    QSet<QString> seen;
    for (const QStringList& row : rows) {
        FUZZ_CHECK(!seen.contains(row[0]));
        seen.insert(row[0]);
    }
    return 0;
}
