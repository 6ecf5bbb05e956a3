#pragma once

#include "app/DetailScreen.h"

// An information page: the detail screen's paper, title and back button, with its web view
// filling the page below the header, clear of the countdown along the bottom edge.
class InformationPage : public DetailScreen {
    Q_OBJECT

public:
    InformationPage(Platform& platform, const QString& title, QWidget* parent = nullptr);

protected:
    // The page's web view, shown and laid out.
    WebView* pageView();

    void resizeEvent(QResizeEvent* event) override;
};
