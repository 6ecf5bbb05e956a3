#pragma once

#include "ui/OnScreenKeyboard.h"

// An on-screen keyboard a test shows and hides; this machine has none of its own.
class TestKeyboard : public OnScreenKeyboard {
    Q_OBJECT

public:
    using OnScreenKeyboard::OnScreenKeyboard;
    bool isShown() const override { return shown; }
    void setShown(bool show)
    {
        if (show == shown)
            return;
        shown = show;
        emit shownChanged();
    }

private:
    bool shown = false;
};
