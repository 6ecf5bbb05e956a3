#pragma once

#include <QRect>
#include <QString>

class QAbstractItemView;
class QPushButton;
class QWidget;

// Controls the challenge list and its screens share, in the app's paper look.
namespace ChallengeControls {

// A rounded green button with a caption.
QPushButton* actionButton(QWidget* screen, const QString& caption, const QRect& frame);

// A table of rows that scroll by touch, wheel or pen, with a slim scroll indicator over the rows'
// right edge instead of a desktop scroll bar beside them.
void makeTable(QAbstractItemView* table);

} // namespace ChallengeControls
