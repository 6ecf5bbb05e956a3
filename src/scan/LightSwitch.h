#pragma once

#include <QCheckBox>

// An on/off switch drawn like a phone's: a rounded track with a sliding knob. It is a checkable
// button underneath, so toggled() and isChecked() work as for any check box.
class LightSwitch : public QCheckBox {
    Q_OBJECT

public:
    explicit LightSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {51, 31}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};
