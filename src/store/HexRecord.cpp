#include "store/HexRecord.h"

#include <QByteArray>
#include <QStringDecoder>

#include <array>

namespace {

constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isScanfSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// What sscanf("%x") makes of a two-character text, low byte only: leading blank, optional sign,
// the digits that follow ("0x" has none after its prefix); no digit gives 0.
unsigned int scanOddPair(char first, char second)
{
    const int high = hexDigit(first);
    const int low = hexDigit(second);
    if (high >= 0)
        return low >= 0 ? unsigned(high * 16 + low) : unsigned(high);
    if (low < 0)
        return 0;
    if (isScanfSpace(first) || first == '+')
        return unsigned(low);
    if (first == '-')
        return unsigned(-low) & 0xFFu;
    return 0;
}

unsigned int scanHexPair(char first, char second)
{
    // Two hex digits, nearly every pair, are looked up; the rest are read as sscanf reads them.
    static constexpr auto digits = [] {
        std::array<signed char, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[c] = static_cast<signed char>(hexDigit(char(c)));
        return table;
    }();
    const int high = digits[uchar(first)];
    const int low = digits[uchar(second)];
    if ((high | low) >= 0)
        return unsigned(high * 16 + low);
    return scanOddPair(first, second);
}

// Bytes above 127: UTF-8 when the whole payload is valid UTF-8, else Latin-1.
QString textOfBytes(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// `size` characters of hex at `hex`, one byte each (Latin-1).
std::optional<QString> decodePairs(const char* hex, qsizetype size)
{
    if (size % 2 != 0)
        return std::nullopt;
    // Written straight into the text while every byte is ASCII, as nearly every record is.
    QString text(size / 2, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned int value = scanHexPair(hex[2 * i], hex[2 * i + 1]);
        if (value >= 0x80) {
            QByteArray bytes(text.size(), Qt::Uninitialized);
            for (qsizetype j = 0; j < bytes.size(); ++j)
                bytes[j] = char(scanHexPair(hex[2 * j], hex[2 * j + 1]));
            return textOfBytes(bytes);
        }
        out[i] = QChar(char16_t(value));
    }
    return text;
}

} // namespace

std::optional<QString> stringFromHexString(const QString& hex)
{
    const QByteArray latin = hex.toLatin1();
    return decodePairs(latin.constData(), latin.size());
}

std::optional<QString> stringFromHexString(QByteArrayView utf8Hex)
{
    for (const char c : utf8Hex)
        if (uchar(c) >= 0x80)
            return stringFromHexString(QString::fromUtf8(utf8Hex));
    return decodePairs(utf8Hex.data(), utf8Hex.size());
}

QString hexStringFromString(const QString& record)
{
    return QString::fromLatin1(record.toUtf8().toHex());
}
