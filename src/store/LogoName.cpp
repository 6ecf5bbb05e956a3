/*
 * Decides whether a name may be used for a logo file, by refusing names that are not plain, are
 * too long or belong to the app's own files.
 */
#include "store/LogoName.h"

#include "app/FileLogger.h"
#include "platform/AppLimits.h"
#include "platform/FileNames.h"
#include "store/JudgementLog.h"
#include "store/Outbox.h"
#include "store/QuestStore.h"

namespace {

constexpr qsizetype longestName = AppLimits::logoNameBytes;

// "17.png": the form a challenge's picture is saved under.
bool isChallengeImageName(const QString& name)
{
    const QLatin1String suffix(".png");
    // A bare ".png" has no digits before the suffix, so it does not count as a challenge's
    // picture.
    if (!name.endsWith(suffix) || name.size() == suffix.size())
        return false;
    for (qsizetype i = 0; i < name.size() - suffix.size(); ++i)
        if (name[i] < u'0' || name[i] > u'9')
            return false;
    return true;
}

} // namespace

bool isLogoFileName(const QString& name)
{
    const QString& database = QuestStore::fileName;
    const QString& outbox = Outbox::fileName;
    // The length is counted in UTF-8 bytes, where "é" takes two. The "-" prefixes cover SQLite's
    // side files, such as the database name followed by "-wal".
    return isPlainFileName(name) && name.toUtf8().size() <= longestName && name != database &&
           !name.startsWith(database + u'-') && name != outbox && !name.startsWith(outbox + u'-') &&
           name != FileLogger::fileName && name != JudgementLog::fileName &&
           !isChallengeImageName(name);
}
