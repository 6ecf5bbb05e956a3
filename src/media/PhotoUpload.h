#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

struct Platform;
struct Settings;

// The photo upload to the quest server: one multipart POST of a reduced JPEG copy, the hunt,
// challenge and team named in the query. It is fire-and-forget: each upload lives on its own until
// its reply or failure, whatever happens to the screen that started it, and the reply is only
// logged (with its status when the server refused the photo).
namespace PhotoUpload {

inline const QByteArray boundary = "---------------------------14737809831466499882746641449";
inline const QByteArray path = "QuestPics/PicUpload.php";

// The image at a third of its width and height, as a JPEG of the best quality.
QByteArray jpegData(const QImage& image);
// `title`, when given, goes along as "chlgTitle": the challenge id is the phone's own row, so
// the title is how the organiser's board knows which challenge a photo answers. `teamKey`, when
// given, goes along as "teamKey": the server holds the team's name for that key alone.
QUrl requestAddress(const Settings& settings, const QString& eventId, const QString& chlgId,
                    const QString& teamName, const QString& title = {},
                    const QString& teamKey = {});
QByteArray contentType();
QByteArray body(const QByteArray& jpeg);

// Starts the upload (with the team key of the preferences) and returns at once.
void start(Platform& platform, const QImage& image, const QString& eventId, const QString& chlgId,
           const QString& teamName, const QString& title = {});
// The same with the JPEG already made (jpegData), for callers that make it off the main thread.
void send(Platform& platform, const QByteArray& jpeg, const QString& eventId, const QString& chlgId,
          const QString& teamName, const QString& title = {});

} // namespace PhotoUpload
