/*
 * Joins the quest server's base and an encoded path.
 */
#include "platform/ServerAddress.h"

#include "platform/Settings.h"

QUrl questServerAddress(const Settings& settings, const QByteArray& encodedPath)
{
    QByteArray text = settings.questServerBase.toEncoded();
    if (!text.endsWith('/'))
        text += '/';
    // Joining bytes keeps escapes such as %2F as given.
    return QUrl::fromEncoded(text + encodedPath, QUrl::StrictMode);
}
