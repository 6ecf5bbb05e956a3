#pragma once

#include <QObject>

class QWidget;

// The network activity indicator of the window's status area. Each transfer begins and ends its
// own activity; the indicator shows while any of them runs, so the first of two uploads to
// finish does not hide it under the second.
class NetworkActivity : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void begin();
    void end();
    bool isVisible() const { return running > 0; }
    int count() const { return running; }

signals:
    void visibleChanged(bool visible);

private:
    int running = 0;
};

// A small spinner in the top-left corner of `window` that follows `activity`.
QWidget* installNetworkActivityIndicator(NetworkActivity& activity, QWidget* window);
