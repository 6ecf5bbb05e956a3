#pragma once

#include "scoring/InformationPage.h"

// The product, its support contacts and credits. Tapped links open outside the app.
class LWAboutUsViewController : public InformationPage {
    Q_OBJECT

public:
    explicit LWAboutUsViewController(Platform& platform, QWidget* parent = nullptr);

    WebView* aboutWebView;

protected:
    void viewWillAppear() override;
};
