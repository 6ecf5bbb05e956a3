#pragma once

#include "scoring/InformationPage.h"

// Upcoming events: no content of its own yet, only the way back.
class UpcomingEventsScreen : public InformationPage {
    Q_OBJECT

public:
    explicit UpcomingEventsScreen(Platform& platform, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
