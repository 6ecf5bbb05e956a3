#pragma once

#include <QString>

// The text of a page as a screen reader reads it: the page is first written again by the page
// writer (so what is read is what is drawn), then its text taken in order, blocks on lines of
// their own, blanks run together. Script, style and the head are no text.
namespace PageText {

QString plainText(const QString& html);

} // namespace PageText
