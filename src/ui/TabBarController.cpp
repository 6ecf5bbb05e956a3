/*
 * Switches a stack of screens from a strip of tabs drawn below it. A tab's screen, its maker and
 * its caption with images sit at the same index in three lists, so whatever adds a tab must append
 * to all three. Taps, arrow keys and shortcuts all end in setSelectedIndex(), which makes the
 * screen if it does not exist yet, brings it to the front, repaints the strip and emits
 * selectedIndexChanged(). The strip keeps no copy of the tabs: each paint reads the items, the
 * look and the selection from the controller.
 */
#include "ui/TabBarController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>

#include "ui/AppLook.h"
#include "ui/KeyboardNavigation.h"

// The strip of tab items; it draws from its controller's items and look.
class TabBar : public QWidget {
public:
    // Runs while the controller is still being constructed: its lists, font and colours are
    // declared after the strip and do not exist yet, so only the pointer may be kept here.
    explicit TabBar(TabBarController* owner) : QWidget(owner), owner(owner)
    {
        // Reached by Tab, never taken by a tap; it rings its selected tab itself.
        setFocusPolicy(Qt::TabFocus);
        setProperty(KeyboardNavigation::drawsOwnFocus, true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (owner->background.isNull())
            painter.fillRect(rect(), QColor(0x2f, 0x3b, 0x2a));
        else
            painter.drawPixmap(rect(), owner->background);
        const int n = owner->count();
        for (int i = 0; i < n; ++i) {
            const QRect cell = cellRect(i);
            const bool on = i == owner->selected;
            if (on && !owner->indicator.isNull())
                painter.drawPixmap(cell, owner->indicator);
            const TabBarItem& item = owner->items[i];
            const QPixmap& image = on ? item.selectedImage : item.unselectedImage;
            if (!image.isNull()) {
                // Sizes are device independent, so a 60 x 60 pixel image with a pixel ratio of 2
                // takes 30 x 30.
                const QSize size =
                    image.deviceIndependentSize().toSize().boundedTo(QSize(cell.width(), 32));
                // The 1 makes up for QRect::center() rounding down: in a cell from 0 to 105 the
                // middle is 52, so a 30-wide image starts at 38 and leaves 38 free on its right.
                painter.drawPixmap(
                    QRect(QPoint(cell.center().x() - size.width() / 2 + 1, cell.top() + 3), size),
                    image);
            }
            painter.setFont(owner->font);
            painter.setPen(owner->titleColor(on));
            // In the 49-high bar the cell's bottom is 46, so the title takes rows 32 to 45. It is
            // drawn after the image and lies over it where the two meet.
            painter.drawText(QRect(cell.left(), cell.bottom() - 14, cell.width(), 14),
                             Qt::AlignHCenter | Qt::AlignBottom, item.title);
            if (on && hasFocus() && KeyboardNavigation::keysInUse(window())) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(QColor(AppLook::buttonEdge), 2));
                painter.drawRoundedRect(QRectF(cell).adjusted(3, 3, -3, -1), 8, 8);
            }
        }
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        // The focus ring is part of paintEvent(), so it appears and goes only with a repaint.
        update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

    // The arrows move along the tabs, as on a tab bar; Tab goes on into the screen.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            // At either end the bound gives the tab already selected, which setSelectedIndex()
            // ignores.
            owner->setSelectedIndex(qBound(0, owner->selected + step, owner->count() - 1));
            return;
        }
        QWidget::keyPressEvent(event);
    }

    // Taken, so the release comes here too where the tab bar is drawn inside a view (a layout
    // shown shrunk), which hands a release only to whoever took the press.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release decides, not the press: sliding to another cell before letting go picks that
        // one, and letting go outside the cells changes nothing.
        for (int i = 0; i < owner->count(); ++i)
            if (cellRect(i).contains(event->position().toPoint()))
                owner->setSelectedIndex(i);
    }

private:
    // Both edges are rounded by the same formula, so neighbours meet without gap or overlap: three
    // tabs over 320 start at 0, 106 and 213 and are 106, 107 and 107 wide.
    QRect cellRect(int index) const
    {
        const int n = qMax(1, owner->count());
        const int left = index * width() / n;
        const int right = (index + 1) * width() / n;
        return QRect(left, 0, right - left, height() - 2);
    }

    TabBarController* owner;
};

TabBarController::TabBarController(QWidget* parent)
    : QWidget(parent), content(new QStackedWidget(this)), bar(new TabBar(this))
{
    font.setPixelSize(12);
    // From anywhere in the tabs: Ctrl+1, 2, 3 pick a tab, Alt+Left and Alt+Right step along.
    auto keys = [this](const QKeySequence& keys, auto pick) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The index is worked out at each press, so the Alt steps start from the tab selected at
        // that moment.
        connect(shortcut, &QShortcut::activated, this, [this, pick] { switchByKey(pick()); });
    };
    // Set up before any tab exists; switchByKey() drops numbers beyond the last tab.
    for (int i = 0; i < 9; ++i)
        keys(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), [i] { return i; });
    keys(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { return qMax(0, selected - 1); });
    // On the last tab this gives count(), which switchByKey() refuses.
    keys(QKeySequence(Qt::ALT | Qt::Key_Right), [this] { return selected + 1; });
}

void TabBarController::switchByKey(int index)
{
    if (index < 0 || index >= count())
        return;
    // Read before the switch, because hiding the screen that holds the focus can move it
    // elsewhere.
    const bool onBar = bar->hasFocus();
    setSelectedIndex(index);
    // The keys go on into the screen now showing, not the one hidden.
    if (!onBar)
        KeyboardNavigation::focusScreen(this);
}

int TabBarController::addTab(QWidget* screen, const QString& caption)
{
    tabs.append(screen);
    makers.append(nullptr);
    items.append(TabBarItem{caption, {}, {}});
    content->addWidget(screen);
    // The screen must be in the stack by now, or setCurrentWidget() could not show it.
    if (selected < 0)
        setSelectedIndex(0);
    bar->update();
    return int(tabs.size()) - 1;
}

int TabBarController::addTab(std::function<QWidget*()> make, const QString& caption)
{
    tabs.append(nullptr);
    makers.append(std::move(make));
    items.append(TabBarItem{caption, {}, {}});
    // The first tab is selected at once, so its maker runs within this call; later ones wait until
    // needed.
    if (selected < 0)
        setSelectedIndex(0);
    bar->update();
    return int(tabs.size()) - 1;
}

QWidget* TabBarController::screenAt(int index) const
{
    if (index < 0 || index >= tabs.size())
        return nullptr;
    if (!tabs[index] && makers[index]) {
        // The maker leaves the list before it runs, so it runs once at most: a request for the
        // same tab from inside it gets null rather than a second screen, and a maker that returned
        // null is not tried again.
        const auto make = std::move(makers[index]);
        makers[index] = nullptr;
        tabs[index] = make();
        if (tabs[index])
            content->addWidget(tabs[index]);
    }
    return tabs[index];
}

// Asking for a lazy tab's screen makes it, without selecting the tab.
QWidget* TabBarController::viewControllerAt(int index) const
{
    return screenAt(index);
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= tabs.size() || index == selected)
        return;
    // Set before the screen is made, so a maker that asks for the selected index gets the new one.
    selected = index;
    if (QWidget* screen = screenAt(index))
        content->setCurrentWidget(screen);
    bar->update();
    emit selectedIndexChanged(index);
}

int TabBarController::indexOf(const QWidget* widget) const
{
    // Climbs from the widget itself through its parents. Lazy tabs not made yet are null in the
    // list and so match nothing.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const int index = int(tabs.indexOf(const_cast<QWidget*>(w)));
        if (index >= 0)
            return index;
    }
    return -1;
}

void TabBarController::setItemImages(int index, const QPixmap& selectedImage,
                                     const QPixmap& unselectedImage)
{
    if (index < 0 || index >= items.size())
        return;
    items[index].selectedImage = selectedImage;
    items[index].unselectedImage = unselectedImage;
    bar->update();
}

bool TabBarController::setItemImagesFor(const QWidget* screen, const QPixmap& selectedImage,
                                        const QPixmap& unselectedImage)
{
    const int index = indexOf(screen);
    if (index < 0)
        return false;
    setItemImages(index, selectedImage, unselectedImage);
    return true;
}

void TabBarController::setBackgroundImage(const QPixmap& image)
{
    background = image;
    bar->update();
}

void TabBarController::setSelectionIndicatorImage(const QPixmap& image)
{
    indicator = image;
    bar->update();
}

void TabBarController::setTitleFont(const QFont& titleFont)
{
    font = titleFont;
    bar->update();
}

void TabBarController::setTitleColors(const QColor& normal, const QColor& selectedColor)
{
    title = normal;
    selectedTitle = selectedColor;
    bar->update();
}

TabBarController* TabBarController::of(const QWidget* widget)
{
    // Starts at the parent, so a controller passed in finds the one around it, not itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* controller = qobject_cast<TabBarController*>(w))
            return controller;
    return nullptr;
}

void TabBarController::resizeEvent(QResizeEvent*)
{
    // No layout manager places these two. At a height of 568 the screens get 519 and the bar
    // starts at 519; below 49 the screens get nothing and the bar starts at 0.
    content->setGeometry(contentRect());
    bar->setGeometry(0, contentRect().height(), width(), barHeight);
}
