#pragma once

#include <QByteArrayView>
#include <QStringView>

// The platform's leading-integer reading of text: leading blanks skipped, an optional sign and
// the digits after it taken; text with no number gives 0. Saturates at the 32-bit limits
// (-2147483648 and 2147483647) instead of overflowing.
qint64 leadingInteger(QStringView text);
// The same for text given as UTF-8 bytes, read as its QString would be.
qint64 leadingInteger(QByteArrayView utf8);
