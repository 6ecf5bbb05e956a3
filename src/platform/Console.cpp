/*
 * Writes lines to Qt's info log without the quotes QDebug puts around strings.
 */
#include "platform/Console.h"

#include <QDebug>

void Console::log(const QString& line)
{
    qInfo().noquote() << line;
}
