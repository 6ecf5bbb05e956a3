/*
 * Runs the quest server program over a root folder and writes the files it serves below that
 * folder. The root is fixed at construction and passed on by start(); writing a feed or logo
 * touches only the disk, so it needs no running server.
 */
#include "common/QuestServerProcess.h"

#include <QDir>
#include <QFile>

namespace {

bool writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(folder + QLatin1Char('/') + name);
    // open() does not create folders, so mkpath() comes first; a short write counts as failure.
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

} // namespace

// `temporary` is declared before `rootPath`, so its path exists when it is read here.
QuestServerProcess::QuestServerProcess(QString root)
    : rootPath(root.isEmpty() ? temporary.path() : std::move(root))
{
}

QString QuestServerProcess::program()
{
#ifdef LARKWAY_QUEST_SERVER
    return QStringLiteral(LARKWAY_QUEST_SERVER);
#else
    return {};
#endif
}

bool QuestServerProcess::start(const QStringList& options)
{
    return server.start(program(), QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                               QStringLiteral("--root"), rootPath} +
                                       options);
}

bool QuestServerProcess::writeFeed(const QString& eventId, const QByteArray& xml) const
{
    return writeFile(rootPath + QStringLiteral("/events/") + eventId, QStringLiteral("feed.xml"),
                     xml);
}

bool QuestServerProcess::writeLogo(const QString& name, const QByteArray& bytes) const
{
    return writeFile(rootPath + QStringLiteral("/logos"), name, bytes);
}
