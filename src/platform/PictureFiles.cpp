#include "platform/PictureFiles.h"

#include "platform/PhoneArea.h"
#include "platform/Settings.h"

#include <QFileDialog>
#include <QImageReader>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString imageFilter =
    QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff);;All files (*)");

} // namespace

namespace PictureFiles {

void openDialog(QWidget* parent, const Settings& settings,
                std::function<void(const QString& path)> chosen)
{
    const QString folder = settings.picturesFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                               : settings.picturesFolder;
    auto* dialog = new QFileDialog(parent, QStringLiteral("Open Image"), folder, imageFilter);
    dialog->setObjectName(QStringLiteral("openImageDialog"));
    // The platform dialog needs a desktop session; ours works everywhere, offscreen included.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, parent, std::move(chosen));
    // A window of its own would be wider than a phone's screen: there it covers the app instead.
    if (settings.fullscreen && parent && parent->window()) {
        const QWidget* window = parent->window();
        dialog->setWindowFlag(Qt::FramelessWindowHint);
        const QRect area = phoneArea(window);
        dialog->setFixedSize(area.size());
        dialog->move(window->mapToGlobal(area.topLeft()));
        if (QWidget* sidebar = dialog->findChild<QWidget*>(QStringLiteral("sidebar")))
            sidebar->hide();
    }
    dialog->open();
}

std::optional<QString> firstLocalFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty() || !mime->urls().first().isLocalFile())
        return std::nullopt;
    return mime->urls().first().toLocalFile();
}

QImage read(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace PictureFiles
