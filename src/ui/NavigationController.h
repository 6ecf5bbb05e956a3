#pragma once

#include <QList>
#include <QStackedWidget>

// A stack of screens, the top one shown. Pushes and pops are without animation; the page-flip
// helper animates around them.
class NavigationController : public QStackedWidget {
    Q_OBJECT

public:
    explicit NavigationController(QWidget* root, QWidget* parent = nullptr);

    void pushViewController(QWidget* screen);
    // Takes the top screen off (never the root) and deletes it once control is back in the loop.
    void popViewController();

    QWidget* topViewController() const;
    QList<QWidget*> viewControllers() const { return stack; }
    QWidget* viewControllerAt(int index) const { return stack.value(index); }

    // True while a page flip runs over this stack; a second flip waits for none and is refused.
    bool isTransitioning() const { return transitioning; }
    void setTransitioning(bool on) { transitioning = on; }

    // The navigation controller holding `screen`, or none.
    static NavigationController* of(const QWidget* screen);

private:
    QList<QWidget*> stack;
    bool transitioning = false;
};
