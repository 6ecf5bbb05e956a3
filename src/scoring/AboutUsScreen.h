#pragma once

#include "scoring/InformationPage.h"

// The product, its support contacts and credits. Tapped links open outside the app.
class AboutUsScreen : public InformationPage {
    Q_OBJECT

public:
    explicit AboutUsScreen(Platform& platform, QWidget* parent = nullptr);

protected:
    void viewWillAppear() override;

private:
    WebView* aboutWebView;
};
