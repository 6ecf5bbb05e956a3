/*
 * Describes self-painted widgets to screen readers and similar tools through Qt's accessibility
 * framework. Once installed, the factory is asked for an interface when a widget's is first
 * wanted; it looks at the decorative mark, then the class name, and returns null for what it does
 * not handle, so that Qt looks further. The tab bar's interface makes a child for each painted tab
 * on demand, and each child reads its state live from the TabBarController. Pressing a tab goes
 * the other way, into the controller, whose selection signal is reported back to the tools as a
 * state change.
 */
#include "ui/AccessibleWidgets.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>

#include "ui/QtAlertPresenter.h"
#include "ui/TabBarController.h"

namespace {

// One tab of the bar. The tabs are painted, so each is an interface of its own under the bar's,
// registered with Qt, which gives it an id the bar hands out for it.
class AccessibleTab : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleTab(TabBarController* tabs, int index) : tabs(tabs), index(index) {}

    // A tool may still hold a tab after the controller is gone or the tab count has shrunk, so the
    // other methods test this before touching the controller.
    bool isValid() const override { return tabs && index < tabs->count(); }
    // No QObject stands behind a painted tab, so Qt cannot find its interface through one; that is
    // why the bar registers it and keeps its id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return tabs ? QAccessible::queryAccessibleInterface(tabs->tabBar()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && isValid())
            return tabs->item(index).title;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // As the bar lays its cells out: the width shared evenly.
        const QWidget* bar = tabs->tabBar();
        const int n = qMax(1, tabs->count());
        // Multiplying before dividing leaves no gap and no lost pixel: a width of 100 with 3 tabs
        // gives edges 0, 33, 66 and 100, so cells of 33, 33 and 34.
        const int left = index * bar->width() / n;
        const int right = (index + 1) * bar->width() / n;
        return QRect(bar->mapToGlobal(QPoint(left, 0)), QSize(right - left, bar->height()));
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = true;
        s.selected = isValid() && tabs->selectedIndex() == index;
        // isValid() comes first so that a controller already gone is not dereferenced.
        s.invisible = !isValid() || !tabs->tabBar()->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the result travels as void*: the action base lies at another
        // address within the object than the first base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid())
            tabs->setSelectedIndex(index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Turns null by itself when the controller is destroyed, which isValid() and parent() rely on.
    QPointer<TabBarController> tabs;
    int index;
};

// The bar's interface, which stands in for the painted tabs' missing widgets. A tab's place in
// `ids` is its index in the controller, and the same interface is handed out for it each time.
class AccessibleTabBar : public QAccessibleWidget {
public:
    AccessibleTabBar(QWidget* bar, TabBarController* tabs)
        : QAccessibleWidget(bar, QAccessible::PageTabList), tabs(tabs)
    {
    }
    ~AccessibleTabBar() override
    {
        // The tabs have no QObject whose end would remove them, so they would stay registered
        // after the bar if not deleted by id here.
        for (QAccessible::Id id : std::as_const(ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return tabs ? tabs->count() : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Fills the list up to the index asked for, which keeps position and tab index equal: a
        // first child(2) registers tabs 0, 1 and 2. The list does not shrink; the range check
        // above holds back tabs beyond the current count.
        while (ids.size() <= index)
            ids.append(
                QAccessible::registerAccessibleInterface(new AccessibleTab(tabs, int(ids.size()))));
        return QAccessible::accessibleInterface(ids[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only tabs already handed out can match, so this looks through `ids` and creates none.
        for (int i = 0; i < ids.size(); ++i)
            if (QAccessible::accessibleInterface(ids[i]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point is in screen coordinates, as is the rectangle a tab returns.
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* tab = child(i); tab->rect().contains(x, y))
                return tab;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QAccessibleWidget::text(t).isEmpty() ? QObject::tr("Tabs")
                                                        : QAccessibleWidget::text(t);
        return QAccessibleWidget::text(t);
    }

private:
    QPointer<TabBarController> tabs;
    mutable QList<QAccessible::Id> ids;
};

// An alert reads as one: its title the name, its message the description.
class AccessibleAlert : public QAccessibleWidget {
public:
    explicit AccessibleAlert(AlertView* alert) : QAccessibleWidget(alert, QAccessible::AlertMessage)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* alert = static_cast<const AlertView*>(object());
        // Without a title the message becomes the name, and the description below stays empty so
        // that the message is not given twice.
        if (t == QAccessible::Name)
            return alert->titleLabel()->text().isEmpty() ? alert->messageLabel()->text()
                                                         : alert->titleLabel()->text();
        if (t == QAccessible::Description)
            return alert->titleLabel()->text().isEmpty() ? QString()
                                                         : alert->messageLabel()->text();
        return QAccessibleWidget::text(t);
    }
};

// A widget that paints itself, in the role it plays.
class AccessiblePainted : public QAccessibleWidget {
public:
    AccessiblePainted(QWidget* widget, QAccessible::Role role, const QString& name)
        : QAccessibleWidget(widget, role), fallbackName(name)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        // A name set on the widget wins; the fallback replaces only an empty name, not other kinds
        // of text.
        return t == QAccessible::Name && own.isEmpty() ? fallbackName : own;
    }

private:
    QString fallbackName;
};

const char* const decorationProperty = "accessibleDecoration";

void selectionChanged(TabBarController* tabs, int index)
{
    // Spares the work when no assistive tool is in use.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
    if (!bar)
        return;
    if (QAccessibleInterface* tab = bar->child(index)) {
        QAccessible::State changed;
        // In this event a set bit means that the state changed, not its new value; the tool reads
        // that from the tab's state().
        changed.selected = true;
        QAccessibleStateChangeEvent event(tab, changed);
        QAccessible::updateAccessibility(&event);
    }
}

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // Tested before the class names, so the mark overrides the role a widget would otherwise get.
    if (widget->property(decorationProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Client);
    if (className == QLatin1String("AlertView"))
        return new AccessibleAlert(static_cast<AlertView*>(widget));
    if (className == QLatin1String("TimePopUp"))
        return new AccessiblePainted(widget, QAccessible::AlertMessage, QString());
    if (className == QLatin1String("DrawingCanvas"))
        return new AccessiblePainted(widget, QAccessible::Canvas, QObject::tr("Drawing canvas"));
    if (className == QLatin1String("ActivitySpinner"))
        return new AccessiblePainted(widget, QAccessible::Animation, QObject::tr("Busy"));
    // The bar is a plain widget of its controller's; it is asked for as a QWidget.
    if (className == QLatin1String("QWidget")) {
        // Qt also asks with the names of base classes, so any otherwise unmatched widget can
        // arrive here as "QWidget"; the parent's type and the comparison with tabBar() single out
        // the real bar.
        auto* tabs = qobject_cast<TabBarController*>(widget->parentWidget());
        if (tabs && tabs->tabBar() == widget) {
            // The controller is both sender and context, so the connection ends with it.
            QObject::connect(tabs, &TabBarController::selectedIndexChanged, tabs,
                             [tabs](int index) { selectionChanged(tabs, index); });
            return new AccessibleTabBar(widget, tabs);
        }
    }
    return nullptr;
}

} // namespace

namespace AccessibleWidgets {

void install()
{
    // Qt keeps a factory once however often it is installed.
    QAccessible::installFactory(factory);
}

void markDecorative(QWidget* widget)
{
    // The factory reads this only when it creates the interface, and Qt then keeps that interface,
    // so the mark must be set before the widget is first asked about.
    widget->setProperty(decorationProperty, true);
}

void announceAlert(QWidget* alert)
{
    // The event carries only the widget; the words come from its interface, which for an AlertView
    // is AccessibleAlert.
    QAccessibleEvent event(alert, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace AccessibleWidgets
