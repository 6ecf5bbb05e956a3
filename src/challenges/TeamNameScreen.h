#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

class KeyboardLift;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QSequentialAnimationGroup;
struct Platform;

// The team name prompt the home screen slides up after a hunt's start code: a name field, an
// error label and an okay button. A valid name (6 UTF-16 code units or more, kept exactly as
// typed) is stored, starts the hunt's countdown and sends the prompt away; there is no cancel.
class TeamNameScreen : public QWidget {
    Q_OBJECT

public:
    using StartCodeScanned = std::function<void(qint64 hours, qint64 minutes)>;

    static constexpr int promptWidth = 200;
    static constexpr int promptHeight = 200;

    TeamNameScreen(Platform& platform, StartCodeScanned startCodeScanned,
                   QWidget* parent = nullptr);

    // Editing moves the prompt up 80 points to clear the on-screen keyboard, and back when it
    // ends; with no on-screen keyboard the prompt stays where it is.
    void editingStarted();
    void editingEnded();
    void animateTextField(bool up);
    // A change whose text holds a line break is refused and puts the keyboard away (the field
    // loses focus); every other change is accepted, with no length limit and no filter.
    bool acceptsTyping(const QString& replacement);
    // Validates, stores the name, starts the countdown and removes the prompt 0.3 s later.
    void okayTapped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showError(const QString& message);
    void shake();
    void settle();
    QSize screenSize() const;

    QLineEdit* txtTeamName = nullptr;
    QLabel* lblErrors = nullptr;
    QPushButton* btnOkay = nullptr;
    Platform& platform;
    StartCodeScanned startCodeScanned;
    QPropertyAnimation* anim = nullptr; // the move while editing
    KeyboardLift* keyboardLift = nullptr;
    QSequentialAnimationGroup* shakeAnimation = nullptr;
    QPoint shakeOrigin;
    QPropertyAnimation* slideOut = nullptr;
    bool confirmed = false;
};
