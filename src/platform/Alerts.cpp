#include "platform/Alerts.h"

int Alerts::show(const QString& title, const QString& message, const QStringList& buttons,
                 Dismiss onDismiss)
{
    alerts.append({title, message, buttons, false});
    handlers.append(std::move(onDismiss));
    const int id = int(alerts.size()) - 1;
    if (present)
        present(id, alerts[id]);
    return id;
}

void Alerts::answer(int id, int buttonIndex)
{
    if (id < 0 || id >= alerts.size() || alerts[id].dismissed)
        return;
    alerts[id].dismissed = true;
    // Move the handler out first: it may show further alerts and grow the lists.
    Dismiss handler = std::move(handlers[id]);
    if (handler)
        handler(buttonIndex);
}
