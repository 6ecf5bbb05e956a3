#pragma once

#include <QString>

// Logo and picture-logo names come from scanned codes and become files in the documents folder
// and path segments of the logo address. The only names accepted are plain file names that
// cannot stand for another file the app keeps there (the quest database, the outbox and their
// journals, the log file, the judgements, a challenge's "<id>.png" picture) and that every file
// system can hold. A refused name is an unreachable logo for every caller: nothing fetched,
// written or opened.
bool isLogoFileName(const QString& name);
