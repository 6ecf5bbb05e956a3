#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "app/FileLogger.h"
#include "platform/PageSound.h"
#include "scan/HuntFlow.h"
#include "store/FeedHost.h"
#include "store/PendingHunt.h"
#include "store/QuestStore.h"

class CodeInterpreter;
class QLabel;
class QPushButton;
class QuestFeed;
class ScannerControl;
class WaitPrompt;
struct Platform;

// The home screen, the first tab: the scan button, the hosted-by logo, the version and the
// menu to the information pages. It owns the quest store, the code interpreter, the feed and
// the scanner, and carries the hunt flow between them: the team name prompt, the wait prompt and
// the hunt reset.
class LWFirstViewController : public QWidget, public HuntFlow, public FeedHost {
    Q_OBJECT

public:
    explicit LWFirstViewController(Platform& platform, QWidget* parent = nullptr);
    ~LWFirstViewController() override;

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
    // The answer to "Reset Quest?": 0 keeps the hunt, 1 wipes it and starts again.
    void alertViewDidDismissWithButtonIndex(int buttonIndex);
    std::optional<QString> getTimerExpired() const;

    // HuntFlow
    bool connectedToInternet() override;
    void questCodeScanned(const QString& eventId) override;
    void getQuestLogo(const QString& logoName, const QString& picLogoName) override;
    void teamNamePrompt() override;
    void resetHunt() override;
    void dismissReader() override;
    void setScanButtonImage(const QString& imageName) override;

    // FeedHost
    void showWaitPrompt() override;
    void removeWaitPrompt() override;
    std::optional<QString> stringFromHexString(const QString& hex) override;
    void checkQuestCode(qint64 codeId, const std::optional<QString>& record) override;
    void saveAnswerData(qint64 answerId, qint64 codeId, const QString& answer) override;
    QSizeF showHostedByLogo(const QImage& image) override;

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
    QLabel* lblDemoBlurb;
    PageSound flipPlayer;

    QString scanButtonImage; // the image btnScan shows
    QString menuButtonImage; // "plus.png" or "minus.png"
    QPointer<WaitPrompt> waitPrompt;
    QPointer<QWidget> teamDetails; // the team name prompt while it is up

    PendingHunt pending;
    QuestStore store;
    FileLogger& logger; // the app's, from the platform
    std::unique_ptr<CodeInterpreter> interpreter;
    std::unique_ptr<QuestFeed> feed;
    ScannerControl* scanner;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildViews();
    void layOutHostedBy(const QImage& image);
    void setHostedByImage(const QImage& image);
    void hideHostedBy();
    QSize screenSize() const;

    Platform& platform;
};
