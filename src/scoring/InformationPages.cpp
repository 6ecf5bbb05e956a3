#include "scoring/InformationPages.h"

#include "ui/DescriptionPage.h"

namespace InformationPages {

namespace {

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

struct Credit {
    const char* role;
    const char* address;
    const char* name;
};

const Credit credits[] = {
    {"Developer - ", "https://fieldnotes.example/", "fieldnotes.example"},
    {"Creative Architect - ", "https://northlight.example/", "northlight.example"},
    {"Graphic Designer - ", "https://inkwell-studio.example/", "inkwell-studio.example"},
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
    return QUrl(QStringLiteral("https://www.youtube.com/embed/larkway-how-it-works"));
}

QString instructions(const std::optional<QString>& rules)
{
    QString page = DescriptionPage::html(
        headerLabel(QStringLiteral("How to use Larkway")) + QStringLiteral("<br/>") +
        QStringLiteral("1. Tap the <img src='scan_start.png' width='128px' height='28px'> "
                       "button<br/>") +
        QStringLiteral("2. Aim your device camera at the Quest Code.<br/>") +
        QStringLiteral("3. Tap the <div  style='background-color: lightblue;display: "
                       "inline;padding-bottom: 20px;padding-top:5px;'><img "
                       "src='challengesnew.png' align='middle'></div> icon to view the list of "
                       "challenges.<br/>") +
        QStringLiteral("4. Tap a challenge to open it and follow the instructions to complete "
                       "it.<br/>") +
        QStringLiteral(
            "5. Tap the <img src='back.png' align='middle' width='31px' "
            "height='31px'> button to return to the Challenges screen.<br/>&nbsp;<br/>"));
    // The rules go after the finished page, as they always have; the view still shows them last.
    if (rules)
        page += headerLabel(QStringLiteral("Quest Rules & Instructions")) + *rules +
                QStringLiteral("<br/>&nbsp;<br/>&nbsp;<br/>&nbsp;<br/>");
    return page;
}

QString aboutUs(const QUrl& productSite)
{
    const QString email = supportEmail(productSite);
    QString body = QStringLiteral("<body>") + headerLabel(QStringLiteral("Larkway"));
    body += QStringLiteral("<p>IMPORTANT NOTE: Larkway will not operate without Quest Codes "
                           "provided by a Quest Organizer. Visit ") +
            siteName(productSite).toHtmlEscaped() +
            QStringLiteral(" for more details.<br/><br/>Larkway is the only mobile solution that "
                           "allows you to participate in a quest, game, scavenger hunt, and more "
                           "by scanning unique codes for an event.<br/><br/>Larkway not only "
                           "makes a quest fair for everyone, but brilliantly eliminates cheating "
                           "that can be done with the traditional methods.</p>");
    body += QStringLiteral("<p>") + headerLabel(QStringLiteral("Questions/Comments/Feedback?")) +
            QStringLiteral("<br/>Please e-mail us at ") +
            link(QStringLiteral("mailto:") + email, email) + QStringLiteral(" or visit ") +
            siteLink(productSite) + QStringLiteral(" and use the Contact Us link.</p>");
    body += QStringLiteral("<p>") + headerLabel(QStringLiteral("Credits"));
    for (const Credit& credit : credits)
        body += QString::fromLatin1(credit.role) +
                link(QString::fromLatin1(credit.address), QString::fromLatin1(credit.name)) +
                QStringLiteral("<br/>");
    body += QStringLiteral("</p><p><font size='1'>USPTO patent submitted.</font><br/><br/><br/>"
                           "</p></body>");
    return DescriptionPage::html(body);
}

QString createYourOwn(const QUrl& productSite)
{
    const QString body =
        QStringLiteral("<body>Want to host your own Larkway?<br/><br/> Visit ") +
        siteLink(productSite) + QStringLiteral(" to find out how!<br/><br/>") +
        QStringLiteral("Watch our &quot;How It Works&quot; video to learn about some of the "
                       "features Larkway can provide in your own custom Quest.<br/><br/>") +
        QStringLiteral("<center>") +
        link(videoAddress().toString(QUrl::FullyEncoded), QStringLiteral("Watch Video")) +
        QStringLiteral("</center></body>");
    return DescriptionPage::html(body);
}

} // namespace InformationPages
