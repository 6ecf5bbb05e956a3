#pragma once

#include "app/DetailViewController.h"

// Stands in for a challenge screen that is not written yet (photo, check-in): the
// challenge's description, a line saying it cannot be answered here yet, and the back button, so
// the list's page flips lead somewhere and back again.
class ChallengePlaceholder : public DetailViewController {
    Q_OBJECT

public:
    ChallengePlaceholder(Platform& platform, const QString& title, QWidget* parent = nullptr);

protected:
    void viewWillAppear() override;
    void paintEvent(QPaintEvent* event) override;
};
