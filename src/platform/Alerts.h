#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The platform's alert box. Showing never blocks; every alert is recorded in order, so a test can
// read it and answer it by button index just as a player's tap would.
struct AlertRecord {
    QString title;
    QString message;
    QStringList buttons;
    bool dismissed = false;
};

class Alerts {
public:
    using Dismiss = std::function<void(int buttonIndex)>;
    // Puts an alert on screen; the GUI installs one, tests leave it empty.
    using Presenter = std::function<void(int id, const AlertRecord& alert)>;

    // Returns the alert's id (its index in records()).
    int show(const QString& title, const QString& message,
             const QStringList& buttons = {QStringLiteral("Okay")}, Dismiss onDismiss = {});

    // Dismisses alert `id` as a tap on button `buttonIndex`; a second answer is ignored.
    void answer(int id, int buttonIndex);

    const QList<AlertRecord>& records() const { return alerts; }
    const AlertRecord* last() const { return alerts.isEmpty() ? nullptr : &alerts.last(); }
    int count() const { return int(alerts.size()); }

    void setPresenter(Presenter presenter) { present = std::move(presenter); }

private:
    QList<AlertRecord> alerts;
    QList<Dismiss> handlers;
    Presenter present;
};
