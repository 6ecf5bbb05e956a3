#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class ActivitySpinner;

// The "Please Wait..." box laid over a screen's view while work is in progress. The screen keeps
// the returned box (a QPointer is handy) so a later step can take it off again.
class WaitPrompt : public QWidget {
    Q_OBJECT

public:
    static inline const QString text =
        QStringLiteral(QT_TRANSLATE_NOOP("WaitPrompt", "Please Wait..."));
    static constexpr double opacity = 0.5;
    static constexpr int cornerRadius = 5;

    // A 150 x 150 box centred on `view`, spinner running.
    static WaitPrompt* showOver(QWidget* view);
    // Stops the spinner and takes the box off its view; it is deleted once control is back in the
    // event loop.
    void remove();

    QLabel* label() const { return lbl; }
    ActivitySpinner* spinner() const { return activity; }
    QColor backgroundColor() const { return QColor(0, 0, 0, int(opacity * 255 + 0.5)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WaitPrompt(QWidget* view);
    void centre();

    QLabel* lbl;
    ActivitySpinner* activity;
};
