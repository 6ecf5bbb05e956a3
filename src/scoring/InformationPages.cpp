/*
 * Builds the HTML of the instructions, about and create-your-own pages from translated sentences,
 * small link and header helpers and the product site's URL. Each page body is passed through
 * DescriptionPage::html(), and the result is a string that a screen loads into its web view. The
 * functions keep no state, so a page can be built again whenever it is shown.
 */
#include "scoring/InformationPages.h"

#include "ui/DescriptionPage.h"
#include "ui/ImageNamed.h"

#include <QCoreApplication>

namespace InformationPages {

namespace {

// `text` goes in as HTML and is not escaped here, so pass only text that is meant to be markup.
QString headerLabel(const QString& text)
{
    return QStringLiteral("<label style='background-image: url(header_bg.png);display: "
                          "block;width: 100%;'>") +
           text + QStringLiteral("</label>");
}

QString link(const QString& address, const QString& text)
{
    return QStringLiteral("<a href='") + address.toHtmlEscaped() + QStringLiteral("'>") +
           text.toHtmlEscaped() + QStringLiteral("</a>");
}

QString siteLink(const QUrl& productSite)
{
    return link(productSite.toString(QUrl::FullyEncoded), siteName(productSite));
}

// The role is kept as an untranslated literal, which aboutUs() translates while it builds the
// page. The table can therefore be set up before a translator is installed, and it follows a later
// change of language.
struct Credit {
    const char* role;
    const char* address;
    const char* name;
};

// QT_TRANSLATE_NOOP only marks the roles for the translation tools. Its context must stay the
// "InformationPages" that aboutUs() looks them up with, or the roles stay in English.
const Credit credits[] = {
    {QT_TRANSLATE_NOOP("InformationPages", "Developer - "), "https://fieldnotes.example/",
     "fieldnotes.example"},
    {QT_TRANSLATE_NOOP("InformationPages", "Creative Architect - "), "https://northlight.example/",
     "northlight.example"},
    {QT_TRANSLATE_NOOP("InformationPages", "Graphic Designer - "),
     "https://inkwell-studio.example/", "inkwell-studio.example"},
};

} // namespace

QString siteName(const QUrl& productSite)
{
    return productSite.host();
}

QString supportEmail(const QUrl& productSite)
{
    QString host = productSite.host();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return QStringLiteral("support@") + host;
}

QUrl videoAddress()
{
    // The https scheme matters: openOutside() hands on http, https and mailto only, so an address
    // with another scheme would make the video link do nothing.
    return QUrl(QStringLiteral("https://www.youtube.com/embed/larkway-how-it-works"));
}

QString instructions(const std::optional<QString>& rules)
{
    // Each sentence with a picture keeps a %1 in its translatable text, so a translation can move
    // the picture to where its grammar needs it. For step 1 the inner arg() first puts the image
    // name into the tag, then the outer one puts the finished tag into the sentence.
    QString page = DescriptionPage::html(
        headerLabel(QCoreApplication::translate("InformationPages", "How to use Larkway")) +
        QStringLiteral("<br/>") +
        QCoreApplication::translate("InformationPages", "1. Tap the %1 button")
            .arg(QStringLiteral("<img src='%1' width='128px' height='28px'>")
                     .arg(localizedImageName(QStringLiteral("scan_start.png")))) +
        QStringLiteral("<br/>") +
        QCoreApplication::translate("InformationPages",
                                    "2. Aim your device camera at the Quest Code.") +
        QStringLiteral("<br/>") +
        QCoreApplication::translate("InformationPages",
                                    "3. Tap the %1 icon to view the list of challenges.")
            .arg(QStringLiteral("<div  style='background-color: lightblue;display: "
                                "inline;padding-bottom: 20px;padding-top:5px;'><img "
                                "src='challengesnew.png' align='middle'></div>")) +
        QStringLiteral("<br/>") +
        QCoreApplication::translate(
            "InformationPages",
            "4. Tap a challenge to open it and follow the instructions to complete it.") +
        QStringLiteral("<br/>") +
        QCoreApplication::translate("InformationPages",
                                    "5. Tap the %1 button to return to the Challenges screen.")
            .arg(QStringLiteral("<img src='back.png' align='middle' width='31px' height='31px'>")) +
        QStringLiteral("<br/>&nbsp;<br/>"));
    // The rules go after the finished page, as they always have; the view still shows them last.
    if (rules)
        page += headerLabel(
                    QCoreApplication::translate("InformationPages", "Quest Rules & Instructions")) +
                *rules + QStringLiteral("<br/>&nbsp;<br/>&nbsp;<br/>&nbsp;<br/>");
    return page;
}

QString aboutUs(const QUrl& productSite)
{
    // Used twice in one link, as the mailto: target and as the text the reader sees, so both
    // always agree.
    const QString email = supportEmail(productSite);
    QString body = QStringLiteral("<body>") + headerLabel(QStringLiteral("Larkway"));
    body += QStringLiteral("<p>") +
            QCoreApplication::translate(
                "InformationPages",
                "IMPORTANT NOTE: Larkway will not operate without Quest Codes provided by a "
                "Quest Organizer. Visit %1 for more details.")
                .arg(siteName(productSite).toHtmlEscaped()) +
            QStringLiteral("<br/><br/>") +
            QCoreApplication::translate(
                "InformationPages",
                "Larkway is the only mobile solution that allows you to participate in a quest, "
                "game, scavenger hunt, and more by scanning unique codes for an event.") +
            QStringLiteral("<br/><br/>") +
            QCoreApplication::translate(
                "InformationPages",
                "Larkway not only makes a quest fair for everyone, but brilliantly eliminates "
                "cheating that can be done with the traditional methods.") +
            QStringLiteral("</p>");
    // The two-argument arg() fills %1 and %2 together. With chained calls, a "%2" inside the first
    // link would be taken for a placeholder by the second call.
    body +=
        QStringLiteral("<p>") +
        headerLabel(
            QCoreApplication::translate("InformationPages", "Questions/Comments/Feedback?")) +
        QStringLiteral("<br/>") +
        // One pass over both: a link's address may hold "%" escapes of its own.
        QCoreApplication::translate(
            "InformationPages", "Please e-mail us at %1 or visit %2 and use the Contact Us link.")
            .arg(link(QStringLiteral("mailto:") + email, email), siteLink(productSite)) +
        QStringLiteral("</p>");
    body += QStringLiteral("<p>") +
            headerLabel(QCoreApplication::translate("InformationPages", "Credits"));
    // Credits appear in table order, one to a line; each role ends in " - ", which separates it
    // from the linked name.
    for (const Credit& credit : credits)
        body += QCoreApplication::translate("InformationPages", credit.role) +
                link(QString::fromLatin1(credit.address), QString::fromLatin1(credit.name)) +
                QStringLiteral("<br/>");
    body += QStringLiteral("</p><p><font size='1'>") +
            QCoreApplication::translate("InformationPages", "USPTO patent submitted.") +
            QStringLiteral("</font><br/><br/><br/></p></body>");
    return DescriptionPage::html(body);
}

QString createYourOwn(const QUrl& productSite)
{
    // The sentences are HTML already, so a translation has to keep entities such as &quot; as they
    // are. The site link is filled in by a single arg() call, so percent escapes in its address
    // are not read as placeholders.
    const QString body =
        QStringLiteral("<body>") +
        QCoreApplication::translate("InformationPages", "Want to host your own Larkway?") +
        QStringLiteral("<br/><br/> ") +
        QCoreApplication::translate("InformationPages", "Visit %1 to find out how!")
            .arg(siteLink(productSite)) +
        QStringLiteral("<br/><br/>") +
        QCoreApplication::translate(
            "InformationPages",
            "Watch our &quot;How It Works&quot; video to learn about some of the features "
            "Larkway can provide in your own custom Quest.") +
        QStringLiteral("<br/><br/><center>") +
        link(videoAddress().toString(QUrl::FullyEncoded),
             QCoreApplication::translate("InformationPages", "Watch Video")) +
        QStringLiteral("</center></body>");
    return DescriptionPage::html(body);
}

} // namespace InformationPages
