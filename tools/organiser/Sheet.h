#pragma once

#include <QList>
#include <QPageSize>
#include <QString>

struct Hunt;

// One code as it goes on paper: the cover's start and quest codes, then every printed code.
struct SheetCode {
    QString label;    // the big line: a title, a prize's name, "+5 points"
    QString category; // the small line
    QString record;
    QString fileName; // its picture in --images: "03-trivia-bridge-riddle.png"
};

// The start and quest codes the hunt asks for, then its printed codes, in file order.
QList<SheetCode> coverCodes(const Hunt& hunt);
QList<SheetCode> cardCodes(const Hunt& hunt);

struct SheetLayout {
    QPageSize::PageSizeId paper = QPageSize::A4;
    int cardsPerPage = 6; // 6 or 8
};

// The printable PDF: a cover with the start and quest codes large, then the printed codes as
// cards with cut marks. Returns an empty text, or what went wrong.
QString writeSheet(const Hunt& hunt, const QString& path, const SheetLayout& layout);

// One PNG per code of the sheet in `folder`, for a scanner's Open Image.
QString writeCodeImages(const Hunt& hunt, const QString& folder);
