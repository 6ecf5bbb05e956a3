#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

#include "platform/Share.h"

class QWidget;
struct Platform;

// What the photo and drawing screens' share buttons do: the picture test first, then whether the
// network can be used (asked without blocking, under the wait prompt), then the compose sheet with
// the share text and the picture attached.
// Every alert has the one button "OK". Time being up does not stop a share.
namespace Sharing {

// "#Larkway - What do you think? I had to " + the description exactly as stored (markup and \'
// kept) + a line feed + "Posted from Larkway (" + the product site's host name + ")".
QString shareText(const QString& chlgDesc, const QUrl& productSite);

// Shares `picture` (null: there is none yet) to `service` over `screen`. `noPictureMessage` is
// the screen's own: what the player has to do first.
void share(Platform& platform, Share::Service service, const QImage& picture,
           const QString& noPictureMessage, QWidget* screen);

} // namespace Sharing
