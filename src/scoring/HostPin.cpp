/*
 * Makes and checks salted PBKDF2-SHA256 digests of a PIN. Making one derives a key and writes
 * scheme, iterations, salt and key into one string; checking parses that string, derives again
 * with the same salt and iterations and compares the keys. Nothing here keeps state.
 */
#include "scoring/HostPin.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace HostPin {

namespace {

const QString scheme = QStringLiteral("pbkdf2-sha256");
constexpr int keyLength = 32;
// A check runs off the main thread; still, a setting may not make it last seconds (this many
// take about 0.2-0.4 s here).
constexpr int maxIterations = 100'000;

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Fills `parsed` from a setting of exactly four parts split at '$', a character base64 never uses.
// The salt must not be empty and the key must decode to 32 bytes. On false `parsed` may be half
// filled, so read it only after true.
bool parse(const QString& setting, Parsed& parsed)
{
    const QStringList parts = setting.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != scheme)
        return false;
    bool ok = false;
    parsed.iterations = parts[1].toInt(&ok);
    if (!ok || parsed.iterations < 1 || parsed.iterations > maxIterations)
        return false;
    const auto strict = QByteArray::AbortOnBase64DecodingErrors;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), strict);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), strict);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != keyLength)
        return false;
    parsed.salt = salt.decoded;
    parsed.key = key.decoded;
    return true;
}

QByteArray derive(const QString& pin, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt,
                                              iterations, keyLength);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

QString digest(const QString& pin)
{
    // Four 32-bit words give a 16-byte salt, which base64 writes as 24 characters.
    quint32 words[4];
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    return digest(pin, QByteArray(reinterpret_cast<const char*>(words), sizeof words));
}

// For the result to pass parse(), `iterations` must lie between 1 and maxIterations and `salt`
// must hold at least one byte.
QString digest(const QString& pin, const QByteArray& salt, int iterations)
{
    return scheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(derive(pin, salt, iterations).toBase64());
}

// Looks at the form only and derives no key, so it is cheap enough for the main thread.
bool isDigest(const QString& setting)
{
    Parsed parsed;
    return parse(setting, parsed);
}

bool matches(const QString& setting, const QString& pin)
{
    Parsed parsed;
    if (!parse(setting, parsed))
        return false;
    return sameBytes(derive(pin, parsed.salt, parsed.iterations), parsed.key);
}

} // namespace HostPin
