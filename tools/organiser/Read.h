#pragma once

#include <QStringList>

namespace organiser {

// `larkway-organiser read IMAGE…`: the codes in pictures of a sheet, as the app's scanner reads
// them. One line per code, "FILE: TEXT" with the text the scanner hands on, or "FILE: no code";
// a file that is no picture is named on stderr. Returns the exit status: 1 when a file could not
// be read, 0 otherwise.
int readImages(const QStringList& paths);

// The verb's arguments after "read": --help prints `usage`, no image is a usage error (2).
int readCommand(int argc, char** argv, const char* usage);

} // namespace organiser
