#include "media/ChallengePlaceholder.h"

#include <QPainter>
#include <QPushButton>

#include "app/PaperPage.h"
#include "app/PreferenceKeys.h"
#include "challenges/DetailControls.h"
#include "platform/AppFonts.h"
#include "platform/DescriptionPage.h"
#include "platform/PageFlip.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/WebView.h"

ChallengePlaceholder::ChallengePlaceholder(Platform& platform, const QString& title,
                                           QWidget* parent)
    : QWidget(parent), platform(platform), flipBackPlayer(platform.sounds, PageSound::pageflipback)
{
    QPushButton* back = DetailControls::backButton(this);
    DetailControls::headerLabel(this, title);
    chlgView = DetailControls::descriptionView(this, QRect(20, 84, 280, 200));
    connect(back, &QPushButton::clicked, this, &ChallengePlaceholder::backButtonTapped);
}

void ChallengePlaceholder::backButtonTapped()
{
    PageFlip::back(platform, this, [this] { flipBackPlayer.play(); });
}

void ChallengePlaceholder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    chlgView->loadHTMLString(DescriptionPage::forChallenge(
        platform.preferences.string(Key::chlgDesc).value_or(QString())));
    flipBackPlayer.load();
}

void ChallengePlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPaperPage(painter, this, QString());
    painter.setFont(AppFonts::font(AppFonts::body, 14));
    painter.setPen(QColor(0x4a, 0x2f, 0x1b));
    painter.drawText(QRect(30, 300, width() - 60, 60), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Answering this kind of challenge is on its way."));
}
