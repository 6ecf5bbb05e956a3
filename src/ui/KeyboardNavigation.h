#pragma once

#include <QList>

#include <functional>

class QAbstractButton;
class QWidget;

// Playing without a pointer: Tab walks the controls, Return presses, Escape goes back, and a
// ring in the app's green shows where the keys act.
namespace KeyboardNavigation {

// For the whole of `window`: the focus ring (shown once a key was pressed, gone with the next
// tap), Return and Enter on a focused button or list row press it, and focus that a field lets
// go of (or that a closed screen took with it) lands on the screen now showing, so the keys keep
// working.
void install(QWidget* window);

// Return and Enter press the first shown of `buttons` while focus is anywhere in `screen`; on
// another focused button or list row of the screen they press that instead. A field that takes
// Return keeps it.
void setDefaultButton(QWidget* screen, const QList<QAbstractButton*>& buttons);

// Escape runs `back` while focus is anywhere in `screen`.
void onEscape(QWidget* screen, std::function<void()> back);

// Gives focus to the screen `container` shows: the selected tab's top screen, a stack's top.
void focusScreen(QWidget* container);

// Set to true on a widget that paints its own focus (a custom-drawn bar); the ring leaves it.
// Such a widget draws it only while keysInUse(its window): from a key press to the next tap.
inline constexpr char drawsOwnFocus[] = "drawsOwnFocus";
bool keysInUse(const QWidget* window);

} // namespace KeyboardNavigation
