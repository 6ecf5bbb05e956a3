#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

#include "platform/Share.h"

class Album;
class Http;
class QLabel;
class QPlainTextEdit;
class QPushButton;
struct Settings;

// Sharing on a desktop, where no network has a share sheet of its own: a compose sheet over the
// app's window with the editable text and the picture. Send puts the picture into the album
// (Pictures/Larkway), ready to attach, and opens the network's web share page in the system
// browser with the text. A network can be used when its share address is set and the
// reachability probe passes.
class DesktopShare : public Share {
public:
    using OpenUrl = std::function<void(const QUrl& url)>;

    DesktopShare(const Settings& settings, Http* http, Album* album, OpenUrl openUrl);

    // Without blocking: the probe runs under whatever the caller shows, with its 10 s limit.
    void checkAvailable(Service service, QObject* context, Availability done) override;
    Result compose(Service service, const QString& text, const QImage& image,
                   QWidget* over) override;

    // The share address template of `service`, empty when it is switched off.
    QString shareAddress(Service service) const;
    // The web share page for `text`: the template with {text} replaced by the text and {url} by
    // the product site, each percent-encoded as a query value; invalid when the template is empty.
    QUrl webShareUrl(Service service, const QString& text) const;

private:
    const Settings& settings;
    Http* http;
    Album* album;
    OpenUrl openUrl;
};

// The compose sheet itself: a card over the dimmed window, which holds the window's input until
// it is sent or cancelled. Escape cancels; Ctrl+Return sends.
class ComposeSheet : public QWidget {
    Q_OBJECT

public:
    ComposeSheet(QWidget* window, const QString& network, const QString& text, const QImage& image);

    QString text() const;
    const QImage& picture() const { return image; }
    // A line under the text: what Send did, or why it could not.
    void setStatus(const QString& status);

    QPlainTextEdit* txtMessage = nullptr;
    QLabel* imgPicture = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSend = nullptr;

signals:
    void sendTapped();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layOut();

    QWidget* card = nullptr;
    QImage image;
};
