#pragma once

#include <QString>

// The rich-text engine's parse and layout grow with the square of how deeply elements nest, on
// the main thread. A page from a code or a feed may nest as deep as its length allows, so the
// copy that is drawn keeps at most `maxDepth` open elements: a start tag deeper than that is left
// out together with its end tag, and its text stays where it was, in the styling of the
// elements around it. Pages nested no deeper come back unchanged.
namespace PageNesting {

inline constexpr int maxDepth = 32;

QString flatten(const QString& html, int depth = maxDepth);

} // namespace PageNesting
