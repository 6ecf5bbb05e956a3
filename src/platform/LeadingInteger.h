#pragma once

#include <QString>

// The platform's leading-integer reading of text: leading blanks skipped, an optional sign and
// the digits after it taken; text with no number gives 0. Saturates instead of overflowing.
qint64 leadingInteger(const QString& text);
