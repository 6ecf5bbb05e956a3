/*
 * Turns a loaded hunt into the files a server hands out: the feed XML under events and the
 * pictures under logos. writeEventFolder writes the feed first, then the logo, then the watermark,
 * and goes no further once a step fails. The helpers report by text, where an empty one means
 * success, so the first error is the one returned.
 */
#include "EventFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "Hunt.h"
#include "store/HexRecord.h"

namespace organiser {

namespace {

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot make the folder of ") + path;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

QString copyLogo(const QString& source, const QString& name, const QString& root)
{
    if (source.isEmpty())
        return {};
    const QString target = QDir(root).filePath(QStringLiteral("logos/") + name);
    // Canonical paths resolve links and dots, so a logo that already lies in the target folder is
    // not written onto itself.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return {};
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
    return writeFile(target, in.readAll());
}

} // namespace

QByteArray feedXml(const Hunt& hunt)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuestFeed event=\"" +
                     escaped(hunt.event) + "\">\n";
    for (const HuntCode& code : hunt.feedCodes()) {
        xml += "  <Code>\n    <ID>" + QByteArray::number(code.id) + "</ID>\n    <Content>" +
               hexStringFromString(code.record()).toLatin1() + "</Content>\n  </Code>\n";
        // Answers are numbered from 1 by their place in the list: the second of ["Red", "Blue"]
        // gets AnswerID 2.
        for (qsizetype i = 0; i < code.answers.size(); ++i)
            xml += "  <Answer>\n    <CodeID>" + QByteArray::number(code.id) +
                   "</CodeID>\n    <AnswerID>" + QByteArray::number(i + 1) +
                   "</AnswerID>\n    <AnswerContent>" +
                   hexStringFromString(code.answers[i]).toLatin1() +
                   "</AnswerContent>\n  </Answer>\n";
    }
    return xml + "</QuestFeed>\n";
}

QString writeEventFolder(const Hunt& hunt, const QString& root)
{
    QString error = writeFile(
        QDir(root).filePath(QStringLiteral("events/%1/feed.xml").arg(hunt.event)), feedXml(hunt));
    if (error.isEmpty())
        error = copyLogo(hunt.logoPath(), hunt.logoName(), root);
    if (error.isEmpty())
        error = copyLogo(hunt.watermarkPath(), hunt.watermarkName(), root);
    return error;
}

} // namespace organiser
