#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QStyledItemDelegate>

class PagePictures;
class QAbstractItemView;

// What one row of the multiple-choice answers shows, in the cell's own coordinates.
struct AnswerCell {
    static constexpr QRect webFrame{10, 0, 250, 30}; // the answer as its own page; clipped
    static constexpr int height = 42;

    QString html;   // the answer text itself, \' shown as '
    bool checked;   // the check mark: the row is the picked answer
    bool separator; // "notepad_line.png" along the top: every row but the first
};

AnswerCell answerCell(const QStringList& answers, int index, const QString& chosen);

class AnswerTableModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { CellRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void reload(const QStringList& answers, const QString& chosen);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList answers;
    QString chosen;
};

// Paints the rows on screen; the check mark is drawn at the row's right end.
class AnswerCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Repaints `view` as web pictures arrive; `pictures` none: only the app's own show.
    AnswerCellDelegate(QAbstractItemView* view, PagePictures* pictures);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    PagePictures* pictures;
};
