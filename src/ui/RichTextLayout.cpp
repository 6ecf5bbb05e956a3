/*
 * Rewrites page markup with regular expressions so that the rich-text engine lays it out more as a
 * browser does. The text goes through three passes, each taking the result of the one before:
 * trailing text into the body, block labels into tables, inline divs into spans. The two element
 * passes share `replaceEach` and the style helpers, and an element that does not qualify comes out
 * exactly as written.
 */
#include "ui/RichTextLayout.h"

#include <QRegularExpression>

namespace {

const QRegularExpression::PatternOptions options =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// The value of a style attribute in an element's attribute text; empty when there is none.
QString styleOf(const QString& attributes)
{
    // The value ends at the same kind of quote that opened it, so a single-quoted style may hold
    // double quotes. An unquoted value is not found.
    static const QRegularExpression style(QStringLiteral("\\bstyle\\s*=\\s*(['\"])(.*?)\\1"),
                                          options);
    const QRegularExpressionMatch match = style.match(attributes);
    return match.hasMatch() ? match.captured(2) : QString();
}

bool hasDisplay(const QString& style, const char* value)
{
    // The value must be followed by a semicolon or the end, so `inline-block` does not count as
    // `inline`.
    const QRegularExpression display(
        QStringLiteral("(^|;)\\s*display\\s*:\\s*%1\\s*(;|$)").arg(QLatin1String(value)), options);
    return display.match(style).hasMatch();
}

// The style without the properties the replacement element states by itself.
QString withoutLayout(const QString& style)
{
    // "color: red; display: block; width: 50%" becomes "color: red;;" here and "color: red;" after
    // the semicolons are merged. `max-width` stays, because the name must follow a semicolon or
    // the start.
    static const QRegularExpression layout(QStringLiteral("(^|;)\\s*(display|width)\\s*:[^;]*"),
                                           options);
    QString rest = style;
    rest.replace(layout, QStringLiteral("\\1"));
    static const QRegularExpression semicolons(QStringLiteral(";\\s*;+"));
    rest.replace(semicolons, QStringLiteral(";"));
    return rest;
}

QString quoted(const QString& style)
{
    QString value = style;
    // A style taken from single quotes may contain double quotes, which would end the new
    // attribute early.
    return QLatin1Char('"') + value.replace(QLatin1Char('"'), QStringLiteral("&quot;")) +
           QLatin1Char('"');
}

template <typename Replace>
QString replaceEach(const QString& text, const QRegularExpression& pattern, Replace replace)
{
    // Text between matches is copied unchanged; a callback keeps a match as it was by returning
    // `captured(0)`.
    QString result;
    qsizetype from = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(from, match.capturedStart() - from);
        result += replace(match);
        from = match.capturedEnd();
    }
    return result + text.mid(from);
}

QString blockLabels(const QString& html)
{
    static const QRegularExpression label(QStringLiteral("<label\\b([^>]*)>(.*?)</label\\s*>"),
                                          options);
    return replaceEach(html, label, [](const QRegularExpressionMatch& match) {
        const QString style = styleOf(match.captured(1));
        if (!hasDisplay(style, "block"))
            return match.captured(0);
        return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" "
                              "style=") +
               quoted(withoutLayout(style)) + QStringLiteral("><tr><td>") + match.captured(2) +
               QStringLiteral("</td></tr></table>");
    });
}

QString inlineDivs(const QString& html)
{
    // Only divs with no div inside, so a nested one never closes the wrong element.
    static const QRegularExpression div(
        QStringLiteral("<div\\b([^>]*)>((?:(?!<div\\b).)*?)</div\\s*>"), options);
    // In a div within a div only the inner one can match, and as there is one pass, the outer one
    // stays a div.
    return replaceEach(html, div, [](const QRegularExpressionMatch& match) {
        const QString style = styleOf(match.captured(1));
        if (!hasDisplay(style, "inline"))
            return match.captured(0);
        return QStringLiteral("<span style=") + quoted(withoutLayout(style)) + QLatin1Char('>') +
               match.captured(2) + QStringLiteral("</span>");
    });
}

QString trailingIntoBody(const QString& html)
{
    static const QRegularExpression end(QStringLiteral("</body\\s*>\\s*</html\\s*>"), options);
    // A page may hold several closing pairs; only what follows the last one counts as trailing.
    QRegularExpressionMatch last;
    for (auto it = end.globalMatch(html); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return html;
    const QString trailing = html.mid(last.capturedEnd());
    if (trailing.trimmed().isEmpty())
        return html;
    // "<body>a</body></html>b" becomes "<body>ab</body></html>".
    return html.left(last.capturedStart()) + trailing + last.captured(0);
}

} // namespace

QString richTextLayout(const QString& html)
{
    return inlineDivs(blockLabels(trailingIntoBody(html)));
}
