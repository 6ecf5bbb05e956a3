#pragma once

#include <QPlainTextEdit>

// The trivia answer box: several lines of room, but never a line break. Return ends editing
// (and so hides the keyboard); a paste or typed text holding any line break is refused whole.
class AnswerTextView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit AnswerTextView(QWidget* parent = nullptr);

    // Any of the platform's newline characters.
    static bool containsNewline(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void endEditing();
};
