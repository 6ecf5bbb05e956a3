/*
 * Shows queued alerts one at a time as child widgets over a window and holds back the window's
 * input meanwhile. `AlertStage` takes ids from `Alerts`, queues them and builds an `AlertView` for
 * the first one still open. A click or key in the view becomes `answered`, which is passed to
 * `Alerts`; the view comes down only when `Alerts` reports that id dismissed, and then the next
 * one goes up. The stage's `current` decides both whether input is blocked and whether a new alert
 * must wait.
 */
#include "ui/QtAlertPresenter.h"

#include "ui/PaperCard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <deque>

#include "platform/PhoneArea.h"
#include "ui/AccessibleWidgets.h"
#include "ui/AppFonts.h"

namespace {

constexpr int cardMaxWidth = 260;
constexpr int cardMargin = 24; // at least this much window shows beside the card

const QColor ink(0x4a, 0x35, 0x20);
const QColor titleInk(0x6b, 0x3f, 0x1d);
const QColor edge(122, 79, 42);

const QString defaultStyle =
    QStringLiteral("QPushButton { color: white; background: #d9822b; border: 1px solid #a85f17;"
                   " border-radius: 8px; padding: 4px 12px; }"
                   "QPushButton:pressed { background: #b86a1e; }"
                   "QPushButton:focus { border: 2px solid #7a4f2a; outline: none; }");
const QString otherStyle =
    QStringLiteral("QPushButton { color: #6b3f1d; background: #fff9ea; border: 1px solid #b08a5a;"
                   " border-radius: 8px; padding: 4px 12px; }"
                   "QPushButton:pressed { background: #f0e2c4; }"
                   "QPushButton:focus { border: 2px solid #7a4f2a; outline: none; }");

// Input that a modal alert keeps from the window behind it.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Qt offers a key as `ShortcutOverride` first, then tries shortcuts, then sends `KeyPress`.
    // Leaving one of these out would let a shortcut of the window act behind the alert.
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
        return true;
    default:
        // Paint, timer, layout and focus events go through, so the window behind keeps drawing.
        return false;
    }
}

// The widget an event's receiver belongs to (a shortcut, say, belongs to its parent widget).
QWidget* widgetOf(QObject* object)
{
    // Ends as null when no ancestor is a widget; the event filter lets such events pass.
    while (object && !object->isWidgetType())
        object = object->parent();
    return static_cast<QWidget*>(object);
}

// Queues the alerts of one window and keeps the window's input for the one on screen.
class AlertStage : public QObject {
public:
    // `window` must be a top-level widget, since the filter compares it with each target's
    // `window()`. `alerts` must outlive the stage, whose destructor still calls it.
    AlertStage(Alerts& alerts, QWidget* window) : QObject(window), alerts(alerts), window(window)
    {
        window->installEventFilter(this);
        // Input is sent to the child widget under the pointer or with the focus, so a filter on
        // the window alone would miss it.
        qApp->installEventFilter(this);
        alerts.setPresenter([this](int id, const AlertRecord&) { present(id); },
                            [this](int id) { dismissed(id); });
        // What start-up said before there was a window to say it on (a damaged database).
        for (int id = 0; id < alerts.count(); ++id)
            if (!alerts.records()[id].dismissed)
                present(id);
    }
    ~AlertStage() override { alerts.setPresenter({}, {}); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The view is in no layout, so it is resized by hand here, and its own `Resize` event then
        // places the card again. The raise waits one turn because `ChildAdded` can arrive while
        // the child is still being constructed; with the view as its context, the timer does
        // nothing once the view is gone.
        if (watched == window) {
            if (event->type() == QEvent::Resize && current)
                current->setGeometry(phoneArea(window));
            else if (event->type() == QEvent::ChildAdded && current)
                // A popup added over the window must not hide the question.
                QTimer::singleShot(0, current, [view = current] { view->raise(); });
        }
        if (!current || !isInput(event->type()))
            return false;
        // Only targets in this window and outside the alert are blocked. The alert's own widgets
        // must pass, also because the key sent on below comes through this filter a second time.
        QWidget* target = widgetOf(watched);
        if (!target || target->window() != window || target == current ||
            current->isAncestorOf(target))
            return false;
        // Keys meant for a field behind the alert answer the alert instead.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            QCoreApplication::sendEvent(current, event);
        // Filtering alone is not enough for keys: Qt offers an unaccepted key to the parent widget
        // next.
        event->accept();
        return true;
    }

private:
    void present(int id)
    {
        waiting.push_back(id);
        if (!current)
            showNext();
    }

    void dismissed(int id)
    {
        // An alert can be dismissed before its turn; it then just leaves the queue and the view on
        // screen stays.
        std::erase(waiting, id);
        if (!current || current->alertId() != id)
            return;
        current->hide();
        // Deleted later because this can run inside the click of one of the view's own buttons.
        // `current` is cleared before `showNext`, which does nothing while it is set.
        current->deleteLater();
        current = nullptr;
        showNext();
        if (!current && restoreFocus) {
            restoreFocus = false;
            if (focusBefore)
                focusBefore->setFocus(Qt::OtherFocusReason);
        }
    }

    void showNext()
    {
        // Ids dismissed while they waited are skipped; the loop ends with one view up or the queue
        // empty.
        while (!waiting.empty() && !current) {
            const int id = waiting.front();
            waiting.pop_front();
            if (id < 0 || id >= alerts.count() || alerts.records()[id].dismissed)
                continue;
            // Where the focus goes back to once the last alert of a run is answered.
            if (!restoreFocus) {
                // Later alerts of the run skip this, as the focus may by then belong to the alert
                // just closed.
                focusBefore = window->focusWidget();
                restoreFocus = true;
            }
            // The view copies the texts it draws and keeps only the id, not the record.
            current = new AlertView(window, id, alerts.records()[id]);
            connect(current, &AlertView::answered, this,
                    [this, id](int index) { alerts.answer(id, index); });
            current->show();
            current->raise();
            AccessibleWidgets::announceAlert(current);
            // `value` gives null for an alert without buttons; the view then takes the focus
            // itself, so keys still end there.
            if (QPushButton* button = current->buttons().value(AlertView::defaultButton))
                button->setFocus(Qt::OtherFocusReason);
            else
                current->setFocus(Qt::OtherFocusReason);
        }
    }

    Alerts& alerts;
    QWidget* window;
    std::deque<int> waiting;
    // A `QPointer`, since the window owns the view as its child and may delete it first.
    QPointer<AlertView> current;
    QPointer<QWidget> focusBefore;
    // True from the first alert of a run until the last is gone. A null `focusBefore` could not
    // tell this, as it also means that nothing had the focus or that the widget has been deleted.
    bool restoreFocus = false;
};

} // namespace

// `card` must stay declared before the labels, which are constructed with it as their parent.
AlertView::AlertView(QWidget* window, int id, const AlertRecord& alert)
    : QWidget(window), id(id), card(new QWidget(this)), title(new QLabel(card)),
      message(new QLabel(card))
{
    setObjectName(QStringLiteral("alertView"));
    setFocusPolicy(Qt::StrongFocus);
    AppFonts::registerFonts();

    // Texts from codes are shown as written, never read as markup.
    title->setTextFormat(Qt::PlainText);
    title->setText(alert.title);
    title->setFont(AppFonts::font(AppFonts::header, 24));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(titleInk.name()));
    // A hidden label takes no room in the layout, so an alert without a title starts with its
    // message.
    title->setVisible(!alert.title.isEmpty());

    message->setTextFormat(Qt::PlainText);
    message->setText(alert.message);
    message->setFont(AppFonts::font(AppFonts::body, 14));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink.name()));
    message->setVisible(!alert.message.isEmpty());

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    column->addWidget(title);
    column->addWidget(message);
    column->addSpacing(6);

    // Two short buttons side by side, as on the phone; more, or longer ones, one below the other.
    QFontMetrics metrics(AppFonts::font(AppFonts::body, 15));
    int widest = 0;
    for (const QString& caption : alert.buttons)
        widest = qMax(widest, metrics.horizontalAdvance(caption));
    // At the full card width of 260, margins of 18 leave 224, and the gap of 10 leaves 107 for
    // each of two buttons. An 80 pixel caption with 12 padding and 1 border on each side needs
    // 106, so it just fits.
    const bool row = alert.buttons.size() <= 2 && widest <= 80;
    QBoxLayout* buttonBox =
        row ? static_cast<QBoxLayout*>(new QHBoxLayout) : static_cast<QBoxLayout*>(new QVBoxLayout);
    buttonBox->setSpacing(10);
    for (int index = 0; index < alert.buttons.size(); ++index) {
        auto* button = new QPushButton(alert.buttons[index], card);
        button->setFont(AppFonts::font(AppFonts::body, 15));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(34);
        // With auto-default on, Return would click whichever button has the focus instead of the
        // default one.
        button->setAutoDefault(false);
        button->setStyleSheet(index == defaultButton ? defaultStyle : otherStyle);
        connect(button, &QPushButton::clicked, this, [this, index] { emit answered(index); });
        buttonBox->addWidget(button);
        // Kept in the order of `alert.buttons`, so a position here is also the index that
        // `answered` reports.
        buttonList.append(button);
    }
    column->addLayout(buttonBox);

    setGeometry(phoneArea(window));
    // A widget not yet shown gets its `Resize` event only when it is shown; placing the card now
    // makes `cardGeometry` right before that.
    layOut();
}

QRect AlertView::cardGeometry() const
{
    return card->geometry();
}

void AlertView::layOut()
{
    // A view 320 wide gives min(260, 272) = 260, one of 300 gives 252, and one of 200 gives
    // max(160, 152) = 160, with 20 left on each side.
    const int width = qMin(cardMaxWidth, qMax(160, this->width() - 2 * cardMargin));
    // The labels wrap, so the height can only be asked for once the width is settled.
    const int height = card->layout()->totalHeightForWidth(width);
    card->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

bool AlertView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        layOut();
        break;
    // Once this is accepted, Qt sends the key as a plain `KeyPress`, which `keyPressEvent`
    // handles.
    case QEvent::ShortcutOverride:
        // No shortcut of the window acts while the alert waits; the keys are ours.
        event->accept();
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

void AlertView::keyPressEvent(QKeyEvent* event)
{
    int index = -1;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        index = defaultButton;
    else if (event->key() == Qt::Key_Escape)
        index = cancelButton;
    // Covers other keys and also Return or Escape on an alert without buttons.
    if (index < 0 || index >= buttonList.size()) {
        event->accept(); // nothing leaks to the window behind
        return;
    }
    event->accept();
    // Goes the same way as a tap: `clicked`, then `answered`.
    buttonList[index]->click();
}

void AlertView::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // a tap beside the card is not a tap on the screen behind
}

bool AlertView::focusNextPrevChild(bool next)
{
    // Tab moves between the alert's buttons only.
    if (buttonList.isEmpty())
        return true;
    // The cast pointer is only compared, so it does no harm that the focus may be on something
    // other than a button.
    int at = int(buttonList.indexOf(static_cast<QPushButton*>(focusWidget())));
    const int count = int(buttonList.size());
    // With three buttons, forward from 2 gives 3 % 3 = 0 and back from 0 gives (0 + 2) % 3 = 2.
    // Adding `count - 1` rather than subtracting 1 keeps the value from going negative. With no
    // button focused, the first is taken.
    at = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    buttonList[at]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // True even when there was nowhere to go; false would let the focus move on into the window
    // behind.
    return true;
}

void AlertView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box = paintPaperCard(painter, rect(), card->geometry(), edge);
    QColor dashes = edge;
    dashes.setAlpha(90);
    painter.setPen(QPen(dashes, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(5, 5, -5, -5), 10, 10);
}

void installQtAlertPresenter(Alerts& alerts, QWidget* window)
{
    // The window owns the stage as its child, so it needs no other owner and ends with the window.
    new AlertStage(alerts, window);
}
