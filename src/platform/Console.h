#pragma once

#include <QString>

// The platform console. The line is data: percent signs and the like are printed as they stand.
namespace Console {
void log(const QString& line);
}
