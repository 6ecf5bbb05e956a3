/*
 * Lays a half-transparent rounded box with a caption and a spinner over a view. showOver() makes
 * the box a child of the view and starts the spinner, an event filter on the view centres it again
 * at each resize, and remove() detaches it and leaves its deletion to the event loop.
 */
#include "ui/WaitPrompt.h"
#include "platform/Translation.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/ActivitySpinner.h"

WaitPrompt::WaitPrompt(QWidget* view)
    : QWidget(view), lbl(new QLabel(translated("WaitPrompt", text), this)),
      activity(new ActivitySpinner(this, Qt::white))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A screen may be shown before its stack gives it its final size: the box stays centred.
    view->installEventFilter(this);
    centre();
    lbl->setGeometry(20, 40, 110, 20);
    lbl->setAlignment(Qt::AlignCenter);
    lbl->setAttribute(Qt::WA_TranslucentBackground);
    lbl->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Bold 15 px where the face allows; smaller where "Please Wait..." would be cut off.
    QFont font = lbl->font();
    font.setBold(true);
    // Measured against the label's width of 110, so its geometry must be set before this; if even
    // 8 px is too wide, 8 stays.
    for (int pixels = 15; pixels >= 8; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(lbl->text()) <= lbl->width())
            break;
    }
    lbl->setFont(font);
    activity->setGeometry(50, 75, 50, 50);
}

WaitPrompt* WaitPrompt::showOver(QWidget* view)
{
    if (!view)
        return nullptr;
    auto* prompt = new WaitPrompt(view);
    prompt->activity->startAnimating();
    prompt->raise();
    prompt->show();
    return prompt;
}

void WaitPrompt::centre()
{
    // In a 320 x 568 view the box starts at 85, 209.
    if (const QWidget* view = parentWidget())
        setGeometry(view->width() / 2 - 75, view->height() / 2 - 75, 150, 150);
}

bool WaitPrompt::eventFilter(QObject* watched, QEvent* event)
{
    // After remove() there is no parent, so resizes of the old view no longer match.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        centre();
    return QWidget::eventFilter(watched, event);
}

void WaitPrompt::remove()
{
    activity->stopAnimating();
    hide();
    setParent(nullptr);
    deleteLater();
}

void WaitPrompt::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(rect(), cornerRadius, cornerRadius);
    painter.fillPath(box, backgroundColor());
}
