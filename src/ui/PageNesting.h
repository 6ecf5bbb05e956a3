#pragma once

#include <QString>

// The rich-text engine's parse and layout grow with the square of how deeply elements nest, on
// the main thread. A page from a code or a feed may nest as deep as its length allows, so the
// copy that is drawn keeps at most `maxDepth` open elements: a start tag deeper than that is left
// out together with its end tag, and its text stays where it was, in the styling of the
// elements around it. Tables nest at most `maxTables` deep, and a page keeps at most `maxCells`
// table rows and cells and `maxItems` list items: the text of the ones past that joins the last
// one kept. Pages within these limits come back unchanged.
namespace PageNesting {

inline constexpr int maxDepth = 32;
inline constexpr int maxTables = 2;   // a table inside a table, no deeper
inline constexpr int maxCells = 600;  // rows and cells of all the page's tables
inline constexpr int maxItems = 1000; // list items of all the page's lists

QString flatten(const QString& html, int depth = maxDepth);

} // namespace PageNesting
