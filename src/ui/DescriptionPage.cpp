#include "ui/DescriptionPage.h"

namespace DescriptionPage {

QString html(const QString& body, const QString& family, int size)
{
    // Pieced together rather than formatted, so percent signs in the body stay as they are.
    return QStringLiteral("<html> \n<head> \n<style type='text/css'> \nbody {font-family:") +
           family + QStringLiteral("; font-size: ") + QString::number(size) +
           QStringLiteral(";}\n</style> \n</head> \n<body>") + body +
           QStringLiteral("</body> \n</html>");
}

QString replaceEscapedQuotes(const QString& text)
{
    QString result = text;
    return result.replace(QStringLiteral("\\'"), QStringLiteral("'"));
}

QString forChallenge(const QString& description)
{
    return html(replaceEscapedQuotes(description));
}

} // namespace DescriptionPage
