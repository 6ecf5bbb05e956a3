#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

#include "challenges/AnswerTable.h"
#include "platform/PageSound.h"

class QLabel;
class QListView;
class QPushButton;
class WebView;
struct Platform;

// One multiple-choice challenge, opened from the challenge list: its description, the choices
// the feed brought for it (a check mark on the one picked) and the button that stores the pick.
class LWMultiViewController : public QWidget {
    Q_OBJECT

public:
    explicit LWMultiViewController(Platform& platform, QWidget* parent = nullptr);

    void viewDidLoad();
    void viewWillAppear();

    void showAnswers();
    void getAnswer();
    int numberOfSectionsInTableView() const { return 1; }
    int tableViewNumberOfRowsInSection(int section) const;
    int tableViewHeightForRowAtIndexPath(int) const { return AnswerCell::height; }
    AnswerCell tableViewCellForRowAtIndexPath(int row) const;
    void tableViewDidSelectRowAtIndexPath(int row);
    void saveAnswer();
    void backButtonTapped();
    void closeScreen();

    const QString& chosenAnswer() const { return strChosenAnswer; }

    QLabel* lblHeader;
    QPushButton* btnBack;
    WebView* chlgWebView;
    QListView* tblAnswers;
    QPushButton* btnAnswer;
    QLabel* imgAnswerBackground;
    // None until the answers could be read.
    std::optional<QStringList> arrayAnswers;
    PageSound flipBackPlayer;

    static inline const QString noData = QStringLiteral("No data available");

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildViews();
    void reloadData();

    Platform& platform;
    AnswerTableModel* model;
    QString timerExpired;
    QString strCodeId;
    QString strChosenAnswer;
};
