// The hex record reader and the leading-integer reading, on any bytes.
#include <QStringDecoder>

#include <cstring>
#include <limits>

#include "FuzzSupport.h"
#include "hunt/CodeInterpreter.h"
#include "platform/LeadingInteger.h"
#include "store/HexRecord.h"

namespace {

bool validUtf8(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes); // decoding happens only on conversion
    return !utf8.hasError();
}

qint32 int32From(const uint8_t* data, size_t size)
{
    quint32 value = 0;
    std::memcpy(&value, data, std::min(size, sizeof value));
    return qint32(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // Any text: odd length gives nothing, even length a record of at most half its length.
    const QString text = QString::fromLatin1(bytes);
    const std::optional<QString> read = stringFromHexString(text);
    FUZZ_CHECK(read.has_value() == (size % 2 == 0));
    if (read)
        FUZZ_CHECK(read->size() <= qsizetype(size / 2));
    // The same bytes as a feed hands them over, read as UTF-8 text: as their QString reads.
    FUZZ_CHECK(stringFromHexString(QByteArrayView(bytes)) ==
               stringFromHexString(QString::fromUtf8(bytes)));
    FUZZ_CHECK(leadingInteger(QByteArrayView(bytes)) == leadingInteger(QString::fromUtf8(bytes)));

    // Bytes written as hex, in either case, read back as they were: byte for byte as Latin-1,
    // or as UTF-8 text when they are valid UTF-8.
    const std::optional<QString> back = stringFromHexString(QString::fromLatin1(bytes.toHex()));
    FUZZ_CHECK(back.has_value());
    if (validUtf8(bytes)) {
        // A leading byte-order mark is no part of the text.
        const QByteArray bom = "\xef\xbb\xbf";
        FUZZ_CHECK(back->toUtf8() == (bytes.startsWith(bom) ? bytes.mid(3) : bytes));
    } else {
        FUZZ_CHECK(back->toLatin1() == bytes);
    }
    FUZZ_CHECK(stringFromHexString(QString::fromLatin1(bytes.toHex().toUpper())) == back);

    // A 32-bit number reads back as itself, whatever follows it that is no digit; any text
    // reads as a 32-bit number.
    const qint64 number = int32From(data, size);
    const QString written = QString::number(number);
    FUZZ_CHECK(leadingInteger(written) == number);
    FUZZ_CHECK(leadingInteger(QStringLiteral("  ") + written + QStringLiteral("|x")) == number);
    const qint64 anyNumber = leadingInteger(text);
    FUZZ_CHECK(anyNumber >= std::numeric_limits<qint32>::min() &&
               anyNumber <= std::numeric_limits<qint32>::max());

    // Points fall inside the code's range and are never 0, unless the range has no such value.
    const qint64 lowest = leadingInteger(text.left(text.size() / 2));
    const qint64 highest = leadingInteger(text.mid(text.size() / 2));
    for (const auto& [low, high] :
         {std::pair{lowest, highest}, std::pair{number, highest}, std::pair{lowest, number}}) {
        const quint32 draw = quint32(number) * 2654435761u;
        const qint64 points = CodeInterpreter::pointsForDraw(low, high, draw);
        if (low > high || (low == 0 && high == 0)) {
            FUZZ_CHECK(points == 0);
        } else {
            FUZZ_CHECK(points != 0);
            FUZZ_CHECK(low <= points && points <= high);
        }
    }
    return 0;
}
