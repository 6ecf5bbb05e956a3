/*
 * Lays out the description and paints a fixed sentence under it; the description text is read from
 * preferences once during construction and again whenever viewWillAppear() runs.
 */
#include "media/ChallengePlaceholder.h"

#include <QPainter>

#include "app/PreferenceKeys.h"
#include "platform/AppFonts.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/WebView.h"

ChallengePlaceholder::ChallengePlaceholder(Platform& platform, const QString& title,
                                           QWidget* parent)
    : DetailViewController(platform, title, parent)
{
    descriptionView->setGeometry(20, 84, 280, 200);
    // Filled in before it first shows, so the page curl that opens it pictures the real page.
    viewWillAppear();
}

void ChallengePlaceholder::viewWillAppear()
{
    // A preference that was never stored shows as empty text.
    showDescription(platform.preferences.string(Key::chlgDesc).value_or(QString()));
}

void ChallengePlaceholder::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the sentence lands on top of whatever it draws.
    DetailViewController::paintEvent(event);
    QPainter painter(this);
    painter.setFont(AppFonts::font(AppFonts::body, 14));
    painter.setPen(QColor(0x4a, 0x2f, 0x1b));
    // Starts 16 units below the description, which ends at 84 + 200 = 284.
    painter.drawText(QRect(30, 300, width() - 60, 60), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Answering this kind of challenge is on its way."));
}
