/*
 * Runs libxml2's HTML parser once over a byte buffer, passing its events to the caller's functions
 * through a handler table on the stack.
 */
#include "ui/HtmlParse.h"

#include <libxml/parserInternals.h>

#include <algorithm>
#include <climits>
#include <cstring>

bool parseHtml(const QByteArray& bytes, const HtmlEvents& events,
               const std::function<void(htmlParserCtxtPtr)>& begin)
{
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    Q_UNUSED(initialised);

    // The parser takes an int length, so a buffer longer than INT_MAX is parsed only up to that
    // many bytes.
    htmlParserCtxtPtr context = htmlCreateMemoryParserCtxt(
        bytes.constData(), int(std::min<qsizetype>(bytes.size(), INT_MAX)));
    if (!context)
        return false;
    htmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.startElement = events.startElement;
    handler.endElement = events.endElement;
    handler.characters = events.characters;
    if (events.whitespaceIsText)
        handler.ignorableWhitespace = events.characters;
    handler.cdataBlock = events.characters;
    handler.initialized = 1;
    // Freeing the context also frees the table it points to, so its own is kept here and put back
    // before htmlFreeParserCtxt(), which must not be handed the stack one.
    htmlSAXHandlerPtr own = context->sax;
    context->sax = &handler;
    // Every callback gets the parser's context, so a reader can keep the parser's stack short.
    context->userData = context;
    begin(context);
    htmlCtxtUseOptions(context, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                    HTML_PARSE_IGNORE_ENC | HTML_PARSE_NODEFDTD);
    xmlSwitchEncoding(context, XML_CHAR_ENCODING_UTF8);
    htmlParseDocument(context);
    context->sax = own;
    htmlFreeParserCtxt(context);
    return true;
}
