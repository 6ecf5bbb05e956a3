#pragma once

#include "app/DetailScreen.h"
#include "store/QuestStore.h"

class Hunt;
class AnswerTextView;
class Hunt;
class QLabel;
class QPushButton;
class WebView;
struct Platform;

// One trivia or action challenge, opened from the challenge list. A trivia challenge is
// answered in the text box, an action challenge is marked complete (and marked again to undo).
// Everything it shows comes from the list's hand-off in the preference store.
class TriviaScreen : public DetailScreen {
    Q_OBJECT

public:
    explicit TriviaScreen(Platform& platform, Hunt& hunt, QWidget* parent = nullptr);

    void viewDidLoad();
    void getAnswer();
    void saveAnswer();
    void backButtonTapped() override;

protected:
    void viewWillAppear() override;

private:
    void buildViews();

    WebView* chlgView;
    AnswerTextView* txtAnswer;
    QPushButton* btnAnswer;
    QLabel* imgAnswerBackground;
    QPushButton* btnMarkComplete;

    QString strCategory;
    Hunt& hunt; // hears of each answer stored
    QuestStore& store; // the hunt's
};
