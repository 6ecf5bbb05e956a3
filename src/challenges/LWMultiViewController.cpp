/*
 * Shows a multiple-choice challenge and stores the choice the player picks. Construction builds
 * the widgets, then reads the earlier answer and the list of choices from the database and hands
 * both to the table's model. A tapped row changes only the pick in memory and reloads the model;
 * the database is written in saveAnswer, reached from the submit button or by going back with a
 * pick made. Each show event refreshes the description and the timer state, but not the choices.
 */
#include "challenges/LWMultiViewController.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScroller>

#include "app/PaperPage.h"
#include "app/PreferenceKeys.h"
#include "app/TimerExpiredCheck.h"
#include "challenges/ChallengeAnswer.h"
#include "challenges/ChallengeRow.h"
#include "challenges/DetailControls.h"
#include "platform/Alerts.h"
#include "platform/AppFonts.h"
#include "platform/Console.h"
#include "platform/DescriptionPage.h"
#include "platform/Documents.h"
#include "platform/ImageNamed.h"
#include "platform/LeadingInteger.h"
#include "platform/PageFlip.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Storyboard.h"
#include "platform/WebView.h"
#include "store/QuestStore.h"
#include "store/Sqlite.h"

namespace {

// Takes the challenge's code ID as its one parameter; the order by ID keeps the rows in the same
// sequence on every visit.
constexpr const char* selectChoices = "SELECT ANSWER FROM LWANSWERS WHERE CODEID = ? ORDER BY ID";

} // namespace

// The preferences must already hold codeID and chlgID here, because viewDidLoad reads the choices
// and the stored answer during construction and no show event reads them again.
LWMultiViewController::LWMultiViewController(Platform& platform, QWidget* parent)
    : QWidget(parent), flipBackPlayer(platform.sounds, PageSound::pageflipback), platform(platform)
{
    buildViews();
    viewDidLoad();
}

void LWMultiViewController::buildViews()
{
    // A compact screen shows four rows starting at 84 + 110 + 8 = 202, a taller one five rows
    // starting at 242. Without a storyboard the taller layout is used.
    const bool compact = platform.storyboard && platform.storyboard->screenSize().height() <= 480;
    const int pageHeight = compact ? 110 : 150;
    const int tableY = 84 + pageHeight + 8;
    const int tableHeight = compact ? 4 * AnswerCell::height : 5 * AnswerCell::height;

    btnBack = DetailControls::backButton(this);
    lblHeader = DetailControls::headerLabel(this, QStringLiteral("MULTIPLE CHOICE"));
    chlgWebView = DetailControls::descriptionView(this, QRect(20, 84, 280, pageHeight));

    imgAnswerBackground = new QLabel(this);
    imgAnswerBackground->setPixmap(imageNamed(QStringLiteral("answer_bg.png")));
    imgAnswerBackground->setScaledContents(true);
    imgAnswerBackground->setGeometry(15, tableY - 6, 290, tableHeight + 12);
    imgAnswerBackground->hide();

    tblAnswers = new QListView(this);
    tblAnswers->setGeometry(20, tableY, 280, tableHeight);
    tblAnswers->setFrameShape(QFrame::NoFrame);
    // The view keeps no selection of its own: the pick lives in strChosenAnswer and reaches the
    // rows through the model, while taps still arrive by the clicked signal.
    tblAnswers->setSelectionMode(QAbstractItemView::NoSelection);
    tblAnswers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblAnswers->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tblAnswers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblAnswers->setFocusPolicy(Qt::NoFocus);
    tblAnswers->viewport()->setCursor(Qt::PointingHandCursor);
    QScroller::grabGesture(tblAnswers->viewport(), QScroller::TouchGesture);
    model = new AnswerTableModel(this);
    tblAnswers->setModel(model);
    // A view does not take ownership of its delegate, so the table is made its parent to have it
    // deleted along with the table.
    tblAnswers->setItemDelegate(new AnswerCellDelegate(tblAnswers));

    btnAnswer = DetailControls::actionButton(this, QStringLiteral("Submit Answer"),
                                             QRect(70, tableY + tableHeight + 14, 180, 40));
    btnAnswer->hide();

    connect(btnBack, &QPushButton::clicked, this, &LWMultiViewController::backButtonTapped);
    connect(btnAnswer, &QPushButton::clicked, this, &LWMultiViewController::saveAnswer);
    connect(tblAnswers, &QListView::clicked, this,
            [this](const QModelIndex& index) { tableViewDidSelectRowAtIndexPath(index.row()); });
}

void LWMultiViewController::viewDidLoad()
{
    // Has to be set before showAnswers, which looks the choices up by it.
    strCodeId = platform.preferences.string(Key::codeID).value_or(QString());
    strChosenAnswer = QString();
    // The stored answer is read before the model is filled, so that the first reload already
    // carries the earlier pick.
    getAnswer();
    showAnswers();
    // Tells two cases apart: a list that was read but came back empty gets one placeholder row,
    // while a list that is still none, because the database did not open, stays none and the table
    // has no rows.
    if (arrayAnswers && arrayAnswers->isEmpty())
        arrayAnswers->append(noData);

    // The table's own base colour would cover the answer image behind it, so both the palette and
    // the viewport's fill are cleared.
    QPalette clear = tblAnswers->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    tblAnswers->setPalette(clear);
    tblAnswers->viewport()->setAutoFillBackground(false);
    reloadData();

    lblHeader->setFont(AppFonts::font(AppFonts::header, 24));
    chlgWebView->setTransparentBackground(true);
    chlgWebView->setOpaque(false);
    chlgWebView->setClipsToBounds(true);
}

void LWMultiViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    viewWillAppear();
}

void LWMultiViewController::viewWillAppear()
{
    const Preferences& preferences = platform.preferences;
    chlgWebView->loadHTMLString(
        DescriptionPage::forChallenge(preferences.string(Key::chlgDesc).value_or(QString())));
    timerExpired = TimerExpiredCheck::copy(preferences);
    btnAnswer->show();
    imgAnswerBackground->show();
    // Puts the image beneath its siblings, so the rows are drawn over it.
    imgAnswerBackground->lower();
    flipBackPlayer.load();
}

void LWMultiViewController::showAnswers()
{
    // Returning here leaves arrayAnswers as it was, which is none on the first read.
    Database shDB(platform.documents.filePath(QuestStore::fileName));
    if (!shDB.isOpen())
        return;
    // The optional needs a list in it before the appends below, including the one for a statement
    // that could not be prepared.
    arrayAnswers = QStringList();
    Statement statement(shDB, selectChoices);
    if (!statement.isPrepared()) {
        arrayAnswers->append(noData);
        return;
    }
    // Parameters count from 1, whereas the result column read below counts from 0.
    statement.bindInt64(1, leadingInteger(strCodeId));
    // Ends at the first step that yields no row, whether the rows ran out or the step failed; the
    // choices read up to then are kept.
    while (statement.step() == Step::Row) {
        const QString answer = statement.columnText(0);
        Console::log(QStringLiteral("Answer: ") + answer);
        arrayAnswers->append(answer);
    }
}

void LWMultiViewController::getAnswer()
{
    const std::optional<QString> answer = ChallengeAnswer::read(
        platform.documents, platform.preferences.string(Key::chlgID).value_or(QString()));
    // With no record, or with notAnswered stored, the pick stays empty, which is how saveAnswer
    // recognises that nothing was chosen.
    if (answer && *answer != notAnswered)
        strChosenAnswer = *answer;
}

void LWMultiViewController::reloadData()
{
    // The pick is passed as text, not as a row number, the same form in which the database stores
    // it.
    model->reload(arrayAnswers.value_or(QStringList()), strChosenAnswer);
}

int LWMultiViewController::tableViewNumberOfRowsInSection(int) const
{
    return arrayAnswers ? int(arrayAnswers->size()) : 0;
}

AnswerCell LWMultiViewController::tableViewCellForRowAtIndexPath(int row) const
{
    return answerCell(arrayAnswers.value_or(QStringList()), row, strChosenAnswer);
}

void LWMultiViewController::tableViewDidSelectRowAtIndexPath(int row)
{
    // Ignores taps when no list was read or the row lies outside it, since at() requires a valid
    // index.
    if (!arrayAnswers || row < 0 || row >= arrayAnswers->size())
        return;
    strChosenAnswer = arrayAnswers->at(row);
    reloadData();
}

void LWMultiViewController::saveAnswer()
{
    // Checked before the empty pick, so a player whose time is up is not asked to choose an
    // answer.
    if (TimerExpiredCheck::timeIsUp(platform, timerExpired))
        return;
    // Returns without closing, so the player can still pick a row.
    if (strChosenAnswer.isEmpty()) {
        platform.alerts.show(QStringLiteral("No answer"),
                             QStringLiteral("Please choose an answer first"));
        return;
    }
    const ChallengeAnswer::Saved saved = ChallengeAnswer::write(
        platform.documents, platform.preferences.string(Key::chlgID).value_or(QString()),
        strChosenAnswer);
    // A database that would not open has not saved the answer either, so the player hears so.
    if (saved == ChallengeAnswer::Saved::Failed || saved == ChallengeAnswer::Saved::NotOpened)
        platform.alerts.show(ChallengeAnswer::failureTitle, ChallengeAnswer::failureMessage);
    // Runs even when the write failed and the alert was raised.
    closeScreen();
}

void LWMultiViewController::backButtonTapped()
{
    // Expired time comes first, so a pick is then left unsaved. Otherwise going back with a pick
    // stores it just as the submit button would, and without one it leaves without the alert that
    // saveAnswer would raise.
    if (timerExpired == HuntState::expired)
        closeScreen();
    else if (!strChosenAnswer.isEmpty())
        saveAnswer();
    else
        closeScreen();
}

void LWMultiViewController::closeScreen()
{
    PageFlip::back(platform, this, [this] { flipBackPlayer.play(); });
}

void LWMultiViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPaperPage(painter, this, QString());
}
