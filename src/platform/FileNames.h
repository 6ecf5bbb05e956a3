#pragma once

#include <QString>

// Names from outside (scanned codes) that become file names in the documents folder must be a
// plain name: not empty, no '/' or '\', not "." or "..", no control characters.
bool isPlainFileName(const QString& name);
