#pragma once

#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "platform/PageSound.h"
#include "scoring/HostPinGate.h"
#include "store/PointsTally.h"
#include "store/QuestStore.h"

class HostPinPrompt;
class Hunt;
class QLabel;
class QListWidget;
class QPushButton;
struct Platform;

// The points tab: the team name, the approved points over the total, the points won from points
// codes with one line per code, and the prizes with their counts. Brought up to date from the
// quest database at every appearance (PointsTally reads only what changed); it writes nothing. Five
// taps on its labels open the approval screen (after the host PIN, when one is set).
class PointsScreen : public QWidget {
    Q_OBJECT

public:
    explicit PointsScreen(Platform& platform, Hunt& hunt, QWidget* parent = nullptr);

    void viewDidLoad();
    void viewWillAppear();
    void updatePointsCollected();
    void updatePointsScanned();
    void showPoints();
    void showPrizes();
    // One tap on a tappable label; the fifth opens the approval screen.
    void singleTapRecognized();
    void playPageFlip();
    void lwLogoTapped();

    static inline const QString noPrizeData = QStringLiteral(QT_TRANSLATE_NOOP("PointsScreen", "No prize data available"));
    static inline const QString noPointsData = QStringLiteral(QT_TRANSLATE_NOOP("PointsScreen", "No points data available"));

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openApproval();
    void hostPinEntered(const QString& pin);
    void hostPinChecked(bool matches);
    void reloadTables();
    void layOut();
    void fitNumber(QLabel* number, QLabel* caption, int y);
    bool hasTotal(QuestStore::Rows::Status status, qsizetype rows);
    static std::optional<QStringList>
    listLines(QuestStore::Rows::Status status, qsizetype rows, PointsTally::ListChange change,
              qsizetype appended, const QString& filler,
              const std::function<QString(qsizetype)>& line, QStringList& fromRows);

    QLabel* lblHeader;
    QLabel* lblPtsCollectedText;
    QLabel* lblPtsCollectedNumber;
    QLabel* lblPrizes;
    QLabel* lblPtsScannedText;
    QLabel* lblPtsScannedNumber;
    QLabel* lblTeamName;
    QListWidget* tblPrizes;
    QListWidget* tblPtsScanned;
    QPushButton* btnLogo;

    Platform& platform;
    QuestStore& store; // the hunt's
    QString databasePath;
    QStringList arrayPrizes;
    QStringList arrayPtsScanned;
    // What the four statements give, and the lines made from their rows and those the tables
    // show.
    PointsTally tally;
    QStringList ptsScannedLines, prizeLines;
    QStringList shownPtsScanned, shownPrizes;
    qint32 intTapped = 0;
    PageSound flipPlayer;
    HostPinGate pinGate;
    QPointer<HostPinPrompt> pinPrompt;
    // The PIN check under way, on a worker: a digest's iterations never hold the window.
    QFutureWatcher<bool>* pinCheck = nullptr;
    bool loaded = false;
};
