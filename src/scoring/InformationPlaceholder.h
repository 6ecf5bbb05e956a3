#pragma once

#include <QWidget>

#include "platform/PageSound.h"

struct Platform;

// Stands in for an information page that is not written yet: its title, a line of text and the
// back button, so the menu's page flips lead somewhere and back again.
class InformationPlaceholder : public QWidget {
    Q_OBJECT

public:
    InformationPlaceholder(Platform& platform, const QString& title, QWidget* parent = nullptr);

    void backButtonTapped();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Platform& platform;
    QString title;
    PageSound flipBackPlayer;
};
