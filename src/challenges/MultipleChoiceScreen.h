#pragma once

#include <QStringList>

#include <optional>

#include "app/DetailScreen.h"
#include "challenges/AnswerTable.h"
#include "store/QuestStore.h"

class QLabel;
class QListView;
class QPushButton;
class WebView;
struct Platform;

// One multiple-choice challenge, opened from the challenge list: its description, the choices
// the feed brought for it (a check mark on the one picked) and the button that stores the pick.
class MultipleChoiceScreen : public DetailScreen {
    Q_OBJECT

public:
    explicit MultipleChoiceScreen(Platform& platform, QWidget* parent = nullptr);

    void viewDidLoad();

    void showAnswers();
    void getAnswer();
    int numberOfSectionsInTableView() const { return 1; }
    int rowCount(int section) const;
    int rowHeight(int) const { return AnswerCell::height; }
    AnswerCell cellForRow(int row) const;
    void rowTapped(int row);
    void saveAnswer();
    void backButtonTapped() override;

    WebView* chlgWebView;
    QListView* tblAnswers;
    QPushButton* btnAnswer;
    QLabel* imgAnswerBackground;
    // None until the answers could be read.
    std::optional<QStringList> arrayAnswers;

    static inline const QString noData =
        QStringLiteral(QT_TRANSLATE_NOOP("MultipleChoiceScreen", "No data available"));

protected:
    void viewWillAppear() override;

private:
    void buildViews();
    void reloadData();

    QuestStore store;
    AnswerTableModel* model;
    QString strCodeId;
    QString strChosenAnswer;
};
