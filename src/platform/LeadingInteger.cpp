#include "platform/LeadingInteger.h"

#include <cstdint>
#include <limits>

qint64 leadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The phone reads numbers as 32-bit integers; totals of them then fit in 64 bits.
    constexpr qint64 highest = std::numeric_limits<std::int32_t>::max();
    constexpr qint64 lowest = std::numeric_limits<std::int32_t>::min();
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > highest + 1)
            break; // saturated either way; no need to read on
    }
    if (negative)
        return value > -lowest ? lowest : -value;
    return value > highest ? highest : value;
}
