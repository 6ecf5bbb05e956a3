#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "hunt/HuntView.h"
#include "platform/PageSound.h"

class Hunt;
class QLabel;
class QPushButton;
class WaitPrompt;
struct Platform;

// The home screen, the first tab: a view over the hunt (the scan button and its hint, the
// hosted-by logo, the team name and wait prompts) with the version and the menu to the
// information pages. Its scan button opens the hunt's scanner, which hands what it reads to the
// hunt.
class HomeScreen : public QWidget, public HuntView {
    Q_OBJECT

public:
    HomeScreen(Platform& platform, Hunt& hunt, QWidget* parent = nullptr);
    ~HomeScreen() override;

    void viewDidLoad();
    void viewWillAppear();

    void scanButtonTapped();
    void menuButtonTapped();
    void instructionsButtonTapped();
    void aboutUsButtonTapped();
    void createYourOwnButtonTapped();
    void upcomingEventsButtonTapped();
    void selfGuidedButtonTapped();
    void playPageFlip();
    std::optional<QString> getTimerExpired() const;

    // HuntView
    void teamNamePrompt() override;
    void showWaitPrompt() override;
    void removeWaitPrompt() override;
    void setScanButtonImage(const QString& imageName) override;
    QSizeF showHostedByLogo(const QImage& image) override;
    void hideHostedBy() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The scan button as the hunt's state says.
    void showHuntState();
    void buildViews();
    void layOutHostedBy(const QImage& image);
    void setHostedByImage(const QImage& image);
    QSize screenSize() const;
    bool teamNamePromptUp() const;

    QPushButton* btnScan;
    QPushButton* btnMenu;
    QPushButton* btnAbout;
    QPushButton* btnHost;
    QPushButton* btnSelf;
    QPushButton* btnInstructions;
    QPushButton* btnUpcoming;
    QLabel* imgDefault;
    QLabel* imgHostedBy;
    QLabel* lblHostedBy;
    QLabel* lblVersion;
    QLabel* lblDemoBlurb; // the hint: how to begin, or what to do while a hunt runs
    PageSound flipPlayer;

    QString scanButtonImage; // the image btnScan shows
    QString menuButtonImage; // "plus.png" or "minus.png"
    QPointer<WaitPrompt> waitPrompt;
    QPointer<QWidget> teamDetails; // the team name prompt while it is up

    Platform& platform;
    Hunt& hunt;
};
