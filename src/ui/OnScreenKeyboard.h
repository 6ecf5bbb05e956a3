#pragma once

#include <QObject>

#include <functional>

// Whether an on-screen keyboard covers part of the window. A desktop with a physical keyboard
// never shows one; Platform::keyboard is then the input method's, which stays hidden.
class OnScreenKeyboard : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual bool isShown() const = 0;

signals:
    void shownChanged();
};

// The keyboard Qt's input method reports (QInputMethod::isVisible).
class InputMethodKeyboard : public OnScreenKeyboard {
    Q_OBJECT

public:
    explicit InputMethodKeyboard(QObject* parent = nullptr);
    bool isShown() const override;
};

// Keeps a field clear of the on-screen keyboard: `lift` runs when the field is being edited while
// the keyboard shows (whichever comes second), `drop` undoes it when either ends. Without an
// on-screen keyboard neither runs, so nothing moves away from the pointer that clicked the field.
class KeyboardLift : public QObject {
    Q_OBJECT

public:
    // `keyboard` may be null: no on-screen keyboard, nothing ever lifts.
    KeyboardLift(OnScreenKeyboard* keyboard, std::function<void()> lift, std::function<void()> drop,
                 QObject* parent);

    void beginEditing();
    void endEditing();
    bool isLifted() const { return lifted; }

private:
    void follow();

    OnScreenKeyboard* keyboard;
    std::function<void()> lift;
    std::function<void()> drop;
    bool editing = false;
    bool lifted = false;
};
