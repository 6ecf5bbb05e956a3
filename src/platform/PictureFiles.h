#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

#include "platform/AppLimits.h"

class QFileDialog;
class QMimeData;
class QWidget;
struct Settings;

// Pictures a player hands over from files, where a device has no camera: the "Open Image" dialog
// and a drop on the screen. The scanner and the photo picker share them.
namespace PictureFiles {

// Opens the dialog over `parent`'s phone area, in the settings' pictures folder (the user's
// Pictures when unset); `chosen` hears the file picked, unless `parent` has gone. Returns the
// dialog, open, for its owner to give it the app's look; it deletes itself once closed.
QFileDialog* openDialog(QWidget* parent, const Settings& settings,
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

// What a screen says when the file handed over is no picture, or one too large to take.
inline const QString notAPictureText =
    QStringLiteral(QT_TRANSLATE_NOOP("PictureFiles", "That file is not a picture"));
inline const QString tooLargeText = QStringLiteral(
    QT_TRANSLATE_NOOP("PictureFiles", "That picture is too large (more than 64 megapixels)"));

} // namespace PictureFiles
