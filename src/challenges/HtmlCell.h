#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class PagePictures;
class QAbstractItemView;
class QPainter;

// Table cells draw their little web pages rather than hold a web view each: a list may have
// hundreds of rows, and only the rows on screen are ever painted. The page is laid out exactly as
// a web view of that frame would lay it out, and loads pictures by the rule of `pictures` (none:
// only the app's own), with no base address.
namespace HtmlCell {

// The page's margin around its text, as a browser leaves around a page's body.
inline constexpr int margin = 8;

// Paints `html` laid out in `frame` (relative to the painter). `clip` cuts what overflows the
// frame; otherwise the page may run on below it. Text the page gives no font is in `font`.
void paint(QPainter& painter, const QString& html, const QRect& frame, bool clip, const QFont& font,
           PagePictures* pictures = nullptr);

// Repaints `view` whenever a web picture arrives that one of its cells may show.
void repaintOnArrival(QAbstractItemView* view, PagePictures* pictures);

} // namespace HtmlCell
