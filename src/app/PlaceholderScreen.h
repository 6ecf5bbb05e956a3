#pragma once

#include <QWidget>

// Stands in for a tab's root screen until the real screen registers itself under the identifier.
class PlaceholderScreen : public QWidget {
    Q_OBJECT

public:
    PlaceholderScreen(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title;
};
