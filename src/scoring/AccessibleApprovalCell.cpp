/*
 * Gives screen readers a check box in place of an approval row's plain widget. State and action
 * are read from the live cell, so nothing is cached here.
 */
#include "scoring/AccessibleApprovalCell.h"

#include <QAccessibleWidget>

#include "scoring/ApprovalCell.h"

namespace {

class AccessibleApprovalCell : public QAccessibleWidget {
public:
    explicit AccessibleApprovalCell(ApprovalCell* cell)
        : QAccessibleWidget(cell, QAccessible::CheckBox)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = cell()->isChecked();
        return s;
    }

    QStringList actionNames() const override
    {
        // A row without a tap handler offers no action, and doAction() makes the same check before
        // calling it.
        return cell()->tapped ? QStringList{toggleAction()} : QStringList();
    }

    void doAction(const QString& name) override
    {
        if (name == toggleAction() && cell()->tapped)
            cell()->tapped();
    }

private:
    ApprovalCell* cell() const { return static_cast<ApprovalCell*>(object()); }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // The cast relies on this name check; null leaves other classes to Qt's remaining factories.
    if (className == QLatin1String("ApprovalCell"))
        return new AccessibleApprovalCell(static_cast<ApprovalCell*>(object));
    return nullptr;
}

} // namespace

void installAccessibleApprovalCell()
{
    QAccessible::installFactory(factory);
}
