/*
 * Shares a text and a picture through a network's web page: an address template from the settings
 * is filled with the text, and the picture goes into the album for the player to attach. compose()
 * puts a sheet over the window and returns; the rest runs from the sheet's Send button, which
 * builds the address, saves the picture where there is an album, and opens the page only once the
 * save reports no error. The sheet keeps the taps and keys that reach it from the screen behind,
 * and lives until it is cancelled or the page has been opened.
 */
#include "ui/DesktopShare.h"

#include "ui/PaperCard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Album.h"
#include "platform/PhoneArea.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "ui/AppFonts.h"

namespace {

const QColor edge(0x4a, 0x2f, 0x1b);

QString networkName(Share::Service service)
{
    return service == Share::Service::Twitter ? QStringLiteral("Twitter")
                                              : QStringLiteral("Facebook");
}

// Every character but the unreserved ones is encoded, so the text cannot end the value.
QString queryValue(const QString& value)
{
    // Encoded byte by byte from UTF-8: "a&b é" becomes "a%26b%20%C3%A9".
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

} // namespace

DesktopShare::DesktopShare(const Settings& settings, Http* http, Album* album, OpenUrl openUrl)
    : settings(settings), http(http), album(album), openUrl(std::move(openUrl))
{
}

QString DesktopShare::shareAddress(Service service) const
{
    return service == Service::Twitter ? settings.twitterShare : settings.facebookShare;
}

QUrl DesktopShare::webShareUrl(Service service, const QString& text) const
{
    QString address = shareAddress(service);
    if (address.isEmpty())
        return {};
    // Encoding turns braces into %7B and %7D, so a player who types {url} does not have it filled
    // in by the next replacement.
    address.replace(QLatin1String("{text}"), queryValue(text));
    address.replace(QLatin1String("{url}"), queryValue(settings.productSite.toString()));
    // The values are encoded already, so the address is parsed as encoded text; strict mode gives
    // an invalid URL for a malformed template instead of mending it.
    return QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode);
}

// Without an address or a network client the answer comes before this method returns, so a caller
// has to be ready for `done` at once.
void DesktopShare::checkAvailable(Service service, QObject* context, Availability done)
{
    if (shareAddress(service).isEmpty() || !http) {
        done(false);
        return;
    }
    probeReachability(*http, settings.reachabilityHost, context, std::move(done));
}

// Presented means that the sheet is up, not that anything was posted. The sheet belongs to the
// window and its Send handler uses this object, which therefore has to outlive it.
Share::Result DesktopShare::compose(Service service, const QString& text, const QImage& image,
                                    QWidget* over)
{
    if (shareAddress(service).isEmpty())
        return Result::Unavailable;
    if (!over || !over->window())
        return Result::Failed;
    auto* sheet = new ComposeSheet(over->window(), networkName(service), text, image);
    QObject::connect(sheet->btnCancel, &QPushButton::clicked, sheet, &QObject::deleteLater);
    QObject::connect(sheet, &ComposeSheet::sendTapped, sheet, [this, sheet, service] {
        // Built at the tap, so it carries the text as the player edited it.
        const QUrl page = webShareUrl(service, sheet->text());
        // Holds copies, because the save's callback may run it after this handler has returned.
        // The sheet goes by deleteLater, as its own signal may still be on the stack.
        auto open = [this, sheet, page] {
            if (openUrl)
                openUrl(page);
            sheet->deleteLater();
        };
        if (!album) {
            open();
            return;
        }
        // Keeps a second tap from saving the picture twice; Ctrl+Return tests the same state.
        sheet->btnSend->setEnabled(false);
        sheet->setStatus(QCoreApplication::translate("ComposeSheet", "Saving the picture…"));
        album->save(
            sheet->picture(),
            [sheet, open](const QString& error) {
                if (error.isEmpty()) {
                    open();
                    return;
                }
                // The player may still want to post, without the picture; they choose.
                sheet->btnSend->setEnabled(true);
                sheet->setStatus(QCoreApplication::translate("ComposeSheet",
                                                             "The picture could not be saved: ") +
                                 error);
            },
            sheet);
    });
    sheet->show();
    sheet->raise();
    sheet->txtMessage->setFocus();
    return Result::Presented;
}

ComposeSheet::ComposeSheet(QWidget* window, const QString& network, const QString& text,
                           const QImage& image)
    : QWidget(window), image(image)
{
    setObjectName(QStringLiteral("composeSheet"));
    card = new QWidget(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(8);

    auto* bar = new QHBoxLayout;
    const QString buttonStyle = QStringLiteral(
        "QPushButton { color: white; background: #2f5d3a; border: 1px solid #f2e6c9;"
        " border-radius: 6px; padding: 4px 10px; } QPushButton:disabled { background: #8a9a8d; }");
    btnCancel = new QPushButton(QCoreApplication::translate("Alerts", "Cancel"), card);
    // Compared with the exact string that networkName() returns; a change there alone would turn
    // the label into "Post".
    btnSend = new QPushButton(network == QLatin1String("Twitter") ? tr("Send") : tr("Post"), card);
    for (QPushButton* button : {btnCancel, btnSend}) {
        button->setStyleSheet(buttonStyle);
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
    }
    auto* title = new QLabel(network, card);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppFonts::font(AppFonts::header, 22));
    title->setStyleSheet(QStringLiteral("color: #4a2f1b;"));
    bar->addWidget(btnCancel);
    bar->addWidget(title, 1);
    bar->addWidget(btnSend);
    column->addLayout(bar);

    txtMessage = new QPlainTextEdit(text, card);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setAccessibleName(tr("Message"));
    txtMessage->setFont(AppFonts::font(AppFonts::body, 13));
    txtMessage->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: #2b1d12;"
                                             " border: 1px solid #c9b48f; border-radius: 4px; }"));
    txtMessage->setMinimumHeight(110);
    txtMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(txtMessage);

    imgPicture = new QLabel(card);
    imgPicture->setAlignment(Qt::AlignCenter);
    imgPicture->setAccessibleName(tr("Picture to share"));
    const qreal scale = devicePixelRatioF();
    // Only the thumbnail is scaled. At scale 2 a picture of 800 by 600 is fitted into 400 by 240
    // as 320 by 240 and shown at 160 by 120.
    QPixmap thumbnail = QPixmap::fromImage(
        image.scaled(QSize(200, 120) * scale, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    thumbnail.setDevicePixelRatio(scale);
    imgPicture->setPixmap(thumbnail);
    imgPicture->setStyleSheet(QStringLiteral("background: white; border: 1px solid #c9b48f;"));
    imgPicture->setMinimumHeight(126);
    column->addWidget(imgPicture);

    lblStatus =
        new QLabel(tr("Send saves the picture in Pictures/Larkway to attach, then opens %1 in "
                      "your browser.")
                       .arg(network),
                   card);
    lblStatus->setWordWrap(true);
    // setStatus() may bring in the text of a save error, which must not be read as markup.
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setFont(AppFonts::font(AppFonts::body, 11));
    lblStatus->setStyleSheet(QStringLiteral("color: #4a2f1b;"));
    column->addWidget(lblStatus);

    connect(btnSend, &QPushButton::clicked, this, &ComposeSheet::sendTapped);
    // The sheet needs its size before layOut(), which measures the card from it.
    setGeometry(phoneArea(window));
    layOut();
}

QString ComposeSheet::text() const
{
    return txtMessage->toPlainText();
}

void ComposeSheet::setStatus(const QString& status)
{
    lblStatus->setText(status);
    layOut();
}

// Fits the card to the sheet's width and the text's height, so a longer status makes it grow. In a
// sheet of 320 by 568 a card 300 high is 296 wide at x 12, y 89, with a third of the free height
// above it; a card too tall for that starts at y 12.
void ComposeSheet::layOut()
{
    const int width = qMax(200, this->width() - 24);
    const int height = card->layout()->totalHeightForWidth(width);
    card->setGeometry((this->width() - width) / 2, qMax(12, (this->height() - height) / 3), width,
                      height);
}

bool ComposeSheet::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        layOut();
        break;
    case QEvent::ShortcutOverride:
        // Once accepted, the key arrives as an ordinary press, at the message box first and then,
        // if unused there, in keyPressEvent().
        event->accept(); // the window's shortcuts wait while the sheet is up
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

// Plain Return is left to the message box for a new line, so sending needs Ctrl. Both keys go
// through the buttons and so take the same path as a tap.
void ComposeSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        btnCancel->click();
    else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
             (event->modifiers() & Qt::ControlModifier) && btnSend->isEnabled())
        btnSend->click();
    event->accept(); // nothing reaches the screen behind
}

void ComposeSheet::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // a tap beside the card is not a tap on the screen behind
}

void ComposeSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The card widget only holds the contents; its paper is painted here, at the place layOut()
    // gave it.
    paintPaperCard(painter, rect(), card->geometry(), edge);
}
