/*
 * Builds screens on demand from factories kept by identifier, handing the chosen factory the
 * shared platform, and holds the current layout's name and size.
 */
#include "ui/Storyboard.h"

#include <QWidget>

void Storyboard::registerScreen(const QString& identifier, Factory factory)
{
    factories.insert(identifier, std::move(factory));
}

QWidget* Storyboard::instantiateViewControllerWithIdentifier(const QString& identifier) const
{
    const auto found = factories.constFind(identifier);
    // An empty factory counts as unregistered, since calling it would throw.
    if (found == factories.constEnd() || !*found)
        return nullptr;
    QWidget* screen = (*found)(platform);
    if (screen)
        screen->setObjectName(identifier);
    return screen;
}

void Storyboard::setLayout(const QString& layout, QSize screenSize)
{
    name = layout;
    size = screenSize;
}
