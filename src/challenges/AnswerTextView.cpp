/*
 * Keeps line breaks out of the answer box by testing text on three ways in: key presses,
 * input-method commits, and pastes or drops. On a hit the handler ends editing and inserts
 * nothing; otherwise QPlainTextEdit handles the event as usual. Text set from code with
 * setPlainText does not pass these tests.
 */
#include "challenges/AnswerTextView.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

AnswerTextView::AnswerTextView(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

bool AnswerTextView::containsNewline(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The range covers line feed, vertical tab, form feed and carriage return; the rest are
        // next line, line separator and paragraph separator.
        if ((u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

void AnswerTextView::endEditing()
{
    clearFocus();
}

void AnswerTextView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        containsNewline(event->text())) {
        endEditing();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AnswerTextView::inputMethodEvent(QInputMethodEvent* event)
{
    // Text still being composed is not tested, only what is committed.
    if (containsNewline(event->commitString())) {
        endEditing();
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void AnswerTextView::insertFromMimeData(const QMimeData* source)
{
    if (source && containsNewline(source->text())) {
        endEditing();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
