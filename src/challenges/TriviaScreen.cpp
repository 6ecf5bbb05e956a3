/*
 * Shows one challenge and saves its answer, taking the id, description and category from the
 * preferences and the saved answer from the hunt's store. The answer controls are built hidden;
 * viewWillAppear() shows the ones for the category and then loads what was answered before.
 * saveAnswer() is the one path to the store, used by both buttons and by leaving the screen with
 * text in the box. The hunt is told through answerRecorded only if the store reports the answer as
 * written.
 */
#include "challenges/TriviaScreen.h"

#include <QLabel>
#include <QPushButton>

#include "app/PreferenceKeys.h"
#include "challenges/AnswerTextView.h"
#include "challenges/ChallengeControls.h"
#include "challenges/ChallengeRow.h"
#include "hunt/Hunt.h"
#include "platform/LeadingInteger.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "ui/AccessibleWidgets.h"
#include "ui/AppFonts.h"
#include "ui/ImageNamed.h"
#include "ui/KeyboardNavigation.h"
#include "ui/Storyboard.h"
#include "ui/WebView.h"

namespace {

const QString done = QStringLiteral("done");

} // namespace

TriviaScreen::TriviaScreen(Platform& platform, Hunt& hunt, QWidget* parent)
    : DetailScreen(platform, tr("CHALLENGE"), parent), hunt(hunt),
      store(hunt.store)
{
    // Must come first, because viewDidLoad() uses txtAnswer, which has no value until buildViews()
    // creates it.
    buildViews();
    viewDidLoad();
}

void TriviaScreen::buildViews()
{
    // On a 480 high screen answerY is 84 + 110 + 10 = 204 and the submit button ends at 204 + 132
    // + 40 = 376. With the taller page, also used when there is no storyboard, it ends at 466.
    const bool compact = platform.storyboard && platform.storyboard->screenSize().height() <= 480;
    const int pageHeight = compact ? 110 : 200; // the countdown sits below the buttons
    const int answerY = 84 + pageHeight + 10;

    chlgView = descriptionView;
    chlgView->setGeometry(20, 84, 280, pageHeight);

    imgAnswerBackground = new QLabel(this);
    imgAnswerBackground->setObjectName(QStringLiteral("imgAnswerBackground"));
    imgAnswerBackground->setPixmap(imageNamed(QStringLiteral("answer_bg.png")));
    imgAnswerBackground->setGeometry(20, answerY, 280, 120);
    AccessibleWidgets::markDecorative(imgAnswerBackground);
    imgAnswerBackground->hide();

    txtAnswer = new AnswerTextView(this);
    txtAnswer->setObjectName(QStringLiteral("txtAnswer"));
    txtAnswer->setGeometry(32, answerY + 10, 256, 100);
    txtAnswer->setPlaceholderText(tr("Type your answer here"));
    txtAnswer->setAccessibleName(tr("Answer"));
    txtAnswer->setFrameShape(QFrame::NoFrame);
    txtAnswer->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; color: #2b1d12; }"));
    txtAnswer->hide();

    btnAnswer = ChallengeControls::actionButton(this, tr("Submit Answer"),
                                                QRect(70, answerY + 132, 180, 40));
    btnAnswer->setObjectName(QStringLiteral("btnAnswer"));
    btnAnswer->hide();
    btnMarkComplete = ChallengeControls::actionButton(this, tr("Mark Complete"),
                                                      QRect(70, answerY + 10, 180, 40));
    btnMarkComplete->setObjectName(QStringLiteral("btnMarkComplete"));
    btnMarkComplete->hide();

    connect(btnAnswer, &QPushButton::clicked, this, &TriviaScreen::saveAnswer);
    connect(btnMarkComplete, &QPushButton::clicked, this, &TriviaScreen::saveAnswer);
    KeyboardNavigation::setDefaultButton(this, {btnAnswer, btnMarkComplete});
}

void TriviaScreen::viewDidLoad()
{
    txtAnswer->setFont(AppFonts::font(AppFonts::body, 15));
    liftWhileEditing(txtAnswer);
}

void TriviaScreen::viewWillAppear()
{
    const Preferences& preferences = platform.preferences;
    showDescription(preferences.string(Key::chlgDesc).value_or(QString()));
    strCategory = preferences.string(Key::chlgCategory).value_or(QString());
    // A category that is neither trivia nor action leaves all the answer controls hidden.
    if (strCategory == Category::trivia) {
        txtAnswer->show();
        btnAnswer->show();
        imgAnswerBackground->show();
    } else if (strCategory == Category::action) {
        btnMarkComplete->show();
    }
    getAnswer();
}

void TriviaScreen::getAnswer()
{
    const std::optional<QString> answer =
        store.answer(leadingInteger(platform.preferences.string(Key::chlgID).value_or(QString())));
    // notAnswered is a mark in the store, not something the player typed. Put in the box of a
    // trivia challenge, it would be saved as a real answer on the way out.
    if (answer && *answer != notAnswered)
        txtAnswer->setPlainText(*answer);
}

void TriviaScreen::saveAnswer()
{
    if (timeIsUp())
        return;
    const Preferences& preferences = platform.preferences;
    QString answer = txtAnswer->toPlainText();
    // An action ignores the text box and toggles: a preference of "done" becomes notAnswered, and
    // anything else, including no value, becomes "done".
    if (strCategory == Category::action)
        answer = preferences.string(Key::actionAnswer) == done ? notAnswered : done;
    const qint64 chlgID = leadingInteger(preferences.string(Key::chlgID).value_or(QString()));
    if (store.saveAnswer(chlgID, answer) == QuestStore::Write::Written)
        emit hunt.answerRecorded(chlgID);
    closeScreen();
}

void TriviaScreen::backButtonTapped()
{
    // Checked before anything is saved, because saveAnswer() returns without closing the screen
    // when timeIsUp() holds, and the back button would then do nothing.
    if (timerExpired == HuntState::expired) {
        closeScreen();
        return;
    }
    // Leaving an action challenge never toggles it; only Mark Complete does. Its hidden text box
    // holds "done" once it is done, which would otherwise undo it on the way out.
    if (strCategory != Category::action && !txtAnswer->toPlainText().isEmpty()) {
        saveAnswer();
        return;
    }
    closeScreen();
}
