#include "platform/PictureFiles.h"
#include "platform/Translation.h"

#include "platform/PhoneArea.h"
#include "platform/Settings.h"

#include <QFileDialog>
#include <QImageReader>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

namespace {

const char* const imageFilter = QT_TRANSLATE_NOOP(
    "PictureFiles", "Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff);;All files (*)");

} // namespace

namespace PictureFiles {

QFileDialog* openDialog(QWidget* parent, const Settings& settings,
                        std::function<void(const QString& path)> chosen)
{
    const QString folder = settings.picturesFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                               : settings.picturesFolder;
    auto* dialog =
        new QFileDialog(parent, QCoreApplication::translate("PictureFiles", "Open Image"), folder,
                        QCoreApplication::translate("PictureFiles", imageFilter));
    dialog->setObjectName(QStringLiteral("openImageDialog"));
    // The platform dialog needs a desktop session; ours works everywhere, offscreen included.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, parent, std::move(chosen));
    // Qt's own size (624 x 412) is wider than a phone's screen: it covers the app's phone area
    // instead, in a window or filling a screen.
    if (parent && parent->window()) {
        const QWidget* window = parent->window();
        dialog->setWindowFlag(Qt::FramelessWindowHint);
        const QRect area = phoneArea(window);
        dialog->setFixedSize(area.size());
        dialog->move(window->mapToGlobal(area.topLeft()));
        dialog->setViewMode(QFileDialog::List); // the detail columns do not fit 320 points
        if (QWidget* sidebar = dialog->findChild<QWidget*>(QStringLiteral("sidebar")))
            sidebar->hide();
        // Qt's captions in our words, which can be short enough for 320 points in any
        // language (Qt's German "Dateien des Typs:" runs under the box); in English, Qt's own.
        dialog->setLabelText(QFileDialog::FileName,
                             QCoreApplication::translate("PictureFiles", "File &name:"));
        dialog->setLabelText(QFileDialog::FileType,
                             QCoreApplication::translate("PictureFiles", "Files of type:"));
    }
    dialog->open();
    return dialog;
}

std::optional<QString> firstLocalFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty() || !mime->urls().first().isLocalFile())
        return std::nullopt;
    return mime->urls().first().toLocalFile();
}

Picture load(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > maxPixels)
        return {QImage(), translated("PictureFiles", tooLargeText)};
    // Qt's own limit (128 MB) refuses a 48 MP photo; ours is the pixel count above, with room
    // for files of 16 bits a channel, which are brought down to 8 at once.
    constexpr qint64 bytesPerPixel = 8;
    reader.setAllocationLimit(int(maxPixels * bytesPerPixel / (1024 * 1024)) + 1);
    QImage image = reader.read();
    if (image.isNull())
        return {QImage(), translated("PictureFiles", notAPictureText)};
    if (qint64(image.width()) * image.height() > maxPixels)
        return {QImage(), translated("PictureFiles", tooLargeText)};
    if (image.depth() > 32)
        image = std::move(image).convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                         : QImage::Format_RGB32);
    // Qt reads "name@2x.png" at a device pixel ratio of 2, which would mix logical and pixel
    // sizes in the watermark.
    image.setDevicePixelRatio(1);
    return {std::move(image), QString()};
}

} // namespace PictureFiles
