#pragma once

#include <QByteArray>
#include <QString>

// The host PIN that guards the approval screen on a shared phone. The setting never holds the
// PIN itself, only a salted PBKDF2 digest of it ("pbkdf2-sha256$iterations$salt$key", salt and key
// in base64), made with `larkway --hash-host-pin`.
namespace HostPin {

inline constexpr int defaultIterations = 20000;

// A digest of `pin` with a fresh random salt.
QString digest(const QString& pin);
QString digest(const QString& pin, const QByteArray& salt, int iterations = defaultIterations);

// Whether `setting` is a digest this program can check.
bool isDigest(const QString& setting);
// Whether `pin` is the PIN `setting` was made from. A setting that is no digest matches nothing.
bool matches(const QString& setting, const QString& pin);

} // namespace HostPin
