#pragma once

#include "scoring/InformationPage.h"

// Upcoming events: no content of its own yet, only the way back.
class LWUpcomingViewController : public InformationPage {
    Q_OBJECT

public:
    explicit LWUpcomingViewController(Platform& platform, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
