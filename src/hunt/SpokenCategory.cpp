/*
 * Looks a category up in a fixed table and returns its spoken name, translated at the time of the
 * call.
 */
#include "hunt/SpokenCategory.h"

#include <QCoreApplication>

QString spokenCategory(const QString& category)
{
    // QT_TRANSLATE_NOOP only marks the words for the translation tools; the table keeps the source
    // text.
    static const struct {
        const char* category;
        const char* spoken;
    } names[] = {
        {"trivia", QT_TRANSLATE_NOOP("Category", "Trivia")},
        {"multi", QT_TRANSLATE_NOOP("Category", "Multiple choice")},
        {"action", QT_TRANSLATE_NOOP("Category", "Action")},
        {"actpic", QT_TRANSLATE_NOOP("Category", "Picture action")},
        {"photo", QT_TRANSLATE_NOOP("Category", "Photo")},
        {"draw", QT_TRANSLATE_NOOP("Category", "Drawing")},
        {"chkin", QT_TRANSLATE_NOOP("Category", "Check-in")},
        {"rule", QT_TRANSLATE_NOOP("Category", "Rule")},
        {"points", QT_TRANSLATE_NOOP("Category", "Points")},
        {"prize", QT_TRANSLATE_NOOP("Category", "Prize")},
    };
    // The match is exact, case included: "Trivia" finds nothing and gives the empty string.
    for (const auto& each : names)
        if (category == QLatin1String(each.category))
            return QCoreApplication::translate("Category", each.spoken);
    return {};
}
