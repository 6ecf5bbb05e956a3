#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

class Documents;
class QJsonValue;

// What the phone knows of the decisions on its challenges, whether made on the organiser's
// board or on this phone, and how far it has read the board's. It lives in the documents
// folder beside sh.db, so the hunt reset wipes it with the rows it speaks of; sh.db keeps its
// own schema.
class JudgementLog {
public:
    static inline const QString fileName = QStringLiteral("judgements.json");
    // More than any hunt's decisions take; a larger file is not ours and is read as empty.
    static constexpr qint64 maxBytes = 4 * 1024 * 1024;

    struct Decision {
        bool accepted = false;
        QString by;   // "board" or "phone"
        QDateTime at; // when it was made, UTC
    };

    explicit JudgementLog(const Documents& documents);

    // Reads the file; one missing, cut off or not of this form holds nothing.
    void load();
    // Replaces the file whole; false when it could not be written.
    bool save() const;

    // A JSON number that is a whole number a double holds exactly (as a server's must be).
    static bool wholeNumber(const QJsonValue& value, qint64& number);

    // Whether the rest belongs to this event and team key; when not, it is started afresh.
    bool isFor(const QString& eventId, const QString& teamKey) const;
    void startFor(const QString& eventId, const QString& teamKey);

    qint64 through = 0;   // the last of the server's judgements read
    bool stopped = false; // the server has no live routes: not asked again in this hunt
    QHash<qint64, Decision> decisions; // the latest decision by code id

private:
    static QString digestOf(const QString& eventId, const QString& teamKey);

    const Documents& documents;
    QString owner; // a digest of the event and team key: the key itself is kept only once
};
