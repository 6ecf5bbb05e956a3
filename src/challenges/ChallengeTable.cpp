/*
 * Supplies the challenge list's rows to the view and paints them. The model holds each row beside
 * its height, measured beforehand by the list screen, and builds the cell to draw only when asked
 * for it. The delegate fetches that cell through CellRole and paints it at fixed frames within the
 * row. The two lists in the model must stay equally long, so every change touches both.
 */
#include "challenges/ChallengeTable.h"

#include <QAbstractItemView>
#include <QPainter>

#include "challenges/HtmlCell.h"
#include "hunt/SpokenCategory.h"
#include "ui/AppFonts.h"
#include "ui/DescriptionPage.h"
#include "ui/ImageNamed.h"
#include "ui/PageText.h"

// Lets a cell travel inside a QVariant from the model's data to the delegate's paint.
Q_DECLARE_METATYPE(ChallengeCell)

namespace {

const QString separatorImage = QStringLiteral("notepad_line.png");
const QColor ruleYellow(255, 236, 128);

QString categoryIcon(const QString& category)
{
    static const QList<std::pair<QString, QString>> icons = {
        {Category::action, QStringLiteral("action.png")},
        {Category::trivia, QStringLiteral("question.png")},
        {Category::photo, QStringLiteral("photo.png")},
        {Category::actpic, QStringLiteral("bringback.png")},
        {Category::draw, QStringLiteral("draw.png")},
        {Category::multi, QStringLiteral("multiple_choice.png")},
        {Category::chkin, QStringLiteral("checkin.png")},
    };
    for (const auto& [name, image] : icons)
        if (name == category)
            return image;
    // Rules and the placeholder have no icon; the empty name makes paint skip the picture.
    return {};
}

QString stateMark(const ChallengeRow& row)
{
    const QString answer = row.value(RowField::answer);
    // The answer text doubles as the state: null is open, N/A has no state to show, and any other
    // text counts as answered.
    if (answer == notAnswered)
        return QStringLiteral("uncheck.png");
    if (answer == notApplicable)
        return row.value(RowField::category) == Category::rule ? QStringLiteral("info.png")
                                                               : QString();
    return QStringLiteral("check.png");
}

} // namespace

// Rules and placeholders carry N/A as their answer, so neither Done nor Not done is said for them.
QString ChallengeTableModel::spokenState(const ChallengeRow& row)
{
    // What the row's icon and mark show: the category, and whether it is done.
    QStringList parts;
    if (const QString category = spokenCategory(row.value(RowField::category)); !category.isEmpty())
        parts << category;
    const QString answer = row.value(RowField::answer);
    if (answer == notAnswered)
        parts << tr("Not done");
    else if (answer != notApplicable && !answer.isEmpty())
        parts << tr("Done");
    return parts.join(QStringLiteral(", "));
}

// The separator lies on a row's top edge, so the first row goes without one.
ChallengeCell challengeCell(const ChallengeRow& row, int index)
{
    // The list shows the text as stored: \' stays as it is here, unlike on the detail screens.
    return {DescriptionPage::html(rowText(row)), categoryIcon(row.value(RowField::category)),
            stateMark(row), index > 0, row.value(RowField::category) == Category::rule};
}

void ChallengeTableModel::reload(const QList<ChallengeRow>& newRows, const QList<int>& newHeights)
{
    beginResetModel();
    rows = newRows;
    heights = newHeights;
    endResetModel();
}

void ChallengeTableModel::prepend(const QList<ChallengeRow>& newRows, const QList<int>& newHeights)
{
    // An empty list has to leave early, because the insert would otherwise be announced as rows 0
    // to -1.
    if (newRows.isEmpty())
        return;
    beginInsertRows({}, 0, int(newRows.size()) - 1);
    rows = newRows + rows;
    heights = newHeights + heights;
    endInsertRows();
}

// Replaces `removed` rows from `first` on by the new ones. The range must lie within the rows
// held, and there must be one height for each new row.
void ChallengeTableModel::splice(int first, int removed, const QList<ChallengeRow>& newRows,
                                 const QList<int>& newHeights)
{
    // One row for one of the same height: only that row is drawn again.
    if (removed == 1 && newRows.size() == 1 && heights.value(first) == newHeights.first()) {
        rows[first] = newRows.first();
        emit dataChanged(index(first), index(first));
        return;
    }
    if (removed > 0) {
        // Qt takes the last row inclusively: removing 2 rows from row 3 on is announced as 3 to 4.
        // The lists may change only between the begin and end calls.
        beginRemoveRows({}, first, first + removed - 1);
        rows.remove(first, removed);
        heights.remove(first, removed);
        endRemoveRows();
    }
    if (newRows.isEmpty())
        return;
    beginInsertRows({}, first, first + int(newRows.size()) - 1);
    for (qsizetype i = 0; i < newRows.size(); ++i) {
        rows.insert(first + i, newRows[i]);
        heights.insert(first + i, newHeights[i]);
    }
    endInsertRows();
}

int ChallengeTableModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : int(rows.size());
}

QVariant ChallengeTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return rowText(rows[index.row()]);
    case Qt::SizeHintRole:
        // The width is left at 0 because only the delegate knows the view's width, and it fills
        // that in.
        return QSize(0, heights.value(index.row()));
    case Qt::AccessibleTextRole:
        // What the row shows, as text: titles and rules may be markup.
        return PageText::plainText(challengeCell(rows[index.row()], index.row()).html);
    case Qt::AccessibleDescriptionRole:
        return spokenState(rows[index.row()]);
    case CellRole:
        // Built from the row's present index, so a former first row gains its separator once
        // others are put above it, with no change to what is stored.
        return QVariant::fromValue(challengeCell(rows[index.row()], index.row()));
    default:
        return {};
    }
}

ChallengeCellDelegate::ChallengeCellDelegate(QAbstractItemView* view, PagePictures* pictures)
    : QStyledItemDelegate(view), pictures(pictures)
{
    HtmlCell::repaintOnArrival(view, pictures);
}

void ChallengeCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const auto cell = index.data(ChallengeTableModel::CellRole).value<ChallengeCell>();
    const QRect bounds = option.rect;
    painter->save();
    // The text's frame has a fixed size whatever the row's height, so without the clip a short row
    // could draw over its neighbours.
    painter->setClipRect(bounds);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The fill comes first, as anything painted before it would be covered.
    if (cell.yellow)
        painter->fillRect(bounds, ruleYellow);
    HtmlCell::paint(*painter, cell.html, ChallengeCell::webFrame.translated(bounds.topLeft()),
                    false, AppFonts::font(AppFonts::body, 14), pictures);
    if (!cell.icon.isEmpty())
        painter->drawPixmap(ChallengeCell::iconFrame.translated(bounds.topLeft()),
                            imageNamed(cell.icon));
    if (!cell.mark.isEmpty())
        painter->drawPixmap(ChallengeCell::markFrame.translated(bounds.topLeft()),
                            imageNamed(cell.mark));
    if (cell.separator) {
        // The height is taken in device-independent pixels: a picture 4 pixels high made for a
        // ratio of 2 is drawn 2 high. The width is stretched to the row.
        const QPixmap line = imageNamed(separatorImage);
        painter->drawPixmap(QRect(bounds.left(), bounds.top(), bounds.width(),
                                  int(line.deviceIndependentSize().height())),
                            line);
    }
    // The view uses one painter for its rows, so the clip set above must not carry over to the
    // next one.
    painter->restore();
}

QSize ChallengeCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    return QSize(option.rect.width(), index.data(Qt::SizeHintRole).toSize().height());
}
