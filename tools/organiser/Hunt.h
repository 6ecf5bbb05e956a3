#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <qrencode.h>

#include <optional>

namespace organiser {

// One code of a hunt, in the organiser's words. `printed` codes are scanned on site; the others
// travel in the event's feed.
struct HuntCode {
    int line = 0; // where the code starts in the hunt file
    qint64 id = 0;
    QString category; // the app's word: trivia, action, multi, photo, actpic, draw, chkin, ...
    QString title;
    QString description;
    QString text;  // instructions and rules
    QString prize; // a prize's name
    qint64 lowest = 0;
    qint64 highest = 0;
    double latitude = 0;
    double longitude = 0;
    QStringList answers; // a multiple-choice challenge's choices, in order
    bool printed = false;

    // The decoded text of the code: as printed on a Quest Code, or as carried in the feed.
    QString record() const;
    // The category as an organiser reads it ("picture action", "check-in").
    QString categoryName() const;
};

struct Hunt {
    QString event;
    int minutes = 0;   // the hunt's length
    QString logo;      // hosted-by logo: a file, relative to the hunt file's folder
    QString watermark; // watermark of the teams' photos, the same way
    bool startCode = true;
    bool questCode = true;
    QString folder; // the hunt file's folder, which logo paths are relative to
    QList<HuntCode> codes;

    QString startRecord() const;
    QString questRecord() const;
    // The logo files' names on the quest server.
    QString logoName() const;
    QString watermarkName() const;
    QString logoPath() const;
    QString watermarkPath() const;
    QList<HuntCode> printedCodes() const;
    QList<HuntCode> feedCodes() const;
    const HuntCode* code(qint64 id) const;
};

// One thing `check` reports, at its line of the hunt file.
struct Finding {
    int line = 0;
    QString message;
};

struct HuntLoad {
    std::optional<Hunt> hunt; // none when the file could not be read or parsed at all
    QList<Finding> errors;
    QList<Finding> warnings;
};

// Reads and checks a hunt file. The hunt is there whenever the TOML parsed; it is usable for
// the feed, the sheet and the server only when there are no errors.
HuntLoad loadHunt(const QString& path);
// The same for a hunt file's bytes; `path` names it in messages, and logos are beside it.
HuntLoad loadHunt(const QByteArray& bytes, const QString& path);

// The QR code error correction for codes printed and left outdoors: a quarter of a code may be
// torn, dirty or wet and still read.
inline constexpr int printedCorrection = 2; // QR_ECLEVEL_Q
// The text a printed code holds: the record as upper-case hex, so the QR code can use its
// compact alphanumeric mode.
QByteArray printedText(const QString& record);

// The QR code of a printed record, or null when it does not fit one; free with QRcode_free.
QRcode* encodePrintedCode(const QString& record);

} // namespace organiser
