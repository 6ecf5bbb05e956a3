/*
 * Shows a multiple-choice challenge on top of the shared detail screen and records the picked
 * answer in the hunt's store. Construction reads the earlier answer and the choices once and fills
 * the table's model from them; taps then change the pick in memory and reload that model. Saving,
 * by the submit button or by going back with a pick made, writes to the store and tells the hunt,
 * so that other screens can react. The description is refreshed each time the screen is about to
 * appear.
 */
#include "challenges/MultipleChoiceScreen.h"
#include "platform/Translation.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>

#include "app/PreferenceKeys.h"
#include "challenges/ChallengeControls.h"
#include "challenges/ChallengeRow.h"
#include "hunt/Hunt.h"
#include "platform/Alerts.h"
#include "platform/Console.h"
#include "platform/LeadingInteger.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "ui/AccessibleWidgets.h"
#include "ui/KeyboardNavigation.h"
#include "ui/ScrollIndicators.h"
#include "ui/Storyboard.h"
#include "ui/WebView.h"

// Keeps references to the hunt and its store, so the hunt must outlive this screen. The
// preferences must hold codeID and chlgID by now, as viewDidLoad reads them here.
MultipleChoiceScreen::MultipleChoiceScreen(Platform& platform, Hunt& hunt, QWidget* parent)
    : DetailScreen(platform, tr("MULTIPLE CHOICE"), parent), hunt(hunt),
      store(hunt.store)
{
    buildViews();
    viewDidLoad();
}

void MultipleChoiceScreen::buildViews()
{
    // Three rows on a compact screen, four on a taller one or when there is no storyboard, with
    // the table starting at 202 or 242. The card and the submit button follow from those numbers.
    const bool compact = platform.storyboard && platform.storyboard->screenSize().height() <= 480;
    const int pageHeight = compact ? 110 : 150;
    const int tableY = 84 + pageHeight + 8;
    const int tableHeight = compact ? 3 * AnswerCell::height : 4 * AnswerCell::height;

    // This is the base screen's description view under a second name, not a new widget; only its
    // geometry is set here.
    chlgWebView = descriptionView;
    chlgWebView->setGeometry(20, 84, 280, pageHeight);

    // A plain card: the ruled answer image would draw its lines across the rows' own.
    imgAnswerBackground = new QLabel(this);
    imgAnswerBackground->setObjectName(QStringLiteral("imgAnswerBackground"));
    imgAnswerBackground->setStyleSheet(QStringLiteral(
        "QLabel { background: #fffdf6; border: 2px solid #d9c7a0; border-radius: 10px; }"));
    imgAnswerBackground->setGeometry(15, tableY - 6, 290, tableHeight + 12);
    AccessibleWidgets::markDecorative(imgAnswerBackground);
    imgAnswerBackground->hide();

    tblAnswers = new QListView(this);
    tblAnswers->setObjectName(QStringLiteral("tblAnswers"));
    tblAnswers->setGeometry(20, tableY, 280, tableHeight);
    tblAnswers->setAccessibleName(tr("Answers"));
    ChallengeControls::makeTable(tblAnswers);
    model = new AnswerTableModel(this);
    tblAnswers->setModel(model);
    tblAnswers->setItemDelegate(new AnswerCellDelegate(tblAnswers, platform.pagePictures));

    btnAnswer = ChallengeControls::actionButton(this, tr("Submit Answer"),
                                                QRect(70, tableY + tableHeight + 14, 180, 40));
    btnAnswer->setObjectName(QStringLiteral("btnAnswer"));
    btnAnswer->hide();

    connect(btnAnswer, &QPushButton::clicked, this, &MultipleChoiceScreen::saveAnswer);
    KeyboardNavigation::setDefaultButton(this, {btnAnswer});
    connect(tblAnswers, &QListView::clicked, this,
            [this](const QModelIndex& index) { rowTapped(index.row()); });
}

void MultipleChoiceScreen::viewDidLoad()
{
    strCodeId = platform.preferences.string(Key::codeID).value_or(QString());
    strChosenAnswer = QString();
    getAnswer();
    showAnswers();
    // The constant holds the source text, so it is translated at the moment it becomes a row. A
    // list that is none stays none and gives an empty table.
    if (arrayAnswers && arrayAnswers->isEmpty())
        arrayAnswers->append(translated("MultipleChoiceScreen", noData));

    reloadData();
}

void MultipleChoiceScreen::viewWillAppear()
{
    showDescription(platform.preferences.string(Key::chlgDesc).value_or(QString()));
    btnAnswer->show();
    imgAnswerBackground->show();
    // Keeps the card under the rows, which would otherwise depend on the order in which the
    // widgets were made.
    imgAnswerBackground->lower();
    // viewDidAppear: the answers show a moment of their scroll indicator.
    ScrollIndicators::flashWhenShown(tblAnswers, platform.queue);
}

void MultipleChoiceScreen::showAnswers()
{
    // A store that did not open leaves the list none, while a query that could not be prepared
    // gives a list with the placeholder row.
    const auto choices = store.choices(leadingInteger(strCodeId));
    if (choices.status == QuestStore::Rows::Status::NotOpened)
        return;
    arrayAnswers = QStringList();
    if (choices.status == QuestStore::Rows::Status::NotPrepared) {
        arrayAnswers->append(translated("MultipleChoiceScreen", noData));
        return;
    }
    for (const QuestStore::ChoiceRow& choice : choices.rows) {
        Console::log(QStringLiteral("Answer: ") + choice.answer);
        arrayAnswers->append(choice.answer);
    }
}

void MultipleChoiceScreen::getAnswer()
{
    // The ID is kept as text in the preferences and turned into a number for the store; saveAnswer
    // converts it the same way, so both address the same record.
    const std::optional<QString> answer =
        store.answer(leadingInteger(platform.preferences.string(Key::chlgID).value_or(QString())));
    // A stored notAnswered counts as no pick, leaving the text empty for the checks in saveAnswer
    // and backButtonTapped.
    if (answer && *answer != notAnswered)
        strChosenAnswer = *answer;
}

void MultipleChoiceScreen::reloadData()
{
    model->reload(arrayAnswers.value_or(QStringList()), strChosenAnswer);
}

int MultipleChoiceScreen::rowCount(int) const
{
    return arrayAnswers ? int(arrayAnswers->size()) : 0;
}

AnswerCell MultipleChoiceScreen::cellForRow(int row) const
{
    return answerCell(arrayAnswers.value_or(QStringList()), row, strChosenAnswer);
}

void MultipleChoiceScreen::rowTapped(int row)
{
    // A row is only looked up once the list exists and the index lies within it.
    if (!arrayAnswers || row < 0 || row >= arrayAnswers->size())
        return;
    strChosenAnswer = arrayAnswers->at(row);
    reloadData();
}

void MultipleChoiceScreen::saveAnswer()
{
    // When time is up the method ends before anything is stored or announced.
    if (timeIsUp())
        return;
    if (strChosenAnswer.isEmpty()) {
        platform.alerts.show(tr("No answer"), tr("Please choose an answer first"));
        return;
    }
    const qint64 chlgID =
        leadingInteger(platform.preferences.string(Key::chlgID).value_or(QString()));
    // The hunt's signal goes out only after the store reports the answer as written, so its
    // listeners can read the new answer back. The screen closes whatever the result.
    if (store.saveAnswer(chlgID, strChosenAnswer) == QuestStore::Write::Written)
        emit hunt.answerRecorded(chlgID);
    closeScreen();
}

void MultipleChoiceScreen::backButtonTapped()
{
    // An expired hunt closes without saving, even with a pick made. Before that, leaving with a
    // pick saves it, and leaving without one skips the alert in saveAnswer.
    if (timerExpired == HuntState::expired)
        closeScreen();
    else if (!strChosenAnswer.isEmpty())
        saveAnswer();
    else
        closeScreen();
}
