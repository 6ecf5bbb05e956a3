#pragma once

#include <QString>

// Every page a view draws is written here, never handed over as it came: the markup (from a code,
// a feed, a team or the app) is parsed by libxml2's HTML parser and a new page is written from
// what it read. Only the elements and attributes below are written, each value checked and every
// text escaped; anything else is left out and its text kept (script and style contents, and the
// head, are not text). The limits hold as the page is written, whatever the markup's spelling:
//  - at most `maxDepth` elements open at once; deeper ones are left out, their text stays in the
//    element around them;
//  - tables at most `maxTables` deep, rows at most `maxColumns` wide, and at most `maxCells` rows
//    and cells and `maxItems` list items on a page; the text of the ones past that joins the
//    last one kept;
//  - at most `maxBlocks` paragraphs, divs, headings and rules (the engine's cost per block is
//    high), past that their text joins the last one;
//  - at most `maxPictures` pictures, row spans of at most `maxSpan`, font sizes up to
//  `maxFontPixels`;
//  - a word longer than 64 characters gets a zero-width space every 64, where a line may break.
// Elements: a b big blockquote br center cite code dd del div dl dt em font h1-h6 hr i img ins
// kbd label li ol p pre q s samp small span strike strong sub sup table td th tr tt u ul var.
// Attributes: a href, name; img src, width, height, align; font color, size; table border,
// cellspacing, cellpadding, width, bgcolor, align; tr, td, th bgcolor, align, valign (td, th also
// colspan, rowspan, width); p, div, h1-h6 align; ol type, start; style on every element, with its
// colours, font, text alignment and decoration, white-space, padding, margin and background
// picture. A page's own `body {...}` style rule keeps its font and colours.
// What browsers read more loosely than the rich-text engine is written out in its terms: a
// font size without unit is pixels, "128px" as an image size is 128, a label styled
// "display: block" is a full-width band (a one-cell table), a div styled "display: inline" a span.
namespace PageWriter {

inline constexpr int maxDepth = 32;
inline constexpr int maxTables = 2;   // a table inside a table, no deeper
inline constexpr int maxCells = 600;  // rows and cells of all the page's tables
inline constexpr int maxItems = 1000; // list items of all the page's lists
inline constexpr int maxPictures = 200;
inline constexpr int maxBlocks = 2000; // paragraphs, divs, headings, rules of a page
inline constexpr int maxSpan = 20;     // rows a cell spans
inline constexpr int maxColumns = 16;  // columns of a row, spans counted
inline constexpr int maxFontPixels = 96;

QString rebuild(const QString& html);

} // namespace PageWriter
