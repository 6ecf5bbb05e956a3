#pragma once

#include <QByteArrayView>

namespace organiser {

// toml++ builds a table for every part of a dotted key or header and recurses through them, so a
// few thousand parts (`a.a.a…= 1`, `[a.a.a…]`, arrays and inline tables inside each other) run it
// out of stack. This reads just enough TOML (strings, comments, quoted keys, brackets) to tell
// how deep each key, header and value sits before toml++ sees the text.
namespace TomlNesting {

// Far deeper than any hunt file (a code's answers sit at depth 3), far shallower than a stack.
inline constexpr int maxDepth = 64;

// The line (from 1) of the first key, header or value nested deeper than `limit`; 0 if none.
int lineTooDeep(QByteArrayView text, int limit = maxDepth);

} // namespace TomlNesting

} // namespace organiser
