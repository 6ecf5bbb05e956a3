#pragma once

#include "scoring/InformationPage.h"

// Invites organisers to host their own hunt. Tapped links open outside the app.
class CreateYourOwnScreen : public InformationPage {
    Q_OBJECT

public:
    explicit CreateYourOwnScreen(Platform& platform, QWidget* parent = nullptr);

protected:
    void viewWillAppear() override;

private:
    WebView* createWebView;
};
