/*
 * Turns a picture into a reduced JPEG, wraps it in a multipart body and posts it to the quest
 * server. start() encodes and then calls send(), which builds the address and body and creates an
 * Upload to hear the reply. The Upload belongs to nobody: its delegate gathers status and data,
 * logs the finished reply and schedules its own deletion, on failure as well. While it lives, it
 * counts as one unit of network activity. Without an HTTP service nothing is encoded or sent.
 */
#include "media/PhotoUpload.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPointer>

#include "app/PreferenceKeys.h"
#include "media/Resize.h"
#include "platform/Console.h"
#include "platform/Http.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/ServerAddress.h"
#include "ui/NetworkActivity.h"

namespace {

const QByteArray crlf = "\r\n";

// One upload in flight. It is its own connection delegate and context, so the reply is heard
// after the screen has gone; it deletes itself when the transfer ends.
class Upload : public QObject {
public:
    explicit Upload(NetworkActivity* activity) : activity(activity)
    {
        if (activity)
            activity->begin();
    }
    // Balances the begin() of the constructor on both endings, reply and failure, since each of
    // them leads here.
    ~Upload() override
    {
        if (activity)
            activity->end();
    }

    HttpDelegate delegate()
    {
        return {[this](int code) {
                    status = code;
                    // A new status starts a new reply, so bytes gathered under an earlier one must
                    // not be mixed into it.
                    responseData.clear();
                },
                [this](const QByteArray& data) { responseData += data; },
                [this] {
                    // The reply is data, never a format. A refusal says so, or the organiser
                    // would never learn that this team's photo did not arrive.
                    const QString reply = QString::fromUtf8(responseData);
                    // Status 403 with the body "closed" logs "Photo upload refused (HTTP 403):
                    // closed". The reply is filled in last, so a "%1" inside it stays as it is.
                    Console::log(status >= 200 && status < 300
                                     ? reply
                                     : QStringLiteral("Photo upload refused (HTTP %1): %2")
                                           .arg(status)
                                           .arg(reply));
                    // Deletion waits for the event loop, because this lambda is still running on
                    // the object's own members.
                    deleteLater();
                },
                [this](const QString&) { deleteLater(); }};
    }

private:
    QPointer<NetworkActivity> activity; // the device may be torn down first (tests)
    QByteArray responseData;
    int status = 0;
};

} // namespace

// A 3000 x 2000 photo becomes 1000 x 667. The result is empty when the scaled image is null, as
// for a picture 1 pixel wide (a third rounds to 0), or when the writer fails.
QByteArray PhotoUpload::jpegData(const QImage& image)
{
    const QImage reduced = Resize::scaleToSize(image, image.width() / 3.0, image.height() / 3.0);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    if (reduced.isNull() || !writer.write(reduced))
        return {};
    return jpeg;
}

QUrl PhotoUpload::requestAddress(const Settings& settings, const QString& eventId,
                                 const QString& chlgId, const QString& teamName,
                                 const QString& title, const QString& teamKey)
{
    // Percent-encoding keeps an "&" or "=" in a team name or title from splitting the query.
    QByteArray query = "?eventID=" + QUrl::toPercentEncoding(eventId) +
                       "&chlgID=" + QUrl::toPercentEncoding(chlgId) +
                       "&teamName=" + QUrl::toPercentEncoding(teamName);
    if (!teamKey.isEmpty())
        query += "&teamKey=" + QUrl::toPercentEncoding(teamKey);
    if (!title.isEmpty())
        query += "&chlgTitle=" + QUrl::toPercentEncoding(title);
    return questServerAddress(settings, path + query);
}

QByteArray PhotoUpload::contentType()
{
    return "multipart/form-data; boundary=" + boundary;
}

QByteArray PhotoUpload::body(const QByteArray& jpeg)
{
    QByteArray out;
    out.reserve(jpeg.size() + 256);
    // Each delimiter is the boundary with "--" in front; the header and this body must use the
    // same boundary, or the server can't find the part.
    out += crlf + "--" + boundary + crlf;
    out += "Content-Disposition: form-data; name=\"userfile\"; filename=\"questphoto.jpg\"" + crlf;
    out += "Content-Type: application/octet-stream" + crlf + crlf;
    out += jpeg;
    // The line break before the delimiter belongs to the delimiter, not to the JPEG bytes; the
    // trailing "--" marks the end of the body.
    out += crlf + "--" + boundary + "--" + crlf;
    return out;
}

void PhotoUpload::start(Platform& platform, const QImage& image, const QString& eventId,
                        const QString& chlgId, const QString& teamName, const QString& title)
{
    if (platform.http)
        send(platform, jpegData(image), eventId, chlgId, teamName, title);
}

void PhotoUpload::send(Platform& platform, const QByteArray& jpeg, const QString& eventId,
                       const QString& chlgId, const QString& teamName, const QString& title)
{
    if (!platform.http)
        return;
    const QUrl address = requestAddress(platform.settings, eventId, chlgId, teamName, title,
                                        teamKey(platform.preferences));
    // Created only after the HTTP check: an Upload without a transfer would never be deleted and
    // would leave the activity count raised.
    auto* upload = new Upload(platform.networkActivity);
    platform.http->post(address, contentType(), body(jpeg), upload->delegate(), upload);
}
