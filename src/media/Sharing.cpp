/*
 * Runs a share as a chain of checks that stops at the first failure, with an alert that fits the
 * service. A missing picture is reported first, then a device without a share service; only then
 * is the service asked whether it is available. That answer arrives in a callback, which takes
 * down the wait prompt and either shows the alert or opens the compose sheet. The prompt doubles
 * as the mark that a probe is running on that screen.
 */
#include "media/Sharing.h"
#include "platform/Translation.h"

#include "app/PreferenceKeys.h"
#include "platform/Alerts.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "ui/WaitPrompt.h"

#include <QPointer>

namespace {

const QString ok = QStringLiteral(QT_TRANSLATE_NOOP("Alerts", "OK"));
const QString sorry = QStringLiteral(QT_TRANSLATE_NOOP("Sharing", "Sorry"));
// The object name by which share() recognises its own prompt among the screen's children.
const QString probePrompt = QStringLiteral("sharingProbe");

struct Texts {
    QString nothingTitle;
    QString unavailable;
};

// Any service other than Twitter gets the Facebook wording, so a further service needs its own
// branch.
Texts textsFor(Share::Service service)
{
    if (service == Share::Service::Twitter)
        return {QCoreApplication::translate("Sharing", "Nothing to tweet"),
                QCoreApplication::translate(
                    "Sharing", "You can't send a tweet right now. Make sure your device has an "
                               "internet connection and you have at least one Twitter account "
                               "setup")};
    return {QCoreApplication::translate("Sharing", "Nothing to post"),
            QCoreApplication::translate(
                "Sharing", "You can't post a message right now. Make sure your device has an "
                           "internet connection and you have at least one Facebook account setup")};
}

} // namespace

namespace Sharing {

QString shareText(const QString& chlgDesc, const QUrl& productSite)
{
    // One pass over both: the description is the organiser's and may hold "%1".
    return QCoreApplication::translate(
               "Sharing", "#Larkway - What do you think? I had to %1\nPosted from Larkway (%2)")
        .arg(chlgDesc, productSite.host());
}

void share(Platform& platform, Share::Service service, const QImage& picture,
           const QString& noPictureMessage, QWidget* screen)
{
    const Texts texts = textsFor(service);
    // Tested before the service, so a player without a picture is told what to do first even where
    // sharing can't work.
    if (picture.isNull()) {
        platform.alerts.show(texts.nothingTitle, noPictureMessage, {translated("Alerts", ok)});
        return;
    }
    if (!platform.share) {
        platform.alerts.show(translated("Sharing", sorry), texts.unavailable,
                             {translated("Alerts", ok)});
        return;
    }
    // One question at a time: taps while the probe runs are ignored.
    if (screen && screen->findChild<WaitPrompt*>(probePrompt, Qt::FindDirectChildrenOnly))
        return;
    // A guarded pointer, because the prompt can be destroyed before the answer comes; the callback
    // then skips its removal.
    const QPointer<WaitPrompt> prompt = WaitPrompt::showOver(screen);
    if (prompt)
        prompt->setObjectName(probePrompt);
    // The callback keeps this pointer, so the platform has to outlive the probe.
    Platform* device = &platform;
    platform.share->checkAvailable(
        service, screen, [device, service, texts, picture, screen, prompt](bool available) {
            if (prompt)
                prompt->remove();
            if (!available) {
                device->alerts.show(translated("Sharing", sorry), texts.unavailable,
                                    {translated("Alerts", ok)});
                return;
            }
            // Read when the answer arrives, not at the tap; with no stored description the text is
            // built around an empty one.
            const QString text =
                shareText(device->preferences.string(Key::chlgDesc).value_or(QString()),
                          device->settings.productSite);
            device->share->compose(service, text, picture, screen);
        });
}

} // namespace Sharing
