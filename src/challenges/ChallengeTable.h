#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

class PagePictures;
class QAbstractItemView;

#include "challenges/ChallengeRow.h"

// What one cell of the challenge list shows, in the cell's own coordinates.
struct ChallengeCell {
    static constexpr QRect webFrame{0, 5, 250, 50}; // the row's page; not clipped
    static constexpr QRect iconFrame{255, 10, 25, 25};
    static constexpr QRect markFrame{280, 10, 25, 25};

    QString html;   // the row text in the description page frame
    QString icon;   // the category's image; empty for none
    QString mark;   // "uncheck.png", "check.png", "info.png" or empty
    bool separator; // "notepad_line.png" along the top: every row but the first
    bool yellow;    // a rule row's background
};

// The cell for `row` at position `index` of the list.
ChallengeCell challengeCell(const ChallengeRow& row, int index);

// The list's rows for the view, with their heights worked out once per reload, so scrolling
// never measures text again.
class ChallengeTableModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { CellRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void reload(const QList<ChallengeRow>& rows, const QList<int>& heights);
    // Puts rows on top of those held, without resetting the view.
    void prepend(const QList<ChallengeRow>& rows, const QList<int>& heights);
    // Puts `rows` in place of the `removed` rows from `first` on, without resetting the view.
    void splice(int first, int removed, const QList<ChallengeRow>& rows, const QList<int>& heights);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const ChallengeRow& rowAt(int index) const { return rows[index]; }
    // The category and done state a screen reader says after the row's text.
    static QString spokenState(const ChallengeRow& row);

private:
    QList<ChallengeRow> rows;
    QList<int> heights;
};

// Paints each cell on screen from its ChallengeCell; nothing is kept per row.
class ChallengeCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Repaints `view` as web pictures arrive; `pictures` none: only the app's own show.
    ChallengeCellDelegate(QAbstractItemView* view, PagePictures* pictures);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    PagePictures* pictures;
};
