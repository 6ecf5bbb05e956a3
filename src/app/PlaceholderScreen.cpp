#include "app/PlaceholderScreen.h"

#include <QPainter>

#include "app/PaperPage.h"
#include "platform/ImageNamed.h"

PlaceholderScreen::PlaceholderScreen(const QString& title, QWidget* parent)
    : QWidget(parent), title(title)
{
}

void PlaceholderScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPaperPage(painter, this, title);
    const QPixmap logo = imageNamed(QStringLiteral("lw_logo.png"));
    if (!logo.isNull())
        painter.drawPixmap(QPoint((width() - logo.width()) / 2, height() / 2 - logo.height()),
                           logo);
}
