#include "platform/LeadingInteger.h"

#include <QString>

#include "platform/AppLimits.h"

namespace {

char16_t unit(QStringView text, qsizetype i)
{
    return text[i].unicode();
}

char16_t unit(QByteArrayView text, qsizetype i)
{
    return uchar(text[i]);
}

// The optional sign and the digits from `i` on.
template <typename Text> qint64 numberFrom(const Text& text, qsizetype i)
{
    bool negative = false;
    if (i < text.size() && (unit(text, i) == u'-' || unit(text, i) == u'+')) {
        negative = unit(text, i) == u'-';
        ++i;
    }
    // The phone reads numbers as 32-bit integers; totals of them then fit in 64 bits.
    constexpr qint64 highest = AppLimits::largestNumber;
    constexpr qint64 lowest = AppLimits::smallestNumber;
    qint64 value = 0;
    for (; i < text.size() && unit(text, i) >= u'0' && unit(text, i) <= u'9'; ++i) {
        value = value * 10 + (unit(text, i) - u'0');
        if (value > highest + 1)
            break; // saturated either way; no need to read on
    }
    if (negative)
        return value > -lowest ? lowest : -value;
    return value > highest ? highest : value;
}

} // namespace

qint64 leadingInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return numberFrom(text, i);
}

qint64 leadingInteger(QByteArrayView utf8)
{
    qsizetype i = 0;
    while (i < utf8.size() && uchar(utf8[i]) < 0x80 && QChar::isSpace(uchar(utf8[i])))
        ++i;
    // ASCII reads the same in both forms; a non-ASCII character here (a blank, say) is read
    // as text.
    if (i < utf8.size() && uchar(utf8[i]) >= 0x80)
        return leadingInteger(QString::fromUtf8(utf8));
    return numberFrom(utf8, i);
}
