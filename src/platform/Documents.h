#pragma once

#include <QString>

// The app's documents folder: the quest database, challenge images, logos and the log file.
class Documents {
public:
    // Creates the folder when it does not exist yet.
    explicit Documents(QString folder);

    // The app-private default under the app data location.
    static QString defaultFolder();

    const QString& path() const { return folder; }
    QString filePath(const QString& name) const;

private:
    QString folder;
};
