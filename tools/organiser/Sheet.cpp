#include "Sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <qrencode.h>

#include <algorithm>
#include <cstdio>

#include "Hunt.h"
#include "ui/AppFonts.h"

namespace organiser {

namespace {

constexpr int resolution = 600;    // dots per inch of the PDF's drawing
constexpr double margin = 10;      // mm around the cards
constexpr double padding = 5;      // mm inside a card
constexpr double textHeight = 21;  // mm under a card's code: title, category
constexpr int quietModules = 4;    // white modules around a QR code, as the standard asks
constexpr double coverHeader = 32; // mm above a cover code: the hunt's name and length

QString slug(const QString& text)
{
    QString out;
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
        else if (!out.isEmpty() && !out.endsWith(u'-'))
            out += u'-';
        if (out.size() >= 40)
            break;
    }
    while (out.endsWith(u'-'))
        out.chop(1);
    return out;
}

QString pointsLabel(const HuntCode& code)
{
    const auto signedNumber = [](qint64 value) {
        return (value > 0 ? QStringLiteral("+") : QString()) + QString::number(value);
    };
    QString label = signedNumber(code.lowest);
    if (code.highest != code.lowest)
        label += QStringLiteral(" to ") + signedNumber(code.highest);
    return label + QStringLiteral(" points");
}

SheetCode cardOf(const HuntCode& code)
{
    SheetCode card;
    card.line = code.line;
    card.record = code.record();
    card.category = code.categoryName();
    if (code.category == QLatin1String("points"))
        card.label = pointsLabel(code);
    else if (code.category == QLatin1String("prize"))
        card.label = code.prize;
    else
        card.label = code.title;
    QString words = card.label;
    if (code.category == QLatin1String("points"))
        words = (code.lowest < 0 ? QStringLiteral("minus ") : QStringLiteral("plus ")) +
                QString::number(qAbs(code.lowest));
    card.fileName = slug(card.category + u' ' + words);
    return card;
}

double dots(double mm)
{
    return mm * resolution / 25.4;
}

// Draws the QR code of `record` with its quiet zone into the square at `x`, `y` of side `side`
// (dots). Returns false when it does not fit one code.
bool drawCode(QPainter& painter, const QString& record, double x, double y, double side)
{
    QRcode* code = encodePrintedCode(record);
    if (!code)
        return false;
    const int width = code->width;
    const double module = side / (width + 2 * quietModules);
    painter.fillRect(QRectF(x, y, side, side), Qt::white);
    for (int row = 0; row < width; ++row)
        for (int column = 0; column < width; ++column)
            if (code->data[row * width + column] & 1)
                // A hair wider than a module, so neighbours meet without seams when rendered.
                painter.fillRect(QRectF(x + (column + quietModules) * module,
                                        y + (row + quietModules) * module, module + 0.5,
                                        module + 0.5),
                                 Qt::black);
    QRcode_free(code);
    return true;
}

// `text` in `family`, as large as fits `box` up to `points`, word-wrapped and centred.
void drawFitted(QPainter& painter, const QString& text, const QString& family, double points,
                const QRectF& box)
{
    QFont font = AppFonts::font(family, 12);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    for (double size = points; size >= 5; size -= 0.5) {
        font.setPointSizeF(size);
        const QRectF needed = QFontMetricsF(font, painter.device()).boundingRect(box, flags, text);
        if (needed.height() <= box.height() && needed.width() <= box.width())
            break;
    }
    painter.setFont(font);
    painter.drawText(box, flags, text);
}

// The side of a card's QR code in a cell of `width` by `height`, in any unit given the padding
// and the text height in it.
double cardCodeSide(double width, double height, double pad, double text)
{
    return std::min(width - 2 * pad, height - 2 * pad - text);
}

QSizeF cardCellMillimetres(const SheetLayout& layout)
{
    const QSizeF page = QPageSize(layout.paper).size(QPageSize::Millimeter);
    return {(page.width() - 2 * margin) / 2,
            (page.height() - 2 * margin) / (layout.cardsPerPage / 2)};
}

// Each character of `text` (as a reader sees one: a letter with its accents, an emoji with its
// modifiers) that `font` and every fallback Qt finds for it would draw as the empty box.
QStringList missingCharacters(const QString& text, const QFont& font)
{
    QStringList missing;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end >= 0; end = graphemes.toNextBoundary()) {
        const QString character = text.mid(start, end - start);
        start = end;
        if (character.trimmed().isEmpty() || missing.contains(character))
            continue;
        QTextLayout layout(character, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QList<quint32> glyphs = run.glyphIndexes();
            if (std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end()) {
                missing << character;
                break;
            }
        }
    }
    return missing;
}

void drawCard(QPainter& painter, const SheetCode& card, const QRectF& cell)
{
    const double pad = dots(padding);
    const double side = cardCodeSide(cell.width(), cell.height(), pad, dots(textHeight));
    const double x = cell.left() + (cell.width() - side) / 2;
    drawCode(painter, card.record, x, cell.top() + pad, side);
    const double textTop = cell.top() + pad + side;
    painter.setPen(Qt::black);
    drawFitted(painter, card.label, AppFonts::header, 20,
               QRectF(cell.left() + pad, textTop, cell.width() - 2 * pad, dots(13)));
    painter.setPen(QColor(0x55, 0x44, 0x33));
    drawFitted(painter, card.category, AppFonts::body, 10,
               QRectF(cell.left() + pad, textTop + dots(14), cell.width() - 2 * pad, dots(6)));
}

// Short crosses where the cut lines meet, outside the codes.
void drawCutMarks(QPainter& painter, const QRectF& area, int columns, int rows)
{
    QPen pen(QColor(0x99, 0x99, 0x99));
    pen.setWidthF(dots(0.2));
    painter.setPen(pen);
    const double arm = dots(3);
    for (int c = 0; c <= columns; ++c) {
        for (int r = 0; r <= rows; ++r) {
            const QPointF at(area.left() + area.width() * c / columns,
                             area.top() + area.height() * r / rows);
            painter.drawLine(at - QPointF(arm, 0), at + QPointF(arm, 0));
            painter.drawLine(at - QPointF(0, arm), at + QPointF(0, arm));
        }
    }
}

// The side of a cover code on a page of `page` (any unit, with `mm` of it a millimetre): the
// width of the page within its margins, and the height left under the header and above the
// code's own two lines.
double coverCodeSide(const QSizeF& page, double mm)
{
    return std::min(page.width() - 2 * margin * mm,
                    page.height() - (2 * margin + coverHeader + textHeight + 4) * mm);
}

// The hunt's name and length, at the top of a cover page.
void drawHeader(QPainter& painter, const Hunt& hunt, const QSizeF& page, int cards)
{
    const QRectF line(dots(margin), dots(margin), page.width() - 2 * dots(margin), dots(18));
    painter.setPen(Qt::black);
    drawFitted(painter, QStringLiteral("Larkway hunt: ") + hunt.event, AppFonts::header, 34, line);
    const QString length = QStringLiteral("%1 minutes · %2 printed codes · %3 codes in the feed")
                               .arg(hunt.minutes)
                               .arg(cards)
                               .arg(hunt.feedCodes().size());
    drawFitted(painter, length, AppFonts::body, 12, line.translated(0, dots(20)));
}

// One cover page: the header, then one start or quest code as large as the page allows. Each
// has a page of its own, so a camera aimed at one (or Open Image on the page) never frames the
// other.
void drawCover(QPainter& painter, const SheetCode& code, const QSizeF& page)
{
    const double width = page.width();
    const double side = coverCodeSide(page, dots(1));
    const double top = dots(margin + coverHeader);
    drawCode(painter, code.record, (width - side) / 2, top, side);
    const QRectF text(dots(margin), top + side, width - 2 * dots(margin), dots(13));
    painter.setPen(Qt::black);
    drawFitted(painter, code.label, AppFonts::header, 26, text);
    painter.setPen(QColor(0x55, 0x44, 0x33));
    drawFitted(painter, code.category, AppFonts::body, 12,
               QRectF(text.left(), text.bottom(), text.width(), dots(8)));
}

// Every code image this kit writes says so in its PNG text, which is how a later run knows its
// own images from anything else in the folder.
const QString imageMarkKey = QStringLiteral("Software");
const QString imageMarkValue = QStringLiteral("larkway-organiser code image");

bool isCodeImage(const QFileInfo& entry)
{
    if (entry.isSymLink() || !entry.isFile() || !entry.fileName().endsWith(QLatin1String(".png")))
        return false;
    QImageReader reader(entry.filePath(), "png");
    return reader.text(imageMarkKey) == imageMarkValue;
}

} // namespace

QList<SheetCode> coverCodes(const Hunt& hunt)
{
    QList<SheetCode> codes;
    if (hunt.startCode)
        codes.append(
            {QStringLiteral("Start code"),
             QStringLiteral("starts a %1-minute hunt on the phone alone").arg(hunt.minutes),
             hunt.startRecord(),
             {}});
    if (hunt.questCode)
        codes.append({QStringLiteral("Quest code"),
                      QStringLiteral("starts the hunt and downloads the event's codes"),
                      hunt.questRecord(),
                      {}});
    return codes;
}

QList<SheetCode> cardCodes(const Hunt& hunt)
{
    QList<SheetCode> cards;
    for (const HuntCode& code : hunt.printedCodes())
        cards << cardOf(code);
    return cards;
}

QString writeSheet(const Hunt& hunt, const QString& path, const SheetLayout& layout)
{
    AppFonts::registerFonts();
    const QList<SheetCode> cover = coverCodes(hunt);
    const QList<SheetCode> cards = cardCodes(hunt);
    // Whole or not at all: a sheet half written by a killed run or a full disk is never left.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    QPdfWriter writer(&file);
    writer.setResolution(resolution);
    writer.setPageSize(QPageSize(layout.paper));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(QStringLiteral("Quest Codes: ") + hunt.event);
    writer.setCreator(QStringLiteral("larkway-organiser"));
    QPainter painter;
    if (!painter.begin(&writer))
        return QStringLiteral("cannot write ") + path;
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QSizeF page = QSizeF(writer.width(), writer.height());
    drawHeader(painter, hunt, page, int(cards.size()));
    if (cover.isEmpty())
        drawFitted(painter, QStringLiteral("This hunt has no start or quest code."), AppFonts::body,
                   14, QRectF(dots(margin), dots(80), page.width() - 2 * dots(margin), dots(10)));
    for (qsizetype i = 0; i < cover.size(); ++i) {
        if (i > 0) {
            writer.newPage();
            drawHeader(painter, hunt, page, int(cards.size()));
        }
        drawCover(painter, cover[i], page);
    }

    const int columns = 2;
    const int rows = layout.cardsPerPage / columns;
    const QRectF area(dots(margin), dots(margin), page.width() - 2 * dots(margin),
                      page.height() - 2 * dots(margin));
    const QSizeF cell(area.width() / columns, area.height() / rows);
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const qsizetype slot = i % layout.cardsPerPage;
        if (slot == 0) {
            writer.newPage();
            drawCutMarks(painter, area, columns, rows);
        }
        const QRectF at(area.left() + (slot % columns) * cell.width(),
                        area.top() + (slot / columns) * cell.height(), cell.width(), cell.height());
        drawCard(painter, cards[i], at);
    }
    if (!painter.end() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

namespace {

// The code images of an earlier run in `folder`, and the names of everything else there.
std::pair<QStringList, QStringList> imagesFolder(const QString& folder)
{
    QStringList earlier;
    QStringList others;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (isCodeImage(entry))
            earlier << entry.fileName();
        else
            others << entry.fileName();
    }
    return {earlier, others};
}

} // namespace

QString imagesFolderProblem(const QString& folder)
{
    // The folder is to hold this sheet's images and nothing else. Images of an earlier run give
    // way; anything else in it is the organiser's, and is never touched.
    QStringList others = imagesFolder(folder).second;
    if (others.isEmpty())
        return {};
    if (others.size() > 3)
        others = others.mid(0, 3) << QStringLiteral("…");
    return QStringLiteral("%1 holds files that are not code images of this kit (%2); give an "
                          "empty folder, or one that holds only the images of an earlier sheet")
        .arg(folder, others.join(QStringLiteral(", ")));
}

QString writeCodeImages(const Hunt& hunt, const QString& folder)
{
    if (const QString problem = imagesFolderProblem(folder); !problem.isEmpty())
        return problem;
    QStringList earlier = imagesFolder(folder).first;
    const QDir dir(folder);
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make the folder ") + folder;
    QList<SheetCode> codes = coverCodes(hunt);
    for (SheetCode& code : codes)
        code.fileName = slug(code.label);
    codes << cardCodes(hunt);
    int number = 0;
    for (const SheetCode& code : codes) {
        QRcode* qr = encodePrintedCode(code.record);
        if (!qr)
            return QStringLiteral("does not fit a QR code: ") + code.record;
        const int moduleSize = 8;
        const int side = (qr->width + 2 * quietModules) * moduleSize;
        QImage image(side, side, QImage::Format_Grayscale8);
        image.fill(255);
        for (int row = 0; row < qr->width; ++row)
            for (int column = 0; column < qr->width; ++column)
                if (qr->data[row * qr->width + column] & 1)
                    for (int dy = 0; dy < moduleSize; ++dy)
                        std::fill_n(image.scanLine((row + quietModules) * moduleSize + dy) +
                                        (column + quietModules) * moduleSize,
                                    moduleSize, uchar(0));
        QRcode_free(qr);
        image.setText(imageMarkKey, imageMarkValue);
        image.setText(QStringLiteral("Description"), code.record);
        const QString name =
            QStringLiteral("%1-%2.png").arg(++number, 2, 10, QLatin1Char('0')).arg(code.fileName);
        earlier.removeAll(name);
        const QString path = QDir(folder).filePath(name);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
            return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        std::printf("%-36s %s\n", qPrintable(name), code.record.toUtf8().constData());
    }
    for (const QString& name : earlier)
        if (!QFile::remove(dir.filePath(name)))
            return QStringLiteral("cannot remove the earlier image ") + dir.filePath(name);
    return {};
}

QList<Finding> sheetWarnings(const Hunt& hunt, const SheetLayout& layout)
{
    AppFonts::registerFonts();
    QList<Finding> warnings;
    const QString paper =
        layout.paper == QPageSize::Letter ? QStringLiteral("Letter") : QStringLiteral("A4");
    const auto checkModules = [&](int line, const QString& name, const QString& record, double side,
                                  const QString& where) {
        QRcode* qr = encodePrintedCode(record);
        if (!qr)
            return; // too long for any QR code: an error of its own
        const double module = side / (qr->width + 2 * quietModules);
        QRcode_free(qr);
        if (module < smallestModule)
            warnings.append(
                {line,
                 QStringLiteral("%1 prints with QR modules of %2 mm %3 on %4, under the %5 mm "
                                "phones read well: shorten its texts%6")
                     .arg(name)
                     .arg(module, 0, 'f', 2)
                     .arg(where, paper)
                     .arg(smallestModule, 0, 'f', 1)
                     .arg(layout.cardsPerPage > 6 ? QStringLiteral(" or print 6 a page")
                                                  : QString())});
    };
    const QSizeF page = QPageSize(layout.paper).size(QPageSize::Millimeter);
    for (const SheetCode& code : coverCodes(hunt))
        checkModules(1, QStringLiteral("the ") + code.label.toLower(), code.record,
                     coverCodeSide(page, 1), QStringLiteral("on its page"));
    const QSizeF cell = cardCellMillimetres(layout);
    const double cardSide = cardCodeSide(cell.width(), cell.height(), padding, textHeight);
    for (const HuntCode& code : hunt.printedCodes())
        checkModules(
            code.line, QStringLiteral("code %1 (%2)").arg(code.id).arg(code.categoryName()),
            code.record(), cardSide, QStringLiteral("at %1 cards a page").arg(layout.cardsPerPage));

    const QFont header = AppFonts::font(AppFonts::header, 20);
    const auto checkGlyphs = [&](int line, const QString& what, const QString& text) {
        const QStringList missing = missingCharacters(text, header);
        if (!missing.isEmpty())
            warnings.append({line, QStringLiteral("%1 \"%2\" has characters the sheet's fonts "
                                                  "lack, which print as boxes: %3")
                                       .arg(what, text, missing.join(u' '))});
    };
    checkGlyphs(1, QStringLiteral("the event"), hunt.event);
    for (const HuntCode& code : hunt.printedCodes()) {
        if (code.category == QLatin1String("prize"))
            checkGlyphs(code.line, QStringLiteral("the prize"), code.prize);
        else if (code.category != QLatin1String("points"))
            checkGlyphs(code.line, QStringLiteral("the title"), code.title);
    }
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return warnings;
}

} // namespace organiser
