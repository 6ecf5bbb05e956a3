#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QObject;

class QWidget;

// The share sheets of the social networks: a text and one picture handed to the network's own
// compose sheet, where the players edit and send it. What happens in the sheet is not reported.
class Share {
public:
    enum class Service { Twitter, Facebook };
    enum class Result {
        Presented,   // the sheet is up
        Unavailable, // no account or no connection for this network
        Failed,      // the sheet could not be opened
    };

    virtual ~Share() = default;

    using Availability = std::function<void(bool available)>;

    // Whether the network can be used from this device: an account and a connection. `done`
    // runs on the main thread, at once or once a probe has answered, unless `context` goes first.
    virtual void checkAvailable(Service service, QObject* context, Availability done) = 0;
    // Opens the compose sheet over `over` with `text` and `image` attached.
    virtual Result compose(Service service, const QString& text, const QImage& image,
                           QWidget* over) = 0;
};
