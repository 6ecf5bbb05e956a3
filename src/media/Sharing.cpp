#include "media/Sharing.h"

#include "app/PreferenceKeys.h"
#include "platform/Alerts.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "ui/WaitPrompt.h"

#include <QPointer>

namespace {

const QString shareIntro = QStringLiteral("#Larkway - What do you think? I had to ");
const QString postedFrom = QStringLiteral("\nPosted from Larkway (");
const QString ok = QStringLiteral("OK");
const QString sorry = QStringLiteral("Sorry");
const QString probePrompt = QStringLiteral("sharingProbe");

struct Texts {
    QString nothingTitle;
    QString unavailable;
};

Texts textsFor(Share::Service service)
{
    if (service == Share::Service::Twitter)
        return {QStringLiteral("Nothing to tweet"),
                QStringLiteral("You can't send a tweet right now. Make sure your device has an "
                               "internet connection and you have at least one Twitter account "
                               "setup")};
    return {QStringLiteral("Nothing to post"),
            QStringLiteral("You can't post a message right now. Make sure your device has an "
                           "internet connection and you have at least one Facebook account setup")};
}

} // namespace

namespace Sharing {

QString shareText(const QString& chlgDesc, const QUrl& productSite)
{
    return shareIntro + chlgDesc + postedFrom + productSite.host() + QLatin1Char(')');
}

void share(Platform& platform, Share::Service service, const QImage& picture,
           const QString& noPictureMessage, QWidget* screen)
{
    const Texts texts = textsFor(service);
    if (picture.isNull()) {
        platform.alerts.show(texts.nothingTitle, noPictureMessage, {ok});
        return;
    }
    if (!platform.share) {
        platform.alerts.show(sorry, texts.unavailable, {ok});
        return;
    }
    // One question at a time: taps while the probe runs are ignored.
    if (screen && screen->findChild<WaitPrompt*>(probePrompt, Qt::FindDirectChildrenOnly))
        return;
    const QPointer<WaitPrompt> prompt = WaitPrompt::showOver(screen);
    if (prompt)
        prompt->setObjectName(probePrompt);
    Platform* device = &platform;
    platform.share->checkAvailable(
        service, screen, [device, service, texts, picture, screen, prompt](bool available) {
            if (prompt)
                prompt->remove();
            if (!available) {
                device->alerts.show(sorry, texts.unavailable, {ok});
                return;
            }
            const QString text =
                shareText(device->preferences.string(Key::chlgDesc).value_or(QString()),
                          device->settings.productSite);
            device->share->compose(service, text, picture, screen);
        });
}

} // namespace Sharing
