#pragma once

#include <QList>
#include <QPageSize>
#include <QString>

namespace organiser {

struct Finding;
struct Hunt;

// One code as it goes on paper: the cover's start and quest codes, then every printed code.
struct SheetCode {
    QString label;    // the big line: a title, a prize's name, "+5 points"
    QString category; // the small line
    QString record;
    QString fileName; // its picture in --images: "03-trivia-bridge-riddle.png"
    int line = 1;     // where the hunt file says it
};

// The start and quest codes the hunt asks for, then its printed codes, in file order.
QList<SheetCode> coverCodes(const Hunt& hunt);
QList<SheetCode> cardCodes(const Hunt& hunt);

struct SheetLayout {
    QPageSize::PageSizeId paper = QPageSize::A4;
    int cardsPerPage = 6; // 6 or 8
};

// Phones read QR modules down to about this size at arm's length; smaller ones blur.
inline constexpr double smallestModule = 0.4; // mm

// What the organiser should know before printing at `layout`: codes whose modules print smaller
// than smallestModule, and names with characters the sheet's fonts lack (printed as boxes).
// Needs a GUI application, for the fonts.
QList<Finding> sheetWarnings(const Hunt& hunt, const SheetLayout& layout);

// The printable PDF: a cover with the start and quest codes large, then the printed codes as
// cards with cut marks. Returns an empty text, or what went wrong.
QString writeSheet(const Hunt& hunt, const QString& path, const SheetLayout& layout);

// What stops `folder` from taking the code images: files there that are not the kit's own.
QString imagesFolderProblem(const QString& folder);

// One PNG per code of the sheet in `folder`, for a scanner's Open Image. Afterwards the folder
// holds exactly these; it is refused when imagesFolderProblem() says why.
QString writeCodeImages(const Hunt& hunt, const QString& folder);

} // namespace organiser
