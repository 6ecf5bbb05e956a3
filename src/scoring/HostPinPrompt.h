#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QLineEdit;
class QPushButton;

// Asks the host for the PIN before the approval screen opens. Window-modal: the screen behind
// waits for the answer, the code that asked goes on. Return is Okay, Escape is Cancel; the PIN is
// typed masked and handed only to `entered` (never on Cancel, never once `over` is gone).
class HostPinPrompt : public QDialog {
    Q_OBJECT

public:
    using Entered = std::function<void(const QString& pin)>;

    static HostPinPrompt* ask(QWidget* over, Entered entered);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HostPinPrompt(QWidget* over, Entered entered);

    QLineEdit* txtPin;
    QPushButton* btnOkay;
    QPushButton* btnCancel;

    QPointer<QWidget> asker; // `entered` runs only while it is there
    Entered entered;
};
