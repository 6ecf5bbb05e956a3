#include "ui/PageWriter.h"

#include <QRegularExpression>
#include <QUrl>

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/HtmlParse.h"

namespace {

using std::string;
using std::string_view;

// How deep the parser itself keeps elements open. Past this, an element that opens closes the one
// around it first: the parser looks for an end tag's element through all the open ones, so an
// unbounded stack makes a page of stray end tags cost the square of its length.
constexpr int parserDepth = 64;

// Characters of one word before it gets a place to break.
constexpr int maxWord = 64;

enum class Kind { drop, hidden, write };

bool oneOf(string_view name, std::initializer_list<string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isInlineStyle(string_view name)
{
    return oneOf(name, {"a",    "b",      "big",    "cite",  "code", "del", "em",   "font",
                        "i",    "ins",    "kbd",    "label", "q",    "s",   "samp", "small",
                        "span", "strike", "strong", "sub",   "sup",  "tt",  "u",    "var"});
}

bool isBlock(string_view name)
{
    return oneOf(name,
                 {"p",  "div", "center", "blockquote", "pre", "h1", "h2",    "h3", "h4", "h5", "h6",
                  "ul", "ol",  "li",     "dl",         "dt",  "dd", "table", "tr", "td", "th"});
}

bool isVoid(string_view name)
{
    return name == "br" || name == "hr" || name == "img";
}

Kind kindOf(string_view name)
{
    if (isInlineStyle(name) || isBlock(name) || isVoid(name))
        return Kind::write;
    // Code, style sheets and the head are not text.
    if (oneOf(name,
              {"script", "style", "head", "title", "template", "noscript", "noembed", "noframes"}))
        return Kind::hidden;
    return Kind::drop;
}

// The blocks of text that cost the engine most per element.
bool isParagraph(string_view name)
{
    return oneOf(name, {"p", "div", "center", "blockquote", "pre", "h1", "h2", "h3", "h4", "h5",
                        "h6", "hr", "dl"});
}

bool isItem(string_view name)
{
    return name == "li" || name == "dt" || name == "dd";
}

bool isCell(string_view name)
{
    return name == "td" || name == "th";
}

// Items, cells and rows stay open after their end until a sibling or their parent comes, so the
// text of the ones past a limit joins the last one kept.
bool staysOpen(string_view name)
{
    return isItem(name) || isCell(name) || name == "tr";
}

void escapeInto(string& out, const char* text, size_t length, bool attribute)
{
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            if (attribute)
                out += "&quot;";
            else
                out += c;
            break;
        default:
            out += c;
        }
    }
}

string lower(string_view text)
{
    string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return result;
}

string_view trimmed(string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool matches(const QRegularExpression& pattern, string_view value)
{
    return pattern.match(QString::fromUtf8(value.data(), qsizetype(value.size()))).hasMatch();
}

bool isColour(string_view value)
{
    static const QRegularExpression colour(
        QStringLiteral("^(#[0-9a-f]{3,8}|[a-z]{3,20}|rgba?\\([0-9 ,.%]{1,40}\\))$"),
        QRegularExpression::CaseInsensitiveOption);
    return value.size() <= 48 && matches(colour, value);
}

// A whole number of at most five digits, with an optional unit; -1 for anything else.
int number(string_view value, string_view* unit = nullptr)
{
    size_t digits = 0;
    int n = 0;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9' && digits < 5)
        n = n * 10 + (value[digits++] - '0');
    if (digits == 0)
        return -1;
    // Decimals are dropped: sizes here are whole pixels.
    size_t rest = digits;
    if (rest < value.size() && value[rest] == '.') {
        ++rest;
        while (rest < value.size() && value[rest] >= '0' && value[rest] <= '9' && rest < 12)
            ++rest;
    }
    if (unit)
        *unit = value.substr(rest);
    else if (rest != value.size())
        return -1;
    return n;
}

// A length of CSS, clamped: "12", "12px", "1.5em", "50%".
bool lengthInto(string& out, string_view value, int maxPixels, bool bareIsPixels)
{
    bool negative = false;
    if (!value.empty() && value.front() == '-') {
        negative = true;
        value.remove_prefix(1);
    }
    string_view unit;
    const int n = number(value, &unit);
    if (n < 0)
        return false;
    const string u = lower(unit);
    int limit = maxPixels;
    if (u == "em")
        limit = std::max(1, maxPixels / 14);
    else if (u == "%")
        limit = 100 * std::max(1, maxPixels / 14);
    else if (!u.empty() && u != "px" && u != "pt")
        return false;
    if (negative)
        out += '-';
    out += std::to_string(std::min(n, limit));
    out += u.empty() ? (bareIsPixels ? string("px") : string()) : u;
    return true;
}

bool wordOf(string_view value, std::initializer_list<string_view> words)
{
    return oneOf(lower(value), words);
}

// One declaration of a style, checked and written again; false leaves it out.
bool declarationInto(string& out, const string& property, string_view value)
{
    if (property == "color" || property == "background-color") {
        if (!isColour(value))
            return false;
        out += property + ": " + lower(value);
        return true;
    }
    if (property == "font-size") {
        out += "font-size: ";
        if (wordOf(value, {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large",
                           "smaller", "larger"})) {
            out += lower(value);
            return true;
        }
        return lengthInto(out, value, PageWriter::maxFontPixels, true);
    }
    if (property == "font-family") {
        static const QRegularExpression family(QStringLiteral("^[A-Za-z0-9 ,'\"_-]{1,80}$"));
        if (!matches(family, value))
            return false;
        out += "font-family: ";
        escapeInto(out, value.data(), value.size(), true);
        return true;
    }
    using Words = std::vector<string_view>;
    static const std::vector<std::pair<string_view, Words>> words{
        {"font-weight",
         {"normal", "bold", "bolder", "lighter", "100", "200", "300", "400", "500", "600", "700",
          "800", "900"}},
        {"font-style", {"normal", "italic", "oblique"}},
        {"text-decoration", {"none", "underline", "overline", "line-through"}},
        {"text-align", {"left", "right", "center", "justify"}},
        {"vertical-align", {"top", "middle", "bottom", "baseline", "sub", "super"}},
        {"white-space", {"normal", "pre", "nowrap", "pre-wrap", "pre-line"}},
    };
    for (const auto& [name, allowed] : words) {
        if (property == name) {
            if (std::find(allowed.begin(), allowed.end(), lower(value)) == allowed.end())
                return false;
            out += property + ": " + lower(value);
            return true;
        }
    }
    if (property.rfind("padding", 0) == 0 || property.rfind("margin", 0) == 0) {
        if (!oneOf(property,
                   {"padding", "padding-top", "padding-bottom", "padding-left", "padding-right",
                    "margin", "margin-top", "margin-bottom", "margin-left", "margin-right"}))
            return false;
        string lengths;
        size_t count = 0;
        size_t from = 0;
        while (from < value.size()) {
            const size_t blank = value.find(' ', from);
            const string_view part =
                value.substr(from, blank == string_view::npos ? string_view::npos : blank - from);
            from = blank == string_view::npos ? value.size() : blank + 1;
            if (part.empty())
                continue;
            if (++count > 4)
                return false;
            if (!lengths.empty())
                lengths += ' ';
            if (!lengthInto(lengths, part, 200, true))
                return false;
        }
        if (lengths.empty())
            return false;
        out += property + ": " + lengths;
        return true;
    }
    if (property == "background-image") {
        // A picture by name only; it loads by the picture rule like any other.
        static const QRegularExpression url(
            QStringLiteral("^url\\(\\s*['\"]?([^'\"()\\\\\\s]{1,2048})['\"]?\\s*\\)$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch found =
            url.match(QString::fromUtf8(value.data(), qsizetype(value.size())));
        if (!found.hasMatch())
            return false;
        const QUrl picture(found.captured(1));
        const QString scheme = picture.scheme().toLower();
        if (!picture.isValid() ||
            !(scheme.isEmpty() || scheme == QLatin1String("qrc") ||
              scheme == QLatin1String("file") || scheme == QLatin1String("http") ||
              scheme == QLatin1String("https")))
            return false;
        const QByteArray address = picture.toEncoded();
        out += "background-image: url(";
        escapeInto(out, address.constData(), size_t(address.size()), true);
        out += ')';
        return true;
    }
    return false;
}

struct Style {
    string written; // the declarations kept, in the engine's spelling
    string display; // "block", "inline" or empty
};

Style styleOf(string_view text)
{
    Style style;
    size_t from = 0;
    int declarations = 0;
    while (from < text.size() && declarations < 32) {
        size_t end = text.find(';', from);
        if (end == string_view::npos)
            end = text.size();
        const string_view declaration = text.substr(from, end - from);
        from = end + 1;
        const size_t colon = declaration.find(':');
        if (colon == string_view::npos)
            continue;
        ++declarations;
        const string property = lower(trimmed(declaration.substr(0, colon)));
        const string_view value = trimmed(declaration.substr(colon + 1));
        if (property == "display") {
            style.display = lower(value);
            continue;
        }
        string one;
        if (declarationInto(one, property, value)) {
            if (!style.written.empty())
                style.written += "; ";
            style.written += one;
        }
    }
    return style;
}

struct Attribute {
    string_view name;
    string_view value;
};

std::vector<Attribute> attributesOf(const xmlChar** atts)
{
    std::vector<Attribute> list;
    for (int i = 0; atts && atts[i]; i += 2) {
        const char* value = atts[i + 1] ? reinterpret_cast<const char*>(atts[i + 1]) : "";
        list.push_back({reinterpret_cast<const char*>(atts[i]), value});
    }
    return list;
}

class Writer {
public:
    explicit Writer(htmlParserCtxtPtr context) : context(context) {}

    void startElement(string_view name, const xmlChar** atts)
    {
        boundParserDepth(name);
        Source source{-1, 0, false};
        // The parser opens a paragraph of its own around text that comes before any element;
        // the page did not ask for it, and it would put that text on a line of its own.
        const Kind kind = name == "p" && isImplied() ? Kind::drop : kindOf(name);
        if (kind == Kind::hidden || hiddenDepth > 0) {
            source.hidden = true;
            ++hiddenDepth;
            styleSheet = styleSheet || name == "style";
        } else if (kind == Kind::write) {
            source.written = open(name, attributesOf(atts));
            if (source.written >= 0)
                source.serial = out[size_t(source.written)].serial;
        }
        sources.push_back(source);
    }

    void endElement()
    {
        if (sources.empty())
            return;
        const Source source = sources.back();
        sources.pop_back();
        if (source.hidden) {
            --hiddenDepth;
            styleSheet = false;
            return;
        }
        if (source.written < 0 || size_t(source.written) >= out.size() ||
            out[size_t(source.written)].serial != source.serial)
            return; // already closed by what came after it
        Open& element = out[size_t(source.written)];
        // The cells of a row whose end came stay open with it: all above it ended already.
        if (staysOpen(element.name)) {
            element.ended = true;
            return;
        }
        closeAbove(size_t(source.written));
        closeTop();
    }

    void text(const char* text, int length)
    {
        if (hiddenDepth > 0) {
            if (styleSheet && sheet.size() < 64 * 1024)
                sheet.append(text, size_t(length));
            return;
        }
        if (length <= 0)
            return;
        if (!roomForText(text, length))
            return;
        flush();
        // The engine lays out a word longer than its line in time that grows with the square of
        // the word's length (a 64 KB word takes most of a second), so a long run of characters
        // gets a zero-width space, where a line may break, every `maxWord` characters.
        size_t from = 0;
        for (int i = 0; i < length; ++i) {
            const char c = text[i];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                word = 0;
            } else if ((static_cast<unsigned char>(c) & 0xc0) != 0x80 && ++word > maxWord) {
                escapeInto(body, text + from, size_t(i) - from, false);
                body += "\xe2\x80\x8b";
                from = size_t(i);
                word = 1;
            }
        }
        escapeInto(body, text + from, size_t(length) - from, false);
    }

    // Where the parser ended: every element still open is closed.
    QString page()
    {
        while (!out.empty())
            closeTop();
        string page = "<html><head>";
        page += bodyRule();
        page += "</head><body>";
        page += body;
        page += "</body></html>";
        return QString::fromUtf8(page.data(), qsizetype(page.size()));
    }

private:
    struct Open {
        string name;
        int serial = 0;
        bool ended = false; // an item, row or cell whose end came; its text may still grow
        int columns = 0;    // of a row: the columns its cells take
        string start;       // a text style's start tag, until it has content
    };
    struct Source {
        int written; // index in `out`, or -1
        int serial;
        bool hidden;
    };

    // Whether the element starting now was not in the markup: a start tag read ends at its '>'.
    bool isImplied() const
    {
        const xmlChar* at = context->input ? context->input->cur : nullptr;
        return !at || (at[0] != '>' && !(at[0] == '/' && at[1] == '>'));
    }

    // When the parser's stack is full, the element that just opened closes the one around it,
    // so the parser's stack stays as deep as it was (the two are swapped in its stack).
    void boundParserDepth(string_view name)
    {
        if (context->nameNr <= parserDepth)
            return;
        // An empty element leaves the stack at once by itself.
        const htmlElemDesc* info =
            htmlTagLookup(reinterpret_cast<const xmlChar*>(string(name).c_str()));
        if (info && info->empty)
            return;
        const int parent = context->nameNr - 2;
        context->nameTab[parent] = context->nameTab[parent + 1];
        context->nameNr -= 1;
        context->name = context->nameTab[context->nameNr - 1];
        endElement();
    }

    int tablesOpen() const
    {
        int tables = 0;
        for (const Open& element : out)
            tables += element.name == "table" ? 1 : 0;
        return tables;
    }

    // The innermost open table's index, or -1.
    int innerTable() const
    {
        for (size_t i = out.size(); i-- > 0;)
            if (out[i].name == "table")
                return int(i);
        return -1;
    }

    // How many open elements stay when `name` opens: the items, rows and cells whose end came
    // and that stand in its way close.
    size_t keptFor(string_view name) const
    {
        size_t kept = out.size();
        while (kept > 0 && out[kept - 1].ended) {
            // A new cell goes beside the last cell, inside its row.
            if (isCell(name) && out[kept - 1].name == "tr")
                break;
            --kept;
        }
        return kept;
    }

    void closeAbove(size_t index)
    {
        while (out.size() > index + 1)
            closeTop();
    }

    void closeTop()
    {
        // A text style that got nothing is left out: the engine pays for each element.
        if (out.back().start.empty()) {
            body += "</";
            body += out.back().name;
            body += '>';
        }
        out.pop_back();
        waiting = std::min(waiting, out.size());
    }

    // Writes the start tags of the text styles still waiting for their first content.
    void flush()
    {
        for (size_t i = waiting; i < out.size(); ++i) {
            body += out[i].start;
            out[i].start.clear();
        }
        waiting = out.size();
    }

    int push(string_view name, const string& attributes)
    {
        string start = '<' + string(name) + attributes + '>';
        const bool lazy = isInlineStyle(name) && name != "a";
        if (!lazy) {
            flush();
            body += start;
            start.clear();
        }
        out.push_back(Open{string(name), ++serials, false, 0, std::move(start)});
        if (!lazy)
            waiting = out.size();
        return int(out.size()) - 1;
    }

    static bool isTableStructure(const string& name) { return name == "table" || name == "tr"; }

    bool inTableStructure() const { return !out.empty() && isTableStructure(out.back().name); }

    // What a cell for text or an element costs where the last of `kept` elements is open:
    // none outside a table's structure, a cell in a row, a row and a cell in a table.
    int cellCost(size_t kept) const
    {
        if (kept == 0 || !isTableStructure(out[kept - 1].name))
            return 0;
        return out[kept - 1].name == "table" || rowFull(out[kept - 1]) ? 2 : 1;
    }

    // A row as wide as a row may be: the next cell goes in a row of its own, since the engine
    // lays every row out as wide as the widest.
    static bool rowFull(const Open& row)
    {
        return row.name == "tr" && row.columns >= PageWriter::maxColumns;
    }

    bool cellAffordable(int cost, int room) const
    {
        return cells + cost <= PageWriter::maxCells &&
               int(out.size()) + cost + room <= PageWriter::maxDepth;
    }

    // Text and elements inside a table's structure go in a cell: the last one still open, or a
    // new one, which closes when anything of the table's own comes.
    void openCell()
    {
        if (rowFull(out.back()))
            closeTop();
        if (out.back().name == "table") {
            ++cells;
            push("tr", {});
            out.back().ended = true;
        }
        ++cells;
        out.back().columns += 1;
        push("td", {});
        out.back().ended = true;
    }

    bool roomForText(const char* text, int length)
    {
        if (!inTableStructure())
            return true;
        if (isBlank(text, length) || !cellAffordable(cellCost(out.size()), 0))
            return false;
        openCell();
        return true;
    }

    static bool isBlank(const char* text, int length)
    {
        for (int i = 0; i < length; ++i)
            if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
                return false;
        return true;
    }

    int open(string_view name, const std::vector<Attribute>& atts)
    {
        string tag(name);
        string attributes;
        string styleText;
        for (const Attribute& a : atts)
            if (a.name == "style")
                styleText = string(a.value);
        Style style = styleOf(styleText);
        if (name == "label" && style.display == "block")
            tag = "band";
        else if (name == "div" && style.display == "inline")
            tag = "span";

        const bool table = tag == "table" || tag == "band";
        const bool row = tag == "tr";
        const bool cell = isCell(tag);
        const bool item = isItem(tag);

        // Decided before anything closes, so an element left out leaves the page as it was.
        const size_t kept = table || row || cell || item ? keptFor(tag) : out.size();
        const string top = kept > 0 ? out[kept - 1].name : string();
        // A table keeps room for a row and a cell inside it, a row for a cell.
        const int room = table ? 3 : row || cell ? 2 : 1;
        int cost = 0; // the cell the element needs around it
        int span = 0; // the columns a cell takes
        if (row) {
            // A row outside a table, or in the wrong place in it, is only its text.
            if (top != "table" || cells + 2 > PageWriter::maxCells)
                return -1;
        } else if (cell) {
            if (!isTableStructure(top) || cells + (top == "table" ? 2 : 1) > PageWriter::maxCells)
                return -1;
            // The engine lays a table out as a grid as wide as its widest row.
            span = 1;
            for (const Attribute& a : atts)
                if (a.name == "colspan")
                    span = std::clamp(number(trimmed(a.value)), 1, PageWriter::maxColumns);
            if (top == "tr" && out[kept - 1].columns + span > PageWriter::maxColumns)
                return -1;
        } else {
            cost = cellCost(kept);
            if (cells + cost > PageWriter::maxCells)
                return -1;
        }
        if (int(kept) + cost + room > PageWriter::maxDepth)
            return -1;
        if (table &&
            (tablesOpen() >= PageWriter::maxTables || cells + cost + 2 > PageWriter::maxCells))
            return -1;
        if (item && items >= PageWriter::maxItems)
            return -1;
        if (tag == "img" && pictures >= PageWriter::maxPictures)
            return -1;
        const bool paragraph = isParagraph(tag);
        if (paragraph && blocks >= PageWriter::maxBlocks)
            return -1;

        while (out.size() > kept)
            closeTop();
        if (cost > 0)
            openCell();
        if (row) {
            ++cells;
        } else if (cell) {
            if (out.back().name == "table") {
                ++cells;
                push("tr", {});
            }
            out.back().columns += span;
            ++cells;
        } else if (item) {
            ++items;
        }
        blocks += paragraph ? 1 : 0;

        if (tag == "band") {
            // A label styled as a block: a band across the page, as a browser draws it.
            cells += 2;
            string band = " width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"";
            if (!style.written.empty())
                band += " style=\"" + style.written + '"';
            const int index = push("table", band);
            push("tr", {});
            push("td", {});
            return index;
        }

        for (const Attribute& a : atts)
            attributeInto(attributes, tag, a);
        if (!style.written.empty())
            attributes += " style=\"" + style.written + '"';

        if (isVoid(tag)) {
            if (tag == "img") {
                if (attributes.find(" src=") == string::npos)
                    return -1;
                ++pictures;
            }
            flush();
            body += '<' + tag + attributes + '>';
            return -1;
        }
        return push(tag, attributes);
    }

    void attributeInto(string& out, const string& tag, const Attribute& a)
    {
        const string_view value = trimmed(a.value);
        const auto put = [&](string_view name, string_view written) {
            out += ' ';
            out += name;
            out += "=\"";
            escapeInto(out, written.data(), written.size(), true);
            out += '"';
        };
        const auto size = [&](int limit, bool percent) {
            string_view unit;
            const int n = number(value, &unit);
            if (n < 0)
                return;
            const string u = lower(unit);
            if (u == "%" && percent)
                put(a.name, std::to_string(std::min(n, 100)) + '%');
            else if (u.empty() || u == "px")
                put(a.name, std::to_string(std::min(n, limit)));
        };
        const string_view name = a.name;
        if (tag == "a" && (name == "href" || name == "name")) {
            put(name, value.substr(0, 8192));
        } else if (tag == "img" && name == "src") {
            if (!value.empty())
                put(name, value.substr(0, 8192));
        } else if (tag == "img" && (name == "width" || name == "height")) {
            size(2000, true);
        } else if (name == "align" && oneOf(tag, {"img", "p", "div", "h1", "h2", "h3", "h4", "h5",
                                                  "h6", "table", "tr", "td", "th"})) {
            if (wordOf(value, {"left", "right", "center", "justify", "middle", "top", "bottom"}))
                put(name, lower(value));
        } else if (name == "valign" && oneOf(tag, {"tr", "td", "th"})) {
            if (wordOf(value, {"top", "middle", "bottom", "baseline"}))
                put(name, lower(value));
        } else if ((name == "color" && tag == "font") ||
                   (name == "bgcolor" && oneOf(tag, {"table", "tr", "td", "th"}))) {
            if (isColour(value))
                put(name, lower(value));
        } else if (name == "size" && tag == "font") {
            static const QRegularExpression fontSize(QStringLiteral("^[+-]?[1-7]$"));
            if (matches(fontSize, value))
                put(name, value);
        } else if (tag == "table" &&
                   (name == "border" || name == "cellspacing" || name == "cellpadding")) {
            size(20, false);
        } else if (name == "width" && oneOf(tag, {"table", "td", "th"})) {
            size(2000, true);
        } else if ((name == "colspan" || name == "rowspan") && isCell(tag)) {
            const int n = number(value);
            if (n > 0)
                put(name, std::to_string(std::min(n, name == "colspan" ? PageWriter::maxColumns
                                                                       : PageWriter::maxSpan)));
        } else if (tag == "ol" && name == "type") {
            if (oneOf(value, {"1", "a", "A", "i", "I"}))
                put(name, value);
        } else if (tag == "ol" && name == "start") {
            const int n = number(value);
            if (n >= 0)
                put(name, std::to_string(std::min(n, 99999)));
        }
    }

    // The page's own rule for its body, as the description frame writes it.
    string bodyRule() const
    {
        if (sheet.empty())
            return {};
        static const QRegularExpression rule(QStringLiteral("(?:^|[\\s}])body\\s*\\{([^{}]*)\\}"));
        const QRegularExpressionMatch found =
            rule.match(QString::fromUtf8(sheet.data(), qsizetype(sheet.size())));
        if (!found.hasMatch())
            return {};
        const QByteArray declarations = found.captured(1).toUtf8();
        const Style style =
            styleOf(string_view(declarations.constData(), size_t(declarations.size())));
        if (style.written.empty())
            return {};
        return "<style type=\"text/css\">body {" + style.written + ";}</style>";
    }

    htmlParserCtxtPtr context;
    string body;
    string sheet;
    std::vector<Open> out;
    std::vector<Source> sources;
    int serials = 0;
    size_t waiting = 0; // the first of `out` whose start tag is not written yet
    int word = 0;       // characters since the last blank
    int hiddenDepth = 0;
    bool styleSheet = false;
    int cells = 0;
    int items = 0;
    int blocks = 0;
    int pictures = 0;
};

// The parser checks each attribute of a start tag against all the ones before it, so a tag with
// thousands of attributes costs the square of that. Past `maxAttributes` a start tag is ended
// before the next one, which makes the rest of it text. This reads tags, comments and script as
// the parser does; were it ever to read one differently, only that cost would be at stake: what
// is drawn is what the writer writes.
constexpr int maxAttributes = 64;

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameByte(char c)
{
    return isLetter(c) || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_' || c == '.';
}

QByteArray withFewAttributes(const QByteArray& bytes)
{
    const char* text = bytes.constData();
    const qsizetype size = bytes.size();
    QByteArray result;
    qsizetype copied = 0; // bytes of `text` already in `result`
    qsizetype at = 0;
    const auto find = [&](const char* what, qsizetype from) {
        const qsizetype found = bytes.indexOf(what, from);
        return found < 0 ? size : found + qsizetype(std::strlen(what));
    };
    while (at < size) {
        const qsizetype lt = bytes.indexOf('<', at);
        if (lt < 0 || lt + 1 >= size)
            break;
        const char next = text[lt + 1];
        if (bytes.mid(lt, 4) == "<!--") {
            at = find("-->", lt + 4);
            continue;
        }
        if (next == '!' || next == '?' || next == '/') {
            at = find(">", lt + 2);
            continue;
        }
        if (!isLetter(next) && next != '_' && next != ':') {
            at = lt + 1;
            continue;
        }
        qsizetype i = lt + 1;
        while (i < size && isNameByte(text[i]))
            ++i;
        const QByteArray name = bytes.mid(lt + 1, i - lt - 1).toLower();
        int attributes = 0;
        bool cut = false;
        while (i < size) {
            while (i < size && isBlankByte(text[i]))
                ++i;
            if (i >= size || text[i] == '>' ||
                (text[i] == '/' && i + 1 < size && text[i + 1] == '>'))
                break;
            const char c = text[i];
            if (isLetter(c) || c == '_' || c == ':' || c == '.') {
                const qsizetype start = i;
                while (i < size && isNameByte(text[i]))
                    ++i;
                // The parser reads a name of at most a hundred bytes, and the rest as another.
                const int names = int((i - start + 99) / 100);
                if (attributes + names > maxAttributes) {
                    result += QByteArrayView(text + copied, start - copied);
                    result += '>';
                    copied = start;
                    cut = true;
                    break;
                }
                attributes += names;
                while (i < size && isBlankByte(text[i]))
                    ++i;
                if (i < size && text[i] == '=') {
                    ++i;
                    while (i < size && isBlankByte(text[i]))
                        ++i;
                    if (i < size && (text[i] == '"' || text[i] == '\'')) {
                        const qsizetype close = bytes.indexOf(text[i], i + 1);
                        i = close < 0 ? size : close + 1;
                    } else {
                        while (i < size && !isBlankByte(text[i]) && text[i] != '>')
                            ++i;
                    }
                }
            } else {
                while (i < size && !isBlankByte(text[i]) && text[i] != '>' &&
                       !(text[i] == '/' && i + 1 < size && text[i + 1] == '>'))
                    ++i;
            }
        }
        at = cut ? i : i + 1;
        // Script and style sheets run to the next end tag.
        if (!cut && (name == "script" || name == "style")) {
            qsizetype end = at;
            while ((end = bytes.indexOf("</", end)) >= 0 && end + 2 < size &&
                   !isLetter(text[end + 2]))
                end += 2;
            at = end < 0 ? size : end;
        }
    }
    if (copied == 0)
        return bytes;
    result += QByteArrayView(text + copied, size - copied);
    return result;
}

Writer* writerOf(void* context)
{
    return static_cast<Writer*>(static_cast<htmlParserCtxtPtr>(context)->_private);
}

void startElement(void* context, const xmlChar* name, const xmlChar** atts)
{
    writerOf(context)->startElement(reinterpret_cast<const char*>(name), atts);
}

void endElement(void* context, const xmlChar*)
{
    writerOf(context)->endElement();
}

void characters(void* context, const xmlChar* text, int length)
{
    writerOf(context)->text(reinterpret_cast<const char*>(text), length);
}

} // namespace

namespace PageWriter {

QString rebuild(const QString& html)
{
    QByteArray bytes = html.toUtf8();
    // The parser reads a zero byte as the end of its input.
    bytes.replace('\0', "\xef\xbf\xbd");
    if (bytes.isEmpty())
        bytes = " ";
    bytes = withFewAttributes(bytes);
    std::optional<Writer> writer;
    const HtmlEvents events{startElement, endElement, characters, true};
    if (!parseHtml(bytes, events, [&writer](htmlParserCtxtPtr context) {
            context->_private = &writer.emplace(context);
        }))
        return {};
    return writer->page();
}

} // namespace PageWriter
