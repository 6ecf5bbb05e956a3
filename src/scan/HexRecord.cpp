/*
 * Turns pairs of hex digits into bytes and the bytes into text: as ASCII, else as UTF-8 if valid,
 * else as Latin-1.
 */
#include "scan/HexRecord.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstdio>

std::optional<QString> stringFromHexString(const QString& hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    const QByteArray latin = hex.toLatin1();
    QByteArray bytes;
    bytes.reserve(latin.size() / 2);
    bool ascii = true;
    for (qsizetype i = 0; i < latin.size(); i += 2) {
        const char pair[3] = {latin[i], latin[i + 1], '\0'};
        unsigned int value = 0;
        // An unreadable pair becomes a zero byte and the rest is still converted: "zz" gives 0,
        // and "4g" gives 4 because scanning stops at the g.
        if (std::sscanf(pair, "%x", &value) != 1)
            value = 0;
        const char byte = char(value & 0xFF);
        ascii = ascii && (value & 0xFF) < 0x80;
        bytes.append(byte);
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}
