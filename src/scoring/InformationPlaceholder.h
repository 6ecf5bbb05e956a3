#pragma once

#include "app/DetailViewController.h"

// Stands in for an information page that is not written yet: its title, a line of text and the
// back button, so the menu's page flips lead somewhere and back again.
class InformationPlaceholder : public DetailViewController {
    Q_OBJECT

public:
    InformationPlaceholder(Platform& platform, const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
