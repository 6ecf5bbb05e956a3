/*
 * Turns a page's HTML into plain text by running it through a callback parser. plainText has the
 * page rebuilt, then hands parseHtml three callbacks that share one Reader on its stack, reached
 * through the parser context's _private pointer. Start and end tags keep the hidden count and
 * break lines, while character events append to the text unless that count is above zero.
 */
#include "ui/PageText.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <string>

#include "ui/HtmlParse.h"
#include "ui/PageWriter.h"

namespace {

struct Reader {
    std::string text;
    int hidden = 0; // inside head, style, script or title
    // True at the start, after a blank and after a line break, so further blanks add nothing.
    bool blank = true;

    void lineBreak()
    {
        // A blank before a break has already been added as a space, so it goes first: "a <br> b"
        // becomes "a", a newline, "b". Breaks in a row give one newline, and none opens the text.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        blank = true;
    }
};

bool isHidden(const char* name)
{
    for (const char* each : {"head", "style", "script", "title"})
        if (std::strcmp(name, each) == 0)
            return true;
    return false;
}

// Elements whose text stands on lines of its own.
bool isBlock(const char* name)
{
    for (const char* each :
         {"p",  "div", "br", "li", "tr", "table", "h1", "h2",         "h3",  "h4",     "h5",
          "h6", "hr",  "dd", "dt", "dl", "ul",    "ol", "blockquote", "pre", "center", "body"})
        if (std::strcmp(name, each) == 0)
            return true;
    return false;
}

Reader* readerOf(void* context)
{
    return static_cast<Reader*>(static_cast<htmlParserCtxtPtr>(context)->_private);
}

void startElement(void* context, const xmlChar* name, const xmlChar**)
{
    Reader* reader = readerOf(context);
    const char* tag = reinterpret_cast<const char*>(name);
    if (isHidden(tag))
        ++reader->hidden;
    else if (isBlock(tag))
        reader->lineBreak();
}

void endElement(void* context, const xmlChar* name)
{
    Reader* reader = readerOf(context);
    const char* tag = reinterpret_cast<const char*>(name);
    // A count, since these elements nest: a style inside head goes 1, 2, 1, 0. Below zero, the
    // next hidden element would only bring it back to 0 and its text would show.
    if (isHidden(tag))
        reader->hidden = std::max(0, reader->hidden - 1);
    else if (isBlock(tag))
        reader->lineBreak();
}

void characters(void* context, const xmlChar* bytes, int length)
{
    Reader* reader = readerOf(context);
    if (reader->hidden > 0)
        return;
    for (int i = 0; i < length; ++i) {
        // Bytes of a multi-byte UTF-8 character never equal these blanks, so they are copied as
        // they come and decoded only once the text is whole.
        const char c = char(bytes[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!reader->blank)
                reader->text += ' ';
            reader->blank = true;
        } else {
            reader->text += c;
            reader->blank = false;
        }
    }
}

} // namespace

namespace PageText {

QString plainText(const QString& html)
{
    // Only a page the writer wrote is read here: its markup is the app's own.
    const QByteArray page = PageWriter::rebuild(html).toUtf8();
    if (page.isEmpty())
        return {};
    Reader reader;
    if (!parseHtml(page, {startElement, endElement, characters},
                   [&reader](htmlParserCtxtPtr context) { context->_private = &reader; }))
        return {};
    // The writer's places where a long word may break are no text.
    return QString::fromUtf8(reader.text).remove(QChar(0x200B)).trimmed();
}

} // namespace PageText
