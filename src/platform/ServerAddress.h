#pragma once

#include <QByteArray>
#include <QUrl>

struct Settings;

// An address on the quest server: the configured base with `encodedPath` (already
// percent-encoded, may carry a query) after it. Every address the app builds on that server
// comes from here, so a base with or without its closing '/' means the same.
QUrl questServerAddress(const Settings& settings, const QByteArray& encodedPath);
