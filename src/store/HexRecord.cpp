#include "store/HexRecord.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {

int hexDigit(char c)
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
unsigned int scanHexPair(char first, char second)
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

} // namespace

std::optional<QString> stringFromHexString(const QString& hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    const QByteArray latin = hex.toLatin1();
    QByteArray bytes(latin.size() / 2, Qt::Uninitialized);
    bool ascii = true;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned int value = scanHexPair(latin[2 * i], latin[2 * i + 1]);
        ascii = ascii && value < 0x80;
        bytes[i] = char(value);
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

QString hexStringFromString(const QString& record)
{
    return QString::fromLatin1(record.toUtf8().toHex());
}
