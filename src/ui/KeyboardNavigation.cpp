#include "ui/KeyboardNavigation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include "ui/AppLook.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"

namespace {

constexpr int ringOutset = 4;

bool isReturn(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Presses the focused button or list row; false when focus is on neither.
bool pressFocused(QWidget* focused)
{
    if (auto* button = qobject_cast<QAbstractButton*>(focused)) {
        if (!button->isEnabled())
            return false;
        button->click();
        return true;
    }
    auto* view = qobject_cast<QAbstractItemView*>(focused);
    if (!view || !view->currentIndex().isValid())
        return false;
    // The screens open a row on a tap (clicked); a key on the current row is that tap.
    emit view->clicked(view->currentIndex());
    return true;
}

constexpr char keysInUseProperty[] = "keysInUse";

// +1 for Tab, -1 for Shift+Tab, 0 for any other key.
int tabStep(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    if (key->key() == Qt::Key_Backtab)
        return -1;
    if (key->key() == Qt::Key_Tab)
        return key->modifiers() & Qt::ShiftModifier ? -1 : 1;
    return 0;
}

// Whether a tap could reach the control: one under a prompt, a sheet or an alert cannot. A
// control inside a scrolled area counts where the area is, since the area scrolls to it.
bool reachable(QWidget* control)
{
    QWidget* shown = control;
    for (QWidget* at = control->parentWidget(); at; at = at->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(at->parentWidget());
            area && area->viewport() == at)
            shown = area;
    QWidget* root = shown->window();
    QWidget* top = root->childAt(shown->mapTo(root, shown->rect().center()));
    return !top || top == shown || shown->isAncestorOf(top);
}

// Drawn over the focused control, in the window, and never in the way of a tap.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* window) : QWidget(window), window(window)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, &FocusRing::focusChanged);
    }

    ~FocusRing() override { qApp->removeEventFilter(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        // Green with a cream rim, so it reads on paper, on the dark camera screens and around
        // the green buttons alike.
        const QRectF ring = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
        painter.setPen(QPen(QColor(AppLook::buttonEdge), 5));
        painter.drawRoundedRect(ring, 9, 9);
        painter.setPen(QPen(QColor(AppLook::button), 3));
        painter.drawRoundedRect(ring, 9, 9);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (inWindow(watched))
                return keyPressed(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::WindowActivate:
            // A window that comes up with nothing focused gives the keys to its screen.
            if (watched == window && !window->focusWidget())
                KeyboardNavigation::focusScreen(window);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            if (keyboardUse && inWindow(watched)) {
                setKeyboardUse(false);
                place();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Paint:
            // Anything that may move the control under the ring: the control, a screen lifting
            // or flipping around it, a list scrolling its row.
            if (followed.contains(watched))
                place();
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool inWindow(QObject* watched) const
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window() == window;
    }

    bool keyPressed(QKeyEvent* key)
    {
        if (key->key() != Qt::Key_Shift && key->key() != Qt::Key_Control &&
            key->key() != Qt::Key_Alt && !keyboardUse) {
            setKeyboardUse(true);
            QTimer::singleShot(0, this, &FocusRing::place); // after the key has moved focus
        }
        if (const int step = tabStep(key)) {
            // Qt moves the focus; where it lands on a control no tap could reach, it goes on.
            tabbing = step;
            QTimer::singleShot(0, this, [this] { tabbing = 0; });
            return false;
        }
        QWidget* focused = QApplication::focusWidget();
        const bool space = key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
                           qobject_cast<QAbstractItemView*>(focused);
        if (!isReturn(key) && !space)
            return false;
        // A dialog's own default buttons answer Return themselves.
        if (auto* push = qobject_cast<QPushButton*>(focused);
            push && (push->autoDefault() || push->isDefault()))
            return false;
        return focused && focused->window() == window && pressFocused(focused);
    }

    void focusChanged(QWidget* old, QWidget* now)
    {
        if (tabbing && now && now->window() == window && !reachable(now) && passOver(now))
            return;
        follow(now);
        if (now || !old || old->window() != window)
            return;
        // A field that lets go, or a screen that closes, leaves no focus: the keys would then
        // reach nothing. Focus goes to the screen showing where the old focus was.
        QPointer<QWidget> near(old->parentWidget());
        QTimer::singleShot(0, this, [this, near] {
            if (QApplication::focusWidget() || !window->isVisible())
                return;
            QWidget* at = near;
            while (at && at != window && !at->isVisible())
                at = at->parentWidget();
            KeyboardNavigation::focusScreen(at ? at : window.data());
        });
    }

    // Gives the focus to the next control along the chain that a tap could reach; false when
    // there is none but `from`.
    bool passOver(QWidget* from)
    {
        QWidget* at = from;
        do {
            at = tabbing > 0 ? at->nextInFocusChain() : at->previousInFocusChain();
            if (at != from && at->window() == window && at->isVisibleTo(window) &&
                at->isEnabled() && (at->focusPolicy() & Qt::TabFocus) && !at->focusProxy() &&
                reachable(at)) {
                at->setFocus(tabbing > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        } while (at != from);
        return false;
    }

    void setKeyboardUse(bool on)
    {
        keyboardUse = on;
        window->setProperty(keysInUseProperty, on);
        // A widget that draws its own focus draws it again, or no more.
        if (QWidget* focused = QApplication::focusWidget())
            focused->update();
    }

    void follow(QWidget* now)
    {
        followed.clear();
        target = now && now->window() == window ? now : nullptr;
        for (QWidget* at = target; at && at != window; at = at->parentWidget())
            followed.append(at);
        if (auto* view = qobject_cast<QAbstractItemView*>(target.data()))
            followed.append(view->viewport());
        place();
    }

    bool ringed(const QWidget* widget) const
    {
        return keyboardUse && widget && widget->isVisible() &&
               (widget->focusPolicy() & Qt::TabFocus) &&
               !widget->property(KeyboardNavigation::drawsOwnFocus).toBool();
    }

    void place()
    {
        if (!ringed(target)) {
            hide();
            return;
        }
        QRect area(target->mapTo(window, QPoint()), target->size());
        if (auto* view = qobject_cast<QAbstractItemView*>(target.data());
            view && view->currentIndex().isValid()) {
            const QRect row =
                view->visualRect(view->currentIndex()).intersected(view->viewport()->rect());
            // A row runs edge to edge: its ring goes inside it.
            if (!row.isEmpty())
                area = QRect(view->viewport()->mapTo(window, row.topLeft()), row.size())
                           .adjusted(ringOutset, ringOutset, -ringOutset, -ringOutset);
        }
        const QRect ring = area.adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset);
        if (geometry() != ring)
            setGeometry(ring);
        // Over the screens and over a sheet or alert that holds the focus.
        if (window->children().constLast() != this)
            raise();
        if (isHidden())
            show();
    }

    QPointer<QWidget> window;
    QPointer<QWidget> target;
    QList<QObject*> followed;
    bool keyboardUse = false;
    int tabbing = 0; // the step of a Tab being handled
};

} // namespace

namespace KeyboardNavigation {

void install(QWidget* window)
{
    new FocusRing(window);
}

void setDefaultButton(QWidget* screen, const QList<QAbstractButton*>& buttons)
{
    QList<QPointer<QAbstractButton>> pressed;
    for (QAbstractButton* button : buttons)
        pressed.append(button);
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), screen);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, screen, [screen, pressed] {
            QWidget* focused = QApplication::focusWidget();
            if (focused && focused != screen && screen->isAncestorOf(focused) &&
                pressFocused(focused))
                return;
            for (const QPointer<QAbstractButton>& button : pressed)
                if (button && button->isVisible() && button->isEnabled()) {
                    button->click();
                    return;
                }
        });
    }
}

void onEscape(QWidget* screen, std::function<void()> back)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), screen);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, screen, std::move(back));
}

bool keysInUse(const QWidget* window)
{
    return window && window->property(keysInUseProperty).toBool();
}

void focusScreen(QWidget* container)
{
    QWidget* screen = container;
    if (!qobject_cast<TabBarController*>(screen) && !qobject_cast<NavigationController*>(screen))
        if (auto* shell = screen->findChild<TabBarController*>(); shell && shell->isVisible())
            screen = shell; // the window: its tabs
    if (auto* tabs = qobject_cast<TabBarController*>(screen))
        screen = tabs->viewControllerAt(tabs->selectedIndex());
    if (auto* stack = qobject_cast<NavigationController*>(screen))
        screen = stack->topViewController();
    if (screen && screen->isVisible())
        screen->setFocus(Qt::OtherFocusReason);
}

} // namespace KeyboardNavigation
