#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

// Drives one screen as a player would: finds its controls by object name, taps them, types into
// them and reads what they show. The screen's members stay its own. A name the screen does not
// have ends the test at once, saying which.
class ScreenDriver {
public:
    explicit ScreenDriver(QWidget* screen) : screen(screen) {}

    QWidget* widget() const { return screen; }

    // The control of that name and type anywhere on the screen.
    template <typename Control = QWidget> Control* find(const QString& name) const
    {
        if (!screen)
            qFatal("No screen to find %s on", qPrintable(name));
        auto* found = screen->findChild<Control*>(name);
        if (!found)
            qFatal("%s has no %s named %s", screen->metaObject()->className(),
                   Control::staticMetaObject.className(), qPrintable(name));
        return found;
    }

    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    QLabel* label(const QString& name) const { return find<QLabel>(name); }

    // A tap in the middle of the control: nothing happens where it is disabled.
    void tap(const QString& name) const { QTest::mouseClick(find(name), Qt::LeftButton); }

    // Gives the field focus and types `text`: key by key where it is plain ASCII, otherwise as
    // one commit of the input method, as a phone keyboard sends accented letters.
    void type(const QString& name, const QString& text) const
    {
        QWidget* field = find(name);
        field->setFocus();
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
        if (ascii) {
            QTest::keyClicks(field, text);
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(field, &commit);
    }

    // The text a label, field, text box or button shows.
    QString text(const QString& name) const
    {
        QWidget* control = find(name);
        if (auto* label = qobject_cast<QLabel*>(control))
            return label->text();
        if (auto* line = qobject_cast<QLineEdit*>(control))
            return line->text();
        if (auto* box = qobject_cast<QPlainTextEdit*>(control))
            return box->toPlainText();
        if (auto* rich = qobject_cast<QTextEdit*>(control))
            return rich->toPlainText();
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            return button->text();
        qFatal("%s shows no text", qPrintable(name));
    }

    // The display text of each row of a list, top to bottom.
    QStringList rows(const QString& name) const
    {
        const QAbstractItemModel* model = find<QAbstractItemView>(name)->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }

    // Whether the control is shown as part of the screen (hidden ones and their children not).
    bool shows(const QString& name) const { return find(name)->isVisibleTo(screen); }
    // Whether the control is on screen now: the screen and its window shown too.
    bool isVisible(const QString& name) const { return find(name)->isVisible(); }

    // The direct or nested child of that type, or none: prompts and sheets the screen opened.
    template <typename Child> Child* child() const
    {
        return screen ? screen->findChild<Child*>() : nullptr;
    }

private:
    QPointer<QWidget> screen;
};
