/*
 * Builds a small modal dialog with a masked PIN field and hands the typed text to a callback.
 * ask() creates and opens it and returns at once; the answer arrives later through the accepted
 * signal. Okay and Return lead there, while Cancel only closes the dialog.
 */
#include "scoring/HostPinPrompt.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/AppFonts.h"
#include "ui/ImageNamed.h"

// The parent is the window of `over`, so the whole window is blocked, while `asker` watches `over`
// itself. With a null `over` there is no parent, and the callback is not run.
HostPinPrompt::HostPinPrompt(QWidget* over, Entered entered)
    : QDialog(over ? over->window() : nullptr), txtPin(new QLineEdit(this)),
      btnOkay(new QPushButton(QCoreApplication::translate("Alerts", "Okay"), this)),
      btnCancel(new QPushButton(QCoreApplication::translate("Alerts", "Cancel"), this)),
      asker(over), entered(std::move(entered))
{
    txtPin->setObjectName(QStringLiteral("txtPin"));
    btnOkay->setObjectName(QStringLiteral("btnOkay"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setWindowTitle(tr("Host PIN"));
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself once closed, so whoever keeps the pointer from ask() needs one
    // that notices the deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(260);

    auto* title = new QLabel(tr("Host PIN"), this);
    title->setFont(AppFonts::font(AppFonts::header, 22));
    title->setAlignment(Qt::AlignCenter);
    auto* message = new QLabel(tr("Only the host approves answers. Enter the host PIN."), this);
    message->setFont(AppFonts::font(AppFonts::body, 13));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);

    txtPin->setEchoMode(QLineEdit::Password);
    txtPin->setAccessibleName(tr("Host PIN"));
    txtPin->setAlignment(Qt::AlignCenter);
    txtPin->setFont(AppFonts::font(AppFonts::body, 16));
    // These hints shape the on-screen keyboard; they are no validator for text typed on a hardware
    // keyboard.
    txtPin->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);

    for (QPushButton* button : {btnCancel, btnOkay}) {
        button->setFont(AppFonts::font(AppFonts::body, 14));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(32);
    }
    btnOkay->setDefault(true);
    btnOkay->setAutoDefault(true);
    // An auto-default button becomes the default when it takes the focus. Turning this off for
    // Cancel keeps Return meaning Okay.
    btnCancel->setAutoDefault(false);
    setStyleSheet(QStringLiteral(
        "QLabel { color: #4a2f1b; background: transparent; }"
        "QLineEdit { background: white; color: #4a2f1b; border: 1px solid #8a6a4a;"
        " border-radius: 4px; padding: 4px; }"
        "QPushButton { color: white; background: #2f5d3a; border: 2px solid #f2e6c9;"
        " border-radius: 8px; padding: 4px 14px; } QPushButton:pressed { background: #3f7a4d; }"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOkay);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    column->addWidget(title);
    column->addWidget(message);
    column->addWidget(txtPin);
    column->addLayout(buttons);

    connect(btnOkay, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::accepted, this, [this] {
        const QString pin = txtPin->text();
        // The field is emptied before the callback runs, so the dialog no longer shows the PIN
        // while the caller works with its copy.
        txtPin->clear();
        if (asker && this->entered)
            this->entered(pin);
    });
}

HostPinPrompt* HostPinPrompt::ask(QWidget* over, Entered entered)
{
    auto* prompt = new HostPinPrompt(over, std::move(entered));
    prompt->open();
    prompt->txtPin->setFocus();
    return prompt;
}

void HostPinPrompt::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap paper = imageNamed(QStringLiteral("paper_bg.png"));
    // Without the paper image a plain cream fill keeps the brown text readable; the labels are
    // transparent and show whatever is painted here.
    if (paper.isNull())
        painter.fillRect(rect(), QColor(0xf6, 0xef, 0xdc));
    else
        painter.drawPixmap(rect(), paper);
}
