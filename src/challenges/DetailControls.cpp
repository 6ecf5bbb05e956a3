#include "challenges/DetailControls.h"

#include <QLabel>
#include <QPushButton>

#include "platform/AppFonts.h"
#include "platform/ImageNamed.h"
#include "platform/WebView.h"

namespace DetailControls {

QPushButton* backButton(QWidget* screen)
{
    auto* back = new QPushButton(screen);
    back->setObjectName(QStringLiteral("btnBack"));
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setGeometry(10, 28, 31, 31);
    back->setIcon(QIcon(imageNamed(QStringLiteral("back.png"))));
    back->setIconSize(QSize(31, 31));
    back->setToolTip(QStringLiteral("Back"));
    back->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return back;
}

QLabel* headerLabel(QWidget* screen, const QString& title)
{
    auto* label = new QLabel(title, screen);
    label->setObjectName(QStringLiteral("lblHeader"));
    label->setGeometry(50, 24, 220, 40);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(AppFonts::font(AppFonts::header, 24));
    label->setStyleSheet(QStringLiteral("color: #4a2f1b;"));
    return label;
}

WebView* descriptionView(QWidget* screen, const QRect& frame)
{
    auto* view = new WebView(screen);
    view->setObjectName(QStringLiteral("chlgView"));
    view->setGeometry(frame);
    view->setTransparentBackground(true);
    view->setOpaque(false);
    view->setClipsToBounds(true);
    return view;
}

QPushButton* actionButton(QWidget* screen, const QString& caption, const QRect& frame)
{
    auto* button = new QPushButton(caption, screen);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(frame);
    button->setFont(AppFonts::font(AppFonts::header, 20));
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: #2f5d3a; border: 2px solid #f2e6c9;"
                       " border-radius: 10px; } QPushButton:pressed { background: #3f7a4d; }"));
    return button;
}

} // namespace DetailControls
