/*
 * Keeps the decisions on challenges, and how far the server's were read, in memory and copies them
 * to and from one JSON file. load() empties the state before it looks at the file, so a file that
 * fails a check leaves an empty log. The owner digest ties `through` and `stopped` to one event
 * and team key: isFor() compares it, startFor() replaces it and resets both. Changes stay in
 * memory until save() runs.
 */
#include "store/JudgementLog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/Console.h"
#include "platform/Documents.h"
#include "platform/WholeFile.h"

bool JudgementLog::wholeNumber(const QJsonValue& value, qint64& number)
{
    if (!value.isDouble())
        return false;
    const double read = value.toDouble();
    // From 2^53 on, neighbouring whole numbers can share one double. The range is tested before
    // the cast, which is undefined for a double that qint64 cannot hold. 2.5 is cast to 2, differs
    // and is refused; 3.0 passes.
    if (read < -9007199254740991.0 || read > 9007199254740991.0 || read != double(qint64(read)))
        return false;
    number = qint64(read);
    return true;
}

JudgementLog::JudgementLog(const Documents& documents) : documents(documents) {}

QString JudgementLog::digestOf(const QString& eventId, const QString& teamKey)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(eventId.toUtf8());
    // The line break keeps the two parts apart: without it "ab" with "c" and "a" with "bc" would
    // give the same digest.
    hash.addData(QByteArrayView("\n"));
    hash.addData(teamKey.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

bool JudgementLog::isFor(const QString& eventId, const QString& teamKey) const
{
    return owner == digestOf(eventId, teamKey);
}

void JudgementLog::startFor(const QString& eventId, const QString& teamKey)
{
    // The decisions stay: they are about this phone's rows, whoever asks next.
    owner = digestOf(eventId, teamKey);
    through = 0;
    stopped = false;
}

void JudgementLog::load()
{
    owner.clear();
    through = 0;
    stopped = false;
    decisions.clear();
    QFile file(documents.filePath(fileName));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) {
        Console::log(QStringLiteral("%1: not read").arg(fileName));
        return;
    }
    // Text that does not parse gives an empty object, which then fails the owner test below.
    const QJsonObject stored = QJsonDocument::fromJson(file.read(maxBytes)).object();
    qint64 readThrough = 0;
    if (!stored.value("owner").isString() || !wholeNumber(stored.value("through"), readThrough) ||
        readThrough < 0 || !stored.value("stopped").isBool() ||
        !stored.value("decisions").isArray()) {
        Console::log(QStringLiteral("%1: not of this app's form, read as empty").arg(fileName));
        return;
    }
    owner = stored.value("owner").toString();
    through = readThrough;
    stopped = stored.value("stopped").toBool();
    for (const QJsonValue& item : stored.value("decisions").toArray()) {
        qint64 codeId = 0;
        const QDateTime at =
            QDateTime::fromString(item["at"].toString(), Qt::ISODateWithMs).toUTC();
        const QString by = item["by"].toString();
        // A bad entry is skipped by itself and the others are kept. If a code id comes twice, the
        // later entry replaces the earlier one.
        if (!wholeNumber(item["codeId"], codeId) || !item["accepted"].isBool() || !at.isValid() ||
            (by != QLatin1String("board") && by != QLatin1String("phone")))
            continue;
        decisions.insert(codeId, {item["accepted"].toBool(), by, at});
    }
}

bool JudgementLog::save() const
{
    QJsonArray list;
    for (auto decision = decisions.cbegin(); decision != decisions.cend(); ++decision)
        list.append(QJsonObject{{"codeId", decision.key()},
                                {"accepted", decision->accepted},
                                {"by", decision->by},
                                {"at", decision->at.toUTC().toString(Qt::ISODateWithMs)}});
    const QJsonObject stored{
        {"owner", owner}, {"through", through}, {"stopped", stopped}, {"decisions", list}};
    const QString error = WholeFile::replace(documents.filePath(fileName),
                                             QJsonDocument(stored).toJson(QJsonDocument::Compact));
    if (!error.isEmpty())
        Console::log(QStringLiteral("%1: not written: %2").arg(fileName, error));
    return error.isEmpty();
}
