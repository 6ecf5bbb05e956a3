// A feed body through the parse and the walk into a real store, as a download hands it over.
#include <QSet>

#include "FuzzSupport.h"
#include "app/PreferenceKeys.h"
#include "common/InterpreterRig.h"
#include "common/QuestRows.h"
#include "scan/HexRecord.h"
#include "store/FeedHost.h"
#include "store/QuestFeed.h"

namespace {

// The feed wired as the home screen wires it: codes to the real interpreter, answers to the
// real store.
class Phone : public InterpreterRig, public FeedHost {
public:
    Phone()
    {
        store.checkDB();
        device.preferences.setString(Key::timerExpired, HuntState::none);
        device.preferences.synchronize();
    }
    void showWaitPrompt() override {}
    void removeWaitPrompt() override {}
    void teamNamePrompt() override {}
    std::optional<QString> stringFromHexString(const QString& text) override
    {
        return ::stringFromHexString(text);
    }
    void checkQuestCode(qint64 codeId, const std::optional<QString>& record) override
    {
        interpreter.intNewCodeId = codeId;
        interpreter.checkQuestCode(record);
    }
    void saveAnswerData(qint64 answerId, qint64 codeId, const QString& text) override
    {
        store.saveAnswerData(answerId, codeId, text);
    }
    QSizeF showHostedByLogo(const QImage&) override { return {}; }

    QuestFeed feed{device.platform, pending, *this};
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
