#pragma once

#include <QByteArray>

#include <libxml/HTMLparser.h>

#include <functional>

// One run of libxml2's HTML parser over a page of UTF-8 bytes, as the page writer and the page
// text read pages: nothing fetched, nothing printed, every callback handed the parser's context.
struct HtmlEvents {
    startElementSAXFunc startElement = nullptr;
    endElementSAXFunc endElement = nullptr;
    charactersSAXFunc characters = nullptr;
    bool whitespaceIsText = false; // blanks the parser calls ignorable reach `characters` too
};

// `begin` is called with the context before the first event, to hang the reader on its
// `_private`. False when no parser could be made (nothing was called).
bool parseHtml(const QByteArray& bytes, const HtmlEvents& events,
               const std::function<void(htmlParserCtxtPtr)>& begin);
