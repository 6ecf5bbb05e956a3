#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Decodes a Quest Code's hex text into its record. Each pair of characters is read the way
// sscanf's "%x" reads it; odd length gives nothing. Bytes above 127 are read as UTF-8 when the
// whole payload is valid UTF-8 (accented titles), otherwise each as its Latin-1 character.
std::optional<QString> stringFromHexString(const QString& hex);
// The same for hex text given as UTF-8 bytes (a feed element's text), read as its QString would
// be; ASCII, the usual case, is read in place.
std::optional<QString> stringFromHexString(QByteArrayView utf8Hex);

// The hex text of a record, as printed codes and the feed carry it: its UTF-8 bytes, two
// lower-case digits each.
QString hexStringFromString(const QString& record);
