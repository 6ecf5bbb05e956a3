#pragma once

#include <QObject>

// Work that outlives its screen (a photo stored after the player left) writes answers while
// another screen shows them; this tells the screens that list answers to read them again.
class AnswerEvents : public QObject {
    Q_OBJECT

public:
    static AnswerEvents& instance();

signals:
    void answerWritten();
};
