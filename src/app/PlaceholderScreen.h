#pragma once

#include "app/DetailScreen.h"

// Stands in for a tab's root screen until the real screen registers itself under the identifier.
// As a root it shows no back button.
class PlaceholderScreen : public DetailScreen {
    Q_OBJECT

public:
    PlaceholderScreen(Platform& platform, const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
