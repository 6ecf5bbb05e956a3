/*
 * Turns two inputs, whether a field is being edited and whether the keyboard shows, into paired
 * lift and drop calls. A change of either ends in follow(), which calls back only when the
 * combined state differs from the last one.
 */
#include "ui/OnScreenKeyboard.h"

#include <QGuiApplication>
#include <QInputMethod>

InputMethodKeyboard::InputMethodKeyboard(QObject* parent) : OnScreenKeyboard(parent)
{
    connect(QGuiApplication::inputMethod(), &QInputMethod::visibleChanged, this,
            &OnScreenKeyboard::shownChanged);
}

bool InputMethodKeyboard::isShown() const
{
    return QGuiApplication::inputMethod()->isVisible();
}

KeyboardLift::KeyboardLift(OnScreenKeyboard* keyboard, std::function<void()> lift,
                           std::function<void()> drop, QObject* parent)
    : QObject(parent), keyboard(keyboard), lift(std::move(lift)), drop(std::move(drop))
{
    if (keyboard)
        connect(keyboard, &OnScreenKeyboard::shownChanged, this, &KeyboardLift::follow);
}

void KeyboardLift::beginEditing()
{
    editing = true;
    follow();
}

void KeyboardLift::endEditing()
{
    editing = false;
    follow();
}

void KeyboardLift::follow()
{
    // The keyboard often shows a moment after the field takes focus, so both are followed.
    const bool wanted = editing && keyboard && keyboard->isShown();
    if (wanted == lifted)
        return;
    // Stored before the callback runs, so a shownChanged raised from inside it finds the new state
    // and does not repeat the call.
    lifted = wanted;
    if (lifted && lift)
        lift();
    else if (!lifted && drop)
        drop();
}
