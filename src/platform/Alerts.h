#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// The platform's alert box. Showing never blocks; every alert is recorded in order, so a test can
// read it and answer it by button index just as a player's tap would. An alert equal in title
// and message to one still waiting for its answer is not shown again.
struct AlertRecord {
    QString title;
    QString message;
    QStringList buttons;
    bool dismissed = false;
};

class Alerts {
public:
    using Dismiss = std::function<void(int buttonIndex)>;
    // Puts an alert on screen, and takes it off once answered; the GUI installs them, tests
    // leave them empty.
    using Presenter = std::function<void(int id, const AlertRecord& alert)>;
    using Dismissed = std::function<void(int id)>;

    Alerts() = default;
    Alerts(const Alerts&) = delete;
    Alerts& operator=(const Alerts&) = delete;

    // Returns the alert's id (its index in records()). `onDismiss` hears the answer unless
    // `context` is destroyed first, which releases it; a null context is for app-lifetime owners.
    // A repeat of a waiting alert returns the waiting one's id; its `onDismiss` is dropped, unless
    // the waiting alert no longer holds a handler, whose place it then takes.
    int show(const QString& title, const QString& message,
             const QStringList& buttons = {QCoreApplication::translate("Alerts", "Okay")},
             Dismiss onDismiss = {}, QObject* context = nullptr);

    // Dismisses alert `id` as a tap on button `buttonIndex`; a second answer is ignored.
    void answer(int id, int buttonIndex);

    const QList<AlertRecord>& records() const { return alerts; }
    const AlertRecord* last() const { return alerts.isEmpty() ? nullptr : &alerts.last(); }
    int count() const { return int(alerts.size()); }
    // Whether alert `id` still holds a handler to call.
    bool holdsHandler(int id) const;

    void setPresenter(Presenter presenter, Dismissed dismissed = {})
    {
        present = std::move(presenter);
        takeOff = std::move(dismissed);
    }

private:
    struct Handler {
        Dismiss dismiss;
        QMetaObject::Connection guard; // to the context's destruction
    };
    void listen(int id, Dismiss onDismiss, QObject* context);
    void release(int id);

    QList<AlertRecord> alerts;
    QHash<std::pair<QString, QString>, int> waiting; // title and message of unanswered alerts
    std::vector<Handler> handlers;
    Presenter present;
    Dismissed takeOff;
    QObject receiver; // ends the watching of contexts when the alerts go first
};
