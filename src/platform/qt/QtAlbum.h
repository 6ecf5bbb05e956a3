#pragma once

#include <QString>

#include "platform/Album.h"

// The album as a folder of PNG files, by default "Larkway" in the user's Pictures folder. Each
// picture gets a new file named after the moment it was saved, written whole or not at all;
// nothing is ever overwritten.
// Encoding and writing run on a worker thread, so a large photo does not hold up the screen.
class QtAlbum : public Album {
public:
    explicit QtAlbum(QString folder = defaultFolder());

    static QString defaultFolder();
    const QString& folder() const { return albumFolder; }

    void save(const QImage& image, Completion done, QObject* context) override;
    void savePng(const QImage& image, const QByteArray& png, Completion done,
                 QObject* context) override;
    void removePartialFiles() override;

private:
    QString albumFolder;
};
