#pragma once

#include "app/DetailScreen.h"
#include "store/QuestStore.h"
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <utility>

class ApprovalCell;
class ApprovalPictures;
class Hunt;
class QPushButton;
class QScrollArea;
class WaitPrompt;
struct Platform;

// The host's review of the team's answers, newest first: a tap checks or unchecks a row, Save
// accepts the rows checked here and closes, Reset marks every listed row as not accepted, Back
// closes without writing. Each decision written is told to the hunt, which reports it.
class ApprovalScreen : public DetailScreen {
    Q_OBJECT

public:
    explicit ApprovalScreen(Platform& platform, Hunt& hunt, QWidget* parent = nullptr);

    void viewDidLoad();
    void showApprovals();
    void queueImages();
    // Writes ACCEPTED of row `rowId`; true when the row was written.
    bool acceptAnswer(const QString& rowId, const QString& value);
    void saveApprovals();
    void resetApprovals();

    // The table.
    int numberOfRows() const { return int(arrayApprovals.size()); }
    // Pictures still being read for the rows.
    int picturesReading() const;
    int heightForRow(int row) const;
    void didSelectRow(int row);
    ApprovalCell* cellForRow(int row) const;

    static inline const QString placeholderTitle = QStringLiteral("No data available");
    static inline const QString logoImageName = QStringLiteral("lw_logo.png");

protected:
    void viewWillAppear() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadData();
    void layOut();
    void layOutRows();
    int screenWidth() const;
    int screenHeight() const;
    ApprovalCell* buildCell(int index);
    int measured(const QString& text) const;
    void pictureRead(const QString& path, bool ok);
    void showNearbyPictures();
    // The band of the table, in its own coordinates, whose rows are built and hold pictures.
    std::pair<int, int> nearBand() const;
    // Whether the row shows a picture of its own (not the logo standing in for it).
    bool hasPicture(int row) const;
    // "Board, 14:02": who last decided on the row's code, and when.
    QString decidedText(const QStringList& row) const;

    QScrollArea* tblApprovals;
    QPushButton* btnSave;
    QPushButton* btnReset;
    Hunt& hunt; // hears of each decision stored
    QuestStore& store; // the hunt's
    QList<QStringList> arrayApprovals;
    QList<int> arrayApproved;
    QStringList arrayChecked;
    QStringList storedAccepted; // each row's ACCEPTED as the database holds it
    QList<QImage> arrayImages;
    QStringList arrayImageNames;
    QString databasePath;
    QString ptsStr;
    QWidget* rows;
    QList<ApprovalCell*> cells; // null until built
    QList<int> rowHeights;      // a built cell's own, else the measured height
    ApprovalPictures* pictures;
    mutable QHash<QString, int> measuredHeights;

    // Shared by every approval screen: the prompt the last showing put up.
    static QPointer<WaitPrompt> waitPrompt;
};
