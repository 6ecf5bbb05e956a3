#pragma once

#include <QWidget>

#include "platform/PageSound.h"

class WebView;
struct Platform;

// Stands in for a challenge screen that is not written yet (photo, drawing, check-in): the
// challenge's description, a line saying the answer cannot be given here yet, and the back
// button, so the list's page flips lead somewhere and back again.
class ChallengePlaceholder : public QWidget {
    Q_OBJECT

public:
    ChallengePlaceholder(Platform& platform, const QString& title, QWidget* parent = nullptr);

    void backButtonTapped();

    WebView* chlgView;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Platform& platform;
    PageSound flipBackPlayer;
};
