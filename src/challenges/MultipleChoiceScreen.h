#pragma once

#include <QStringList>

#include <optional>

#include "app/DetailScreen.h"
#include "challenges/AnswerTable.h"
#include "store/QuestStore.h"

class Hunt;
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
    explicit MultipleChoiceScreen(Platform& platform, Hunt& hunt, QWidget* parent = nullptr);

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

    // The answers as read for this challenge; none until they could be read.
    const std::optional<QStringList>& answers() const { return arrayAnswers; }

    static inline const QString noData =
        QStringLiteral(QT_TRANSLATE_NOOP("MultipleChoiceScreen", "No data available"));

protected:
    void viewWillAppear() override;

private:
    void buildViews();
    void reloadData();

    WebView* chlgWebView;
    QListView* tblAnswers;
    QPushButton* btnAnswer;
    QLabel* imgAnswerBackground;
    // None until the answers could be read.
    std::optional<QStringList> arrayAnswers;
    Hunt& hunt; // hears of each answer stored
    QuestStore& store; // the hunt's
    AnswerTableModel* model;
    QString strCodeId;
    QString strChosenAnswer;
};
