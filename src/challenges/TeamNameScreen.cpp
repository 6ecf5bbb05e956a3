/*
 * Asks for the team's name on a small card, checks it when the okay button is tapped and, once it
 * passes, stores it, has the team key made, passes the quest hours and minutes to a callback and
 * slides away. Three motions can move the widget: the lift while the field is edited, the shake
 * after an error and the final slide out. settle() runs before each of them starts, so a new
 * motion is worked out from a resting place and not from halfway through another. Once a name is
 * accepted, the confirmed flag turns away further taps and lifts.
 */
#include "challenges/TeamNameScreen.h"
#include "platform/Translation.h"

#include "app/PreferenceKeys.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "ui/Animations.h"
#include "ui/AppFonts.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/Storyboard.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QValidator>

namespace {

// Only marked for translation here. These strings are built during static initialisation, before a
// translator can be installed, so okayTapped() looks up the wording at the moment it is needed.
const QString emptyNameText =
    QStringLiteral(QT_TRANSLATE_NOOP("TeamNameScreen", "Please enter a team name!"));
const QString shortNameText = QStringLiteral(
    QT_TRANSLATE_NOOP("TeamNameScreen", "Team name should be at least 6 characters!"));
// Compared with QString::size(), so 5 is refused and 6 passes; three emoji of two code units each
// would be enough. shortNameText spells out the same number and has to change with it.
constexpr int minimumNameLength = 6;
constexpr int editingLift = 80;
constexpr double moveSeconds = 0.3;
constexpr double shakeSeconds = 0.07;
constexpr int shakeOffset = 5;
constexpr int shakeRepeats = 2;
// Equal to moveSeconds, the nominal length of the slide out. A shorter time would hide the prompt
// in the middle of its slide.
constexpr double removalSeconds = 0.3;

// The phone's newline set: line feed to carriage return, next line, line and paragraph separators.
bool containsNewline(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

// Catches line breaks that arrive by paste or input method, which never pass as key presses.
class LineBreakGuard : public QValidator {
public:
    LineBreakGuard(TeamNameScreen* prompt, QObject* parent) : QValidator(parent), prompt(prompt) {}
    // The input is the whole text the field would hold after the change. Invalid makes QLineEdit
    // refuse the change and keep its old text.
    State validate(QString& input, int&) const override
    {
        // The field never holds a line break, so one in the new text came with the change.
        return prompt->acceptsTyping(input) ? Acceptable : Invalid;
    }

private:
    // Not owned. The guard is a child of the field, which is a child of the prompt, so it goes
    // when the prompt does.
    TeamNameScreen* prompt;
};

} // namespace

TeamNameScreen::TeamNameScreen(Platform& platform, StartCodeScanned startCodeScanned,
                               QWidget* parent)
    : QWidget(parent), platform(platform), startCodeScanned(std::move(startCodeScanned))
{
    setObjectName(QStringLiteral("TeamDetails"));
    resize(promptWidth, promptHeight);

    auto* title = new QLabel(tr("Team Name"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setFont(AppFonts::font(AppFonts::header, 24));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #6b3f1d; background: transparent;"));
    title->setGeometry(10, 12, 180, 32);

    auto* blurb = new QLabel(tr("Name your team to start the clock."), this);
    blurb->setObjectName(QStringLiteral("lblBlurb"));
    blurb->setFont(AppFonts::font(AppFonts::body, 12));
    blurb->setAlignment(Qt::AlignCenter);
    blurb->setWordWrap(true);
    blurb->setStyleSheet(QStringLiteral("color: #4a3520; background: transparent;"));
    blurb->setGeometry(14, 44, 172, 32);

    txtTeamName = new QLineEdit(this);
    txtTeamName->setObjectName(QStringLiteral("txtTeamName"));
    txtTeamName->setFont(AppFonts::font(AppFonts::body, 15));
    txtTeamName->setPlaceholderText(tr("Team name"));
    txtTeamName->setAccessibleName(tr("Team name"));
    txtTeamName->setStyleSheet(
        QStringLiteral("QLineEdit { color: #2b1d10; background: white; border: 1px solid #b08a5a;"
                       " border-radius: 6px; padding: 3px 8px; }"
                       "QLineEdit:focus { border: 2px solid #d9822b; }"));
    txtTeamName->setGeometry(16, 82, 168, 32);
    txtTeamName->setValidator(new LineBreakGuard(this, txtTeamName));
    txtTeamName->installEventFilter(this); // the text field's delegate

    lblErrors = new QLabel(this);
    lblErrors->setObjectName(QStringLiteral("lblErrors"));
    lblErrors->setTextFormat(Qt::PlainText);
    lblErrors->setFont(AppFonts::font(AppFonts::body, 11));
    lblErrors->setAlignment(Qt::AlignCenter);
    lblErrors->setWordWrap(true);
    lblErrors->setStyleSheet(QStringLiteral("color: #c0392b; background: transparent;"));
    lblErrors->setGeometry(14, 117, 172, 30);

    btnOkay = new QPushButton(QCoreApplication::translate("Alerts", "Okay"), this);
    btnOkay->setObjectName(QStringLiteral("btnOkay"));
    btnOkay->setFont(AppFonts::font(AppFonts::body, 15));
    btnOkay->setCursor(Qt::PointingHandCursor);
    // A tap must not take the keyboard away: the prompt stays where typing left it. Tab still
    // reaches it (Return in the field only ends the typing).
    btnOkay->setFocusPolicy(Qt::TabFocus);
    btnOkay->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: #d9822b; border: 1px solid #a85f17;"
                       " border-radius: 8px; }"
                       "QPushButton:pressed { background: #b86a1e; }"
                       "QPushButton:disabled { background: #c9b49a; border-color: #a89276; }"));
    btnOkay->setGeometry(50, 152, 100, 34);
    connect(btnOkay, &QPushButton::clicked, this, &TeamNameScreen::okayTapped);

    // The animations are created once and reused. Start and end values are set at each run,
    // because they depend on where the prompt is at that moment.
    anim = new QPropertyAnimation(this, "pos", this);
    anim->setObjectName(QStringLiteral("anim"));
    anim->setEasingCurve(QEasingCurve::InOutQuad);
    // The first callback raises the prompt and the second lowers it. editingStarted() and
    // editingEnded() reach animateTextField() only through this object.
    keyboardLift = new KeyboardLift(
        platform.keyboard, [this] { animateTextField(true); }, [this] { animateTextField(false); },
        this);

    shakeAnimation = new QSequentialAnimationGroup(this);
    shakeAnimation->setObjectName(QStringLiteral("shake"));
    for (int pass = 0; pass < 2; ++pass) // forward, then the automatic reverse
        shakeAnimation->addAnimation(new QPropertyAnimation(this, "pos", shakeAnimation));
    shakeAnimation->setLoopCount(shakeRepeats);
    // The last pass ends at the left extreme, 5 pixels off, so the prompt has to be put back. A
    // shake stopped early does not send finished, which is why settle() does the same move itself.
    connect(shakeAnimation, &QAbstractAnimation::finished, this, [this] { move(shakeOrigin); });

    // Animates the geometry and not just the position, because the card also changes its height on
    // the way out.
    slideOut = new QPropertyAnimation(this, "geometry", this);
    slideOut->setObjectName(QStringLiteral("slideOut"));
}

QSize TeamNameScreen::screenSize() const
{
    return platform.storyboard->screenSize();
}

// Returning true swallows a key press before the field sees it. Focus changes are only observed
// here and still reach the field.
bool TeamNameScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtTeamName) {
        switch (event->type()) {
        case QEvent::FocusIn:
            editingStarted();
            break;
        case QEvent::FocusOut:
            editingEnded();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Return and keypad Enter are passed on as a line feed, so they count as a line break
            // whatever text the event carries. A key without text, such as an arrow, gives an
            // empty string and goes through.
            const bool lineBreak = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (!acceptsTyping(lineBreak ? QStringLiteral("\n") : key->text()))
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TeamNameScreen::editingStarted()
{
    keyboardLift->beginEditing();
}

void TeamNameScreen::editingEnded()
{
    keyboardLift->endEditing();
}

void TeamNameScreen::animateTextField(bool up)
{
    if (confirmed)
        return; // sliding away already
    // Each move starts from where the last one was heading, so up and down always pair up.
    const QPoint from = pos();
    // settle() jumps to the old target so that the new one is counted from there, and move(from)
    // then undoes the jump. If the prompt was rising from y 200 to 120 and had reached 150, a move
    // down runs from 150 to 120 + 80 = 200.
    settle();
    const QPoint to = pos() + QPoint(0, up ? -editingLift : editingLift);
    move(from);
    anim->setDuration(platform.animations.milliseconds(moveSeconds));
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->start();
}

// Used by both the key filter and the validator. The queued call has the field as its context, so
// Qt drops it if the field is destroyed first, and a second queued call finds no focus left to
// clear.
bool TeamNameScreen::acceptsTyping(const QString& replacement)
{
    if (!containsNewline(replacement))
        return true;
    // Return puts the keyboard away and types nothing. Later: the field may be mid-edit.
    QMetaObject::invokeMethod(
        txtTeamName, [field = txtTeamName] { field->clearFocus(); }, Qt::QueuedConnection);
    return false;
}

void TeamNameScreen::okayTapped()
{
    if (confirmed)
        return; // one countdown per prompt, however fast the taps come
    const QString name = txtTeamName->text();
    if (name.isEmpty()) {
        showError(translated("TeamNameScreen", emptyNameText));
        return;
    }
    if (name.size() < minimumNameLength) { // UTF-16 code units
        showError(translated("TeamNameScreen", shortNameText));
        return;
    }

    // Set before the callback and the slide. From here on animateTextField() returns at once, so
    // the field losing its focus cannot pull the prompt back while it slides out.
    confirmed = true;
    btnOkay->setEnabled(false);
    txtTeamName->setReadOnly(true);
    platform.preferences.setString(Key::teamName, name);
    platform.preferences.synchronize();
    // Gets nothing but the preferences, so the name has to be stored before this call.
    makeTeamKey(platform.preferences);
    if (startCodeScanned)
        startCodeScanned(platform.preferences.integer(Key::questHours),
                         platform.preferences.integer(Key::questMins));

    settle();
    const QSize screen = screenSize();
    slideOut->setDuration(platform.animations.milliseconds(moveSeconds));
    slideOut->setStartValue(geometry());
    // On a 320 by 480 screen the target is x 160 - 100 = 60 and y 480 - 20 = 460. If the parent
    // fills the screen, a 20 pixel strip of the card is still in view until the timer below hides
    // it.
    slideOut->setEndValue(
        QRect(screen.width() / 2 - promptWidth / 2, screen.height() - 20, promptWidth, 250));
    slideOut->start();

    // Even if the home screen (and this prompt with it) goes first, the scanner must not stay
    // locked: the unlock belongs to the preferences, which outlive every screen.
    Preferences& preferences = platform.preferences;
    platform.queue.after(
        removalSeconds,
        [&preferences] {
            preferences.setString(Key::teamPromptPresent, no);
            preferences.synchronize();
        },
        nullptr);
    // Passes the prompt as context because the lambda uses it, while the unlock above passes none
    // and touches only the preferences. deleteLater() leaves the deletion itself to the event
    // loop.
    platform.queue.after(
        removalSeconds,
        [this] {
            hide();
            setParent(nullptr);
            deleteLater();
        },
        this);
}

void TeamNameScreen::showError(const QString& message)
{
    lblErrors->setText(message);
    shake();
}

void TeamNameScreen::shake()
{
    // Has to come before shakeOrigin is read: otherwise an error during a shake or a lift would
    // make a passing position the new resting place.
    settle();
    shakeOrigin = pos();
    const int duration = platform.animations.milliseconds(shakeSeconds);
    // The first pass starts at the left, not at the origin. From x 60 the prompt swings 55, 65,
    // 55, twice over, and the finished handler returns it to 60.
    const QPoint left = shakeOrigin - QPoint(shakeOffset, 0);
    const QPoint right = shakeOrigin + QPoint(shakeOffset, 0);
    auto* forward = static_cast<QPropertyAnimation*>(shakeAnimation->animationAt(0));
    auto* back = static_cast<QPropertyAnimation*>(shakeAnimation->animationAt(1));
    forward->setDuration(duration);
    forward->setStartValue(left);
    forward->setEndValue(right);
    back->setDuration(duration);
    back->setStartValue(right);
    back->setEndValue(left);
    shakeAnimation->start();
}

// Does not cover slideOut. It starts only after confirmed is set, and from then on neither
// okayTapped() nor animateTextField() gets as far as this method.
void TeamNameScreen::settle()
{
    // Ends whatever is moving the prompt and puts it where that motion would leave it.
    if (shakeAnimation->state() != QAbstractAnimation::Stopped) {
        shakeAnimation->stop();
        move(shakeOrigin);
    }
    if (anim->state() != QAbstractAnimation::Stopped) {
        anim->stop();
        move(anim->endValue().toPoint());
    }
}

void TeamNameScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half of the 3 pixel pen, which is drawn centred on the path; without it the outer
    // half of the border would be cut off. Working from rect() lets the card stretch as slideOut
    // changes the height.
    const QRectF card = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient paper(card.topLeft(), card.bottomLeft());
    paper.setColorAt(0, QColor(255, 249, 234));
    paper.setColorAt(1, QColor(246, 232, 204));
    painter.setPen(QPen(QColor(122, 79, 42), 3));
    painter.setBrush(paper);
    painter.drawRoundedRect(card, 14, 14);
    painter.setPen(QPen(QColor(122, 79, 42, 90), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(5, 5, -5, -5), 10, 10);
}
