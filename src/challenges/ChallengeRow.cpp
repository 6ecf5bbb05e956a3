/*
 * Turns the values of one database result into the list of texts that makes up a row, and answers
 * questions about such rows. The category decides whether there is a row and what stands in its
 * answer position, and check-ins get two coordinates added at the end. The order of the values
 * must match RowField, since rows are read by position.
 */
#include "challenges/ChallengeRow.h"

#include "platform/Console.h"

ChallengeRow challengeRow(qint64 id, const QString& category, qint64 points, const QString& title,
                          const QString& description, const QString& answer, qint64 codeId,
                          const QString& code)
{
    const auto row = [&](const QString& shownAnswer) {
        return ChallengeRow{title,
                            QString::number(id),
                            description,
                            category,
                            shownAnswer,
                            QString::number(points),
                            QString::number(codeId)};
    };
    if (category == Category::photo || category == Category::actpic || category == Category::draw) {
        Console::log(QStringLiteral("chlgTitle: ") + title);
        return row(answer);
    }
    if (category == Category::trivia || category == Category::multi || category == Category::action)
        return row(answer);
    // The seven common values plus two coordinates fill positions 0 to 8. Both coordinates are
    // present even for a bad code, so the row's length does not depend on it.
    if (category == Category::chkin)
        return row(answer) + checkInCoordinates(code);
    if (category == Category::rule)
        return row(notApplicable);
    return {};
}

bool isListedCategory(const QString& category)
{
    // Has to name the same categories that challengeRow gives a row. The list screen counts on one
    // shown row for each row read, and rebuilds the whole list when the numbers differ.
    for (const QString& listed : {Category::photo, Category::actpic, Category::draw,
                                  Category::trivia, Category::multi, Category::action,
                                  Category::chkin, Category::rule})
        if (category == listed)
            return true;
    return false;
}

ChallengeRow placeholderRow(const QString& message)
{
    // Points and code ID are absent here, so positions from 5 on must be read with value(), which
    // gives empty text past the end.
    return {message, notApplicable, notApplicable, notApplicable, notApplicable};
}

QStringList checkInCoordinates(const QString& code)
{
    // Empty fields are kept by split, so positions hold: a|b|||e|f|51.5|7.2 has eight fields and
    // gives 51.5 and 7.2.
    const QStringList fields = code.split(QLatin1Char('|'));
    if (fields.size() < 8)
        return {QString(), QString()};
    return {fields[6], fields[7]};
}

QString rowText(const ChallengeRow& row)
{
    return row.value(RowField::category) == Category::rule ? row.value(RowField::description)
                                                           : row.value(RowField::title);
}
