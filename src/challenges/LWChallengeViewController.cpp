/*
 * Shows one challenge's description and stores the player's answer, as typed text for a trivia
 * challenge or as a done mark for an action one. The constructor builds the widgets with the
 * answer controls hidden; each show event then reads the hand-off from the preferences, reveals
 * the controls that fit the category and loads the stored answer into the text box. Both answer
 * buttons end in saveAnswer, which writes to the database and flips the page back. While text is
 * edited over an on-screen keyboard the whole widget slides up, and it returns to its remembered
 * position afterwards.
 */
#include "challenges/LWChallengeViewController.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>

#include <cmath>

#include "app/PaperPage.h"
#include "app/PreferenceKeys.h"
#include "app/TimerExpiredCheck.h"
#include "challenges/AnswerTextView.h"
#include "challenges/ChallengeAnswer.h"
#include "challenges/ChallengeRow.h"
#include "challenges/DetailControls.h"
#include "platform/Alerts.h"
#include "platform/Animations.h"
#include "platform/AppFonts.h"
#include "platform/DescriptionPage.h"
#include "platform/ImageNamed.h"
#include "platform/PageFlip.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Storyboard.h"
#include "platform/WebView.h"

namespace {

// What the database holds for a completed action challenge; undoing it writes notAnswered instead.
const QString done = QStringLiteral("done");

} // namespace

LWChallengeViewController::LWChallengeViewController(Platform& platform, QWidget* parent)
    : QWidget(parent), flipBackPlayer(platform.sounds, PageSound::pageflipback), platform(platform)
{
    buildViews();
    viewDidLoad();
}

void LWChallengeViewController::buildViews()
{
    // Without a storyboard the taller layout is used. A compact screen puts the answer area at 84
    // + 150 + 10 = 244, a taller one at 294, and everything below is placed relative to that.
    const bool compact = platform.storyboard && platform.storyboard->screenSize().height() <= 480;
    const int pageHeight = compact ? 150 : 200;
    const int answerY = 84 + pageHeight + 10;

    btnBack = DetailControls::backButton(this);
    lblHeader = DetailControls::headerLabel(this, QStringLiteral("CHALLENGE"));
    chlgView = DetailControls::descriptionView(this, QRect(20, 84, 280, pageHeight));

    imgAnswerBackground = new QLabel(this);
    imgAnswerBackground->setPixmap(imageNamed(QStringLiteral("answer_bg.png")));
    imgAnswerBackground->setGeometry(20, answerY, 280, 120);
    // Stays hidden, like the other answer controls, until viewWillAppear knows the category.
    imgAnswerBackground->hide();

    txtAnswer = new AnswerTextView(this);
    txtAnswer->setObjectName(QStringLiteral("txtAnswer"));
    txtAnswer->setGeometry(32, answerY + 10, 256, 100);
    txtAnswer->setPlaceholderText(QStringLiteral("Type your answer here"));
    txtAnswer->setFrameShape(QFrame::NoFrame);
    txtAnswer->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; color: #2b1d12; }"));
    txtAnswer->hide();

    btnAnswer = DetailControls::actionButton(this, QStringLiteral("Submit Answer"),
                                             QRect(70, answerY + 132, 180, 40));
    btnAnswer->hide();
    // Shares the text box's place on the page, since an action challenge shows this button and a
    // trivia challenge shows the box.
    btnMarkComplete = DetailControls::actionButton(this, QStringLiteral("Mark Complete"),
                                                   QRect(70, answerY + 10, 180, 40));
    btnMarkComplete->hide();

    connect(btnBack, &QPushButton::clicked, this, &LWChallengeViewController::backButtonTapped);
    connect(btnAnswer, &QPushButton::clicked, this, &LWChallengeViewController::saveAnswer);
    connect(btnMarkComplete, &QPushButton::clicked, this, &LWChallengeViewController::saveAnswer);
    connect(txtAnswer, &AnswerTextView::didBeginEditing, this,
            &LWChallengeViewController::textViewDidBeginEditing);
    connect(txtAnswer, &AnswerTextView::didEndEditing, this,
            &LWChallengeViewController::textViewDidEndEditing);
}

void LWChallengeViewController::viewDidLoad()
{
    lblHeader->setFont(AppFonts::font(AppFonts::header, 24));
    txtAnswer->setFont(AppFonts::font(AppFonts::body, 15));
    chlgView->setTransparentBackground(true);
    chlgView->setOpaque(false);
    chlgView->setClipsToBounds(true);
}

void LWChallengeViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    viewWillAppear();
}

void LWChallengeViewController::viewWillAppear()
{
    const Preferences& preferences = platform.preferences;
    chlgView->loadHTMLString(
        DescriptionPage::forChallenge(preferences.string(Key::chlgDesc).value_or(QString())));
    // Taken once per showing: saveAnswer passes this copy to the time check and backButtonTapped
    // compares it, so both work from the same value.
    timerExpired = TimerExpiredCheck::copy(preferences);
    strCategory = preferences.string(Key::chlgCategory).value_or(QString());
    // Any other category leaves all the answer controls as they were, hidden on a first showing.
    if (strCategory == Category::trivia) {
        txtAnswer->show();
        btnAnswer->show();
        imgAnswerBackground->show();
    } else if (strCategory == Category::action) {
        btnMarkComplete->show();
    }
    getAnswer();
    flipBackPlayer.load();
}

void LWChallengeViewController::getAnswer()
{
    // Runs for both categories, so an action challenge's mark also lands in the text box, though
    // the box is not shown. A stored notAnswered is skipped, which keeps the placeholder visible.
    const std::optional<QString> answer = ChallengeAnswer::read(
        platform.documents, platform.preferences.string(Key::chlgID).value_or(QString()));
    if (answer && *answer != notAnswered)
        txtAnswer->setPlainText(*answer);
}

void LWChallengeViewController::saveAnswer()
{
    // Once time is up nothing is written and the method does not close the screen.
    if (TimerExpiredCheck::timeIsUp(platform, timerExpired))
        return;
    const Preferences& preferences = platform.preferences;
    QString answer = txtAnswer->toPlainText();
    // The toggle goes by the handed-over actionAnswer and ignores the text box. If the preference
    // is missing the comparison fails, so the tap writes done.
    if (strCategory == Category::action)
        answer = preferences.string(Key::actionAnswer) == done ? notAnswered : done;
    const ChallengeAnswer::Saved saved = ChallengeAnswer::write(
        platform.documents, preferences.string(Key::chlgID).value_or(QString()), answer);
    // A database that would not open has not saved the answer either, so the player hears so.
    if (saved == ChallengeAnswer::Saved::Failed || saved == ChallengeAnswer::Saved::NotOpened)
        platform.alerts.show(ChallengeAnswer::failureTitle, ChallengeAnswer::failureMessage);
    // Reached after a failed write too, so the alert does not keep the player on this page.
    closeScreen();
}

void LWChallengeViewController::backButtonTapped()
{
    // With the hunt over, typed text is dropped and the page just closes; going through saveAnswer
    // would stop at its time check.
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

void LWChallengeViewController::closeScreen()
{
    // The sound is played from a callback given to the page flip, and it relies on the load made
    // in viewWillAppear.
    PageFlip::back(platform, this, [this] { flipBackPlayer.play(); });
}

// Scales the lift by how low the middle of the text box sits in the view: none at 20% of the
// height or above, the full 216 (portrait) or 162 (landscape) at 80% or below, and linear between.
// A box at top 304, height 100, in a 568-high view at 0 has its middle at 354, so (354 - 113.6) /
// 340.8 is about 0.705 and the portrait lift is 152.
double LWChallengeViewController::keyboardLiftDistance(const QRectF& textRect,
                                                       const QRectF& viewRect, bool portrait)
{
    const double midline = textRect.top() + 0.5 * textRect.height();
    const double numerator = midline - viewRect.top() - 0.2 * viewRect.height();
    const double denominator = 0.6 * viewRect.height();
    // A view with no height would divide by zero, so it gets no lift.
    const double fraction = denominator > 0 ? qBound(0.0, numerator / denominator, 1.0) : 0.0;
    return std::floor((portrait ? 216.0 : 162.0) * fraction);
}

void LWChallengeViewController::textViewDidBeginEditing()
{
    // Only an on-screen keyboard covers the screen; a desktop keyboard leaves it where it is.
    QInputMethod* keyboard = QGuiApplication::inputMethod();
    // The lifted check also keeps a second focus event from recording the raised position as the
    // resting one.
    if (lifted || !keyboard || !keyboard->isVisible())
        return;
    // Both rectangles are mapped to the window so that their difference is meaningful.
    const QRectF textRect(txtAnswer->mapTo(window(), QPoint(0, 0)), txtAnswer->size());
    const QRectF viewRect(mapTo(window(), QPoint(0, 0)), size());
    const QWidget* shell = window();
    const bool portrait = shell->height() >= shell->width();
    animatedDistance = keyboardLiftDistance(textRect, viewRect, portrait);
    lifted = true;
    // Must be read before the slide starts, because textViewDidEndEditing returns to exactly this
    // point.
    restingPos = pos();
    slideTo(restingPos - QPoint(0, int(animatedDistance)));
}

void LWChallengeViewController::textViewDidEndEditing()
{
    // Without a lift there is no resting position to return to, and sliding to the default one
    // would move the page to the origin.
    if (!lifted)
        return;
    lifted = false;
    slideTo(restingPos);
}

void LWChallengeViewController::slideTo(const QPoint& place)
{
    // From wherever a running slide has got to.
    if (slide)
        slide->stop();
    // The animation deletes itself once stopped, after which the guarded pointer reads null and
    // the check above skips it.
    slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(platform.animations.milliseconds(0.3));
    slide->setStartValue(pos());
    slide->setEndValue(place);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void LWChallengeViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPaperPage(painter, this, QString());
}
