#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

#include "platform/AppLimits.h"

class QMimeData;
class QWidget;
struct Settings;

// Pictures a player hands over from files, where a device has no camera: the "Open Image" dialog
// and a drop on the screen. The scanner and the photo picker share them.
namespace PictureFiles {

// Opens the dialog over `parent`, in the settings' pictures folder (the user's Pictures when
// unset); `chosen` hears the file picked, unless `parent` has gone.
void openDialog(QWidget* parent, const Settings& settings,
                std::function<void(const QString& path)> chosen);

// The local file a drag carries first, if any.
std::optional<QString> firstLocalFile(const QMimeData* mime);

// Photos of current phones reach 64 megapixels (9248 x 6936); larger pictures are refused.
constexpr qint64 maxPixels = AppLimits::picturePixels;

struct Picture {
    QImage image;  // null when there is none
    QString error; // what a screen says when there is none
};

// The picture in `path` at its pixel size, whatever its name says ("@2x" is for the app's own
// images only), upright as the camera hands its pictures, in 8 bits a channel.
Picture load(const QString& path);
// The same, null when there is none.
inline QImage read(const QString& path)
{
    return load(path).image;
}

// The buttons of the panel that stands in for a missing camera, "Open Image…" among them.
inline const QString panelButtonStyle =
    QStringLiteral("QPushButton { color: black; background: #f4f4f4; border: 1px solid #bbbbbb;"
                   " border-radius: 6px; padding: 6px 14px; font-size: 14px; }"
                   "QPushButton:pressed { background: #d8d8d8; }");

// What a screen says when the file handed over is no picture, or one too large to take.
inline const QString notAPictureText = QStringLiteral("That file is not a picture");
inline const QString tooLargeText =
    QStringLiteral("That picture is too large (more than 64 megapixels)");

} // namespace PictureFiles
