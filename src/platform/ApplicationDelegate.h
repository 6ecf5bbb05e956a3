#pragma once

#include <QtGlobal>

class QWidget;

// What screens ask of the app delegate: the hunt countdown, its time's-up popup, the window.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual QWidget* window() const = 0;
    virtual void startCodeScanned(qint64 hours, qint64 minutes) = 0;
    virtual void stopTimer() = 0;
    virtual void showTimePopUp() = 0;
};
