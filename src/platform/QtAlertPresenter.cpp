/*
 * Shows each alert in a message box that deletes itself on closing, and reports the pressed button
 * back under the alert's id. The callbacks hold a reference to the alerts, which must therefore
 * outlive them.
 */
#include "platform/QtAlertPresenter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

void installQtAlertPresenter(Alerts& alerts, QWidget* parent)
{
    // Turns null when the parent is destroyed; later boxes then open without one.
    QPointer<QWidget> owner(parent);
    alerts.setPresenter([&alerts, owner](int id, const AlertRecord& alert) {
        auto* box = new QMessageBox(owner);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowTitle(alert.title);
        box->setText(alert.title.isEmpty() ? alert.message : alert.title);
        if (!alert.title.isEmpty())
            box->setInformativeText(alert.message);
        box->setTextFormat(Qt::PlainText);
        QList<QAbstractButton*> buttons;
        for (const QString& caption : alert.buttons)
            buttons.append(box->addButton(caption, QMessageBox::AcceptRole));
        QObject::connect(box, &QMessageBox::buttonClicked, box,
                         [&alerts, id, buttons](QAbstractButton* clicked) {
                             // The answer is the caption's position in the alert's list: the
                             // second button answers 1.
                             alerts.answer(id, int(buttons.indexOf(clicked)));
                         });
        box->setModal(false);
        box->show();
    });
}
