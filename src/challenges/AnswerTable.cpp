/*
 * Feeds and paints the list of multiple-choice answers. reload gives the model the texts and the
 * chosen one; data builds an AnswerCell for a row when asked, and the delegate's paint fetches it
 * through CellRole to draw the page, the check mark and the separator. The choice is kept as text,
 * not as a row number, so two answers with the same text would both be checked.
 */
#include "challenges/AnswerTable.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

#include "challenges/HtmlCell.h"
#include "ui/AppFonts.h"
#include "ui/DescriptionPage.h"
#include "ui/ImageNamed.h"
#include "ui/PageText.h"

// Lets an AnswerCell travel in a QVariant from the model to the delegate.
Q_DECLARE_METATYPE(AnswerCell)

AnswerCell answerCell(const QStringList& answers, int index, const QString& chosen)
{
    // An index outside the list gives an empty text instead of a failure.
    const QString answer = answers.value(index);
    // Compared as stored; only what is shown has its escaped quotes replaced.
    return {DescriptionPage::replaceEscapedQuotes(answer), answer == chosen, index > 0};
}

void AnswerTableModel::reload(const QStringList& newAnswers, const QString& newChosen)
{
    // Both fields change inside the reset, so attached views ask for the rows anew and see answers
    // and choice together.
    beginResetModel();
    answers = newAnswers;
    chosen = newChosen;
    endResetModel();
}

int AnswerTableModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a row has no rows under it.
    return parent.isValid() ? 0 : int(answers.size());
}

QVariant AnswerTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= answers.size())
        return {};
    // This is the stored text, escaped quotes included; the cell and the accessible text have them
    // replaced.
    if (role == Qt::DisplayRole)
        return answers[index.row()];
    if (role == CellRole)
        return QVariant::fromValue(answerCell(answers, index.row(), chosen));
    // An answer is a little page of its own; the check mark is the picked one.
    if (role == Qt::AccessibleTextRole)
        return PageText::plainText(answerCell(answers, index.row(), chosen).html);
    if (role == Qt::AccessibleDescriptionRole)
        return answers[index.row()] == chosen ? tr("Chosen") : QString();
    return {};
}

AnswerCellDelegate::AnswerCellDelegate(QAbstractItemView* view, PagePictures* pictures)
    : QStyledItemDelegate(view), pictures(pictures)
{
    HtmlCell::repaintOnArrival(view, pictures);
}

void AnswerCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const auto cell = index.data(AnswerTableModel::CellRole).value<AnswerCell>();
    const QRect bounds = option.rect;
    // The view goes on using this painter, so the clip, hint and pen set below must be undone at
    // the end.
    painter->save();
    painter->setClipRect(bounds);
    painter->setRenderHint(QPainter::Antialiasing);
    // The answers' pages name no font; they show in the app's body face.
    static const QFont pageFont = AppFonts::font(AppFonts::body, 16);
    // webFrame is relative to the cell: for a row whose corner is at (0, 84) the page starts at
    // (10, 84).
    HtmlCell::paint(*painter, cell.html, AnswerCell::webFrame.translated(bounds.topLeft()), true,
                    pageFont, pictures);
    if (cell.checked) {
        // The table's check-mark accessory.
        const QPointF at(bounds.right() - 30, bounds.top() + bounds.height() / 2.0);
        QPainterPath tick;
        // The tick starts at half height, dips 6 and rises to 7 above its start, ending 15 short
        // of the right edge.
        tick.moveTo(at + QPointF(0, 0));
        tick.lineTo(at + QPointF(5, 6));
        tick.lineTo(at + QPointF(15, -7));
        painter->setPen(
            QPen(QColor(0x2f, 0x5d, 0x3a), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(tick);
    }
    if (cell.separator) {
        const QPixmap line = imageNamed(QStringLiteral("notepad_line.png"));
        painter->drawPixmap(QRect(bounds.left(), bounds.top(), bounds.width(),
                                  int(line.deviceIndependentSize().height())),
                            line);
    }
    painter->restore();
}

QSize AnswerCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height stays 42 however long the answer is.
    return QSize(option.rect.width(), AnswerCell::height);
}
