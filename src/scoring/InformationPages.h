#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The HTML of the information pages, each in the description-page frame. The images they name
// ("header_bg.png", "scan_start.png", ...) resolve against WebView::resourceBaseUrl().
namespace InformationPages {

// How to play; the hunt's own rules (the 'inst' row's text, HTML allowed) follow when given.
QString instructions(const std::optional<QString>& rules = std::nullopt);
// The product, support contacts and credits. Links go to `productSite` and its support address.
QString aboutUs(const QUrl& productSite);
// The invitation to organisers, with the link to the how-it-works video.
QString createYourOwn(const QUrl& productSite);

// The name a page shows for the product site: its host, "larkway.example".
QString siteName(const QUrl& productSite);
// Where players write to: support@ the site's host without a leading "www.".
QString supportEmail(const QUrl& productSite);
// The how-it-works video's embedded-player page.
QUrl videoAddress();

} // namespace InformationPages
