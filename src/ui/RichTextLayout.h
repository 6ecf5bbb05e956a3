#pragma once

#include <QString>

// Browser layout the rich-text engine does not do by itself, spelled out in terms it does:
// - an element styled "display: block" (the pages' header labels) becomes a full-width table
//   whose cell carries the element's style, so its background image spans the line as it would
//   in a browser;
// - a div styled "display: inline" becomes a span, so it stays in its line and keeps its
//   background colour;
// - text after the closing html tag moves to the end of the body, where a browser puts it, so it
//   gets the body's font.
// Only the copy that is drawn goes through this; the page text a view keeps is unchanged.
QString richTextLayout(const QString& html);
