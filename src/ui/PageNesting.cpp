#include "ui/PageNesting.h"

#include <QHash>
#include <QList>

namespace {

bool isVoid(const QString& name)
{
    static const QStringList names{
        QStringLiteral("br"),      QStringLiteral("img"),    QStringLiteral("hr"),
        QStringLiteral("meta"),    QStringLiteral("input"),  QStringLiteral("link"),
        QStringLiteral("area"),    QStringLiteral("base"),   QStringLiteral("col"),
        QStringLiteral("param"),   QStringLiteral("source"), QStringLiteral("wbr"),
        QStringLiteral("!doctype")};
    return names.contains(name);
}

bool isInline(const QString& name)
{
    static const QStringList names{
        QStringLiteral("a"),      QStringLiteral("b"),      QStringLiteral("i"),
        QStringLiteral("u"),      QStringLiteral("s"),      QStringLiteral("em"),
        QStringLiteral("strong"), QStringLiteral("font"),   QStringLiteral("span"),
        QStringLiteral("small"),  QStringLiteral("big"),    QStringLiteral("sub"),
        QStringLiteral("sup"),    QStringLiteral("code"),   QStringLiteral("tt"),
        QStringLiteral("label"),  QStringLiteral("strike"), QStringLiteral("del"),
        QStringLiteral("ins"),    QStringLiteral("cite"),   QStringLiteral("q"),
        QStringLiteral("abbr"),   QStringLiteral("nobr"),   QStringLiteral("p")};
    return names.contains(name);
}

// The elements a new start tag `name` closes when one is open, as far up as `stops` lets it look:
// a new paragraph ends the last one, a new item the last item of its list, and so on.
bool closesOpen(const QString& name, const QString& open, bool& stop)
{
    stop = false;
    if (name == QLatin1String("p")) {
        stop = !isInline(open);
        return open == name;
    }
    if (name == QLatin1String("li")) {
        stop = open == QLatin1String("ul") || open == QLatin1String("ol");
        return open == name;
    }
    if (name == QLatin1String("dt") || name == QLatin1String("dd")) {
        stop = open == QLatin1String("dl");
        return open == QLatin1String("dt") || open == QLatin1String("dd");
    }
    if (name == QLatin1String("td") || name == QLatin1String("th")) {
        stop = open == QLatin1String("tr") || open == QLatin1String("table");
        return open == QLatin1String("td") || open == QLatin1String("th");
    }
    if (name == QLatin1String("tr")) {
        stop = open == QLatin1String("table");
        return open == name;
    }
    if (name == QLatin1String("option")) {
        stop = open == QLatin1String("select");
        return open == name;
    }
    stop = true;
    return false;
}

// Where the tag starting at `from` (at a '<') ends, past its '>'; quoted values may hold '>'.
// -1 when the text ends first.
qsizetype tagEnd(const QString& html, qsizetype from)
{
    if (html.mid(from, 4) == QLatin1String("<!--")) {
        const qsizetype end = html.indexOf(QLatin1String("-->"), from + 4);
        return end < 0 ? -1 : end + 3;
    }
    QChar quote;
    for (qsizetype i = from + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Only a quote that opens an attribute value quotes; one inside a name does not.
            if (html[i - 1] == QLatin1Char('=') || html[i - 1].isSpace())
                quote = c;
        } else if (c == QLatin1Char('>')) {
            return i + 1;
        }
    }
    return -1;
}

bool isTablePart(const QString& name)
{
    static const QStringList names{QStringLiteral("tr"),      QStringLiteral("td"),
                                   QStringLiteral("th"),      QStringLiteral("thead"),
                                   QStringLiteral("tbody"),   QStringLiteral("tfoot"),
                                   QStringLiteral("caption"), QStringLiteral("colgroup")};
    return names.contains(name);
}

bool isListItem(const QString& name)
{
    return name == QLatin1String("li") || name == QLatin1String("dt") ||
           name == QLatin1String("dd");
}

} // namespace

namespace PageNesting {

QString flatten(const QString& html, int depth)
{
    QString result;
    result.reserve(html.size());
    QList<QString> open;
    QHash<QString, int> left; // start tags left out, by name, whose end tags go too
    QList<bool> tables;       // the open tables, inner last: whether each was kept
    int tablesKept = 0;
    int items = 0;
    int cells = 0;
    qsizetype from = 0;
    bool changed = false;
    while (from < html.size()) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), from);
        if (lt < 0)
            break;
        const qsizetype end = tagEnd(html, lt);
        if (end < 0)
            break;
        qsizetype nameStart = lt + 1;
        const bool closing = nameStart < end && html[nameStart] == QLatin1Char('/');
        if (closing)
            ++nameStart;
        qsizetype nameEnd = nameStart;
        while (nameEnd < end &&
               (html[nameEnd].isLetterOrNumber() || html[nameEnd] == QLatin1Char('!')))
            ++nameEnd;
        const QString name = html.mid(nameStart, nameEnd - nameStart).toLower();
        const bool selfClosing = html[end - 2] == QLatin1Char('/');
        bool keep = true;
        if (name.isEmpty() || name.startsWith(QLatin1Char('!')) || isVoid(name)) {
            // text, a comment or an element with no content
        } else if (closing) {
            if (name == QLatin1String("table") && !tables.isEmpty()) {
                tablesKept -= tables.takeLast() ? 1 : 0;
            }
            if (int& count = left[name]; count > 0) {
                --count;
                keep = false;
            } else if (const qsizetype at = open.lastIndexOf(name); at >= 0) {
                open.resize(at);
            }
        } else if (!selfClosing) {
            for (qsizetype at = open.size() - 1; at >= 0; --at) {
                bool stop = false;
                if (closesOpen(name, open[at], stop)) {
                    open.resize(at);
                    break;
                }
                if (stop)
                    break;
            }
            // Tables in tables and long lists and tables cost the engine far more than their
            // length: past the limits their text joins the last cell or item.
            bool over = open.size() >= depth;
            if (name == QLatin1String("table")) {
                over = over || tablesKept >= maxTables;
                tables.append(!over);
                tablesKept += over ? 0 : 1;
            } else if (isTablePart(name)) {
                over = over || (!tables.isEmpty() && !tables.last()) || ++cells > maxCells;
            } else if (isListItem(name)) {
                over = over || ++items > maxItems;
            }
            if (over) {
                ++left[name];
                keep = false;
            } else {
                open.append(name);
            }
        }
        result += QStringView(html).mid(from, keep ? end - from : lt - from);
        changed = changed || !keep;
        from = end;
    }
    if (!changed)
        return html;
    result += QStringView(html).mid(from);
    return result;
}

} // namespace PageNesting
