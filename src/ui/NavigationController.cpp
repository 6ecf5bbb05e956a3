/*
 * Keeps the screens in `stack` in push order, beside the pages of QStackedWidget; push and pop
 * change both together, so the last entry is the page shown.
 */
#include "ui/NavigationController.h"

NavigationController::NavigationController(QWidget* root, QWidget* parent) : QStackedWidget(parent)
{
    if (root)
        pushViewController(root);
}

void NavigationController::pushViewController(QWidget* screen)
{
    if (!screen || stack.contains(screen))
        return;
    stack.append(screen);
    addWidget(screen);
    setCurrentWidget(screen);
}

void NavigationController::popViewController()
{
    if (stack.size() < 2)
        return;
    QWidget* screen = stack.takeLast();
    // The screen below is made current before the old page goes, so QStackedWidget does not pick
    // one itself. removeWidget() does not delete.
    setCurrentWidget(stack.last());
    removeWidget(screen);
    screen->hide();
    screen->deleteLater();
}

QWidget* NavigationController::topViewController() const
{
    return stack.isEmpty() ? nullptr : stack.last();
}

NavigationController* NavigationController::of(const QWidget* screen)
{
    for (QWidget* parent = screen ? screen->parentWidget() : nullptr; parent;
         parent = parent->parentWidget())
        if (auto* navigation = qobject_cast<NavigationController*>(parent))
            return navigation;
    return nullptr;
}
