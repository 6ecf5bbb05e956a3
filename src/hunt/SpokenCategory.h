#pragma once

#include <QString>

// A row's category as a screen reader says it ("trivia" is "Trivia", "chkin" "Check-in"); empty
// for a category that is not one of the hunt's.
QString spokenCategory(const QString& category);
