/*
 * Keeps a record of each alert shown and routes its answer to the handler given with it. An
 * alert's id is its index in both the records and the handlers, which grow together and never
 * shrink, so ids stay valid. The waiting table maps title and message to the unanswered alert,
 * which is how repeats are found.
 */
#include "platform/Alerts.h"

int Alerts::show(const QString& title, const QString& message, const QStringList& buttons,
                 Dismiss onDismiss, QObject* context)
{
    const auto key = std::make_pair(title, message);
    if (const auto found = waiting.constFind(key); found != waiting.constEnd()) {
        const int id = found.value();
        // The waiting alert answers to the repeat when its own owner has gone (or never listened).
        if (!handlers[id].dismiss && onDismiss)
            listen(id, std::move(onDismiss), context);
        return id;
    }
    alerts.append({title, message, buttons, false});
    const int id = int(alerts.size()) - 1;
    waiting.insert(key, id);
    handlers.emplace_back();
    listen(id, std::move(onDismiss), context);
    // Called last, when the record, the waiting entry and the handler are in place.
    if (present)
        present(id, alerts[id]);
    return id;
}

void Alerts::listen(int id, Dismiss onDismiss, QObject* context)
{
    Handler& handler = handlers[id];
    handler.dismiss = std::move(onDismiss);
    if (context && handler.dismiss)
        handler.guard =
            QObject::connect(context, &QObject::destroyed, &receiver, [this, id] { release(id); });
}

void Alerts::answer(int id, int buttonIndex)
{
    if (id < 0 || id >= alerts.size() || alerts[id].dismissed)
        return;
    alerts[id].dismissed = true;
    // Removed before the handler runs, so a handler that shows the same alert again gets a new
    // one.
    waiting.remove(std::make_pair(alerts[id].title, alerts[id].message));
    QObject::disconnect(handlers[id].guard);
    if (takeOff)
        takeOff(id);
    // Move the handler out first: it may show further alerts and grow the lists.
    const Dismiss dismiss = std::move(handlers[id].dismiss);
    // A moved-from std::function has an unspecified value; holdsHandler() needs it empty.
    handlers[id].dismiss = nullptr;
    if (dismiss)
        dismiss(buttonIndex);
}

bool Alerts::holdsHandler(int id) const
{
    return id >= 0 && id < int(handlers.size()) && bool(handlers[id].dismiss);
}

// Only the handler goes: the alert stays waiting, and a repeat may supply a new handler.
void Alerts::release(int id)
{
    QObject::disconnect(handlers[id].guard);
    handlers[id].dismiss = nullptr;
}
