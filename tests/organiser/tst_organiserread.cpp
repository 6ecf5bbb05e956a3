/*
 * Runs the organiser program as a separate process and checks its `read` command on pictures whose
 * content is known. initTestCase writes a small hunt file into a temporary folder that the tests
 * share. One test turns it into a PDF sheet, renders the pages to PNG files and feeds them back
 * through `read`; the other mixes unreadable files with a good one. Output lines have the form
 * "file: text", and textsOf picks out the texts that belong to one file.
 */
#include <QtTest>

#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>

#include "common/CodeImages.h"
#include "platform/PictureFiles.h"
#include "scan/BarcodeDecoder.h"
#include "store/HexRecord.h"

namespace {

const QByteArray hunt = R"(event = "park"
minutes = 30

[[code]]
id = 101
printed = true
category = "trivia"
title = "Crêpes"
description = "Which café sells crêpes?"
points = 2
[[code]]
id = 102
printed = true
category = "prize"
prize = "Golden Acorn"
[[code]]
id = 103
printed = true
category = "points"
points = -3
)";

// Kept in sorted order, because the test compares the sorted records with this list as it stands.
// A single points value fills both ends of the range, so -3 becomes "-3|-3", and 30 minutes become
// "0|30".
const QStringList printedRecords{
    "points|a|-3|-3|103",
    "prize|x|Golden Acorn|102",
    "quest|0|30|park",
    "start|0|30",
    "trivia|x|2|2|Crêpes|Which café sells crêpes?|101",
};

// The status stays -1 when the process does not start, times out or crashes, so it cannot match
// the 0, 1 or 2 that the tests expect.
struct Run {
    int status = -1;
    QStringList lines;
    QString errors;
};

Run organiser(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(LARKWAY_ORGANISER), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The texts `read` printed for `file`, in order.
QStringList textsOf(const QStringList& lines, const QString& file)
{
    QStringList texts;
    const QString prefix = file + QStringLiteral(": ");
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            texts << line.mid(prefix.size());
    }
    return texts;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class OrganiserReadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QFile file(folder.filePath("hunt.toml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(hunt);
    }

    // The printed sheet's pages, rendered as a printer would put them on paper, give back every
    // record, each text exactly as the scanner would hand it on.
    void aPrintedSheetGivesEveryRecord()
    {
        QCOMPARE(organiser(folder.path(), {"sheet", "hunt.toml", "-o", "codes.pdf"}).status, 0);
        QPdfDocument pdf;
        QCOMPARE(pdf.load(folder.filePath("codes.pdf")), QPdfDocument::Error::None);
        QStringList pages;
        for (int page = 0; page < pdf.pageCount(); ++page) {
            const QSizeF points = pdf.pagePointSize(page);
            const QImage image = pdf.render(page, (points * 200.0 / 72).toSize()); // 200 dpi
            pages << QStringLiteral("page-%1.png").arg(page + 1);
            QVERIFY(image.save(folder.filePath(pages.last())));
        }
        QVERIFY(CodeImages::savePng(CodeImages::noCode(), folder.filePath("blank.png")));

        const Run run =
            organiser(folder.path(), QStringList{"read"} + pages + QStringList{"blank.png"});
        QCOMPARE(run.status, 0);
        QStringList records;
        for (const QString& page : pages) {
            const QStringList texts = textsOf(run.lines, page);
            QVERIFY2(!texts.isEmpty(), qPrintable(page));
            // The expected texts come from the app's own decoder and settings, run on the same
            // picture file. Both sides are still hex here; the records are decoded from it just
            // below.
            QStringList scanned;
            for (const Symbol& symbol : BarcodeDecoder::decode(
                     PictureFiles::read(folder.filePath(page)), BarcodeDecoder::appSettings()))
                scanned << symbol.data;
            QCOMPARE(sorted(texts), sorted(scanned));
            for (const QString& text : texts)
                records << stringFromHexString(text).value_or("<odd hex>");
        }
        QCOMPARE(sorted(records), printedRecords);
        QCOMPARE(textsOf(run.lines, "blank.png"), QStringList{"no code"});
        // One line for each record plus the "no code" line of blank.png, so any stray output line
        // makes the count wrong.
        QCOMPARE(run.lines.size(), records.size() + 1);
    }

    void filesThatAreNoPicturesAreNamed()
    {
        QFile notes(folder.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture");
        // Closed before the organiser runs, so that the bytes have left QFile's buffer when the
        // other process opens the file.
        notes.close();
        QVERIFY(CodeImages::savePng(CodeImages::qrCode(QStringLiteral("start|0|30").toUtf8()),
                                    folder.filePath("code.png")));

        // The two bad files come first, so the line for code.png shows that a failure does not end
        // the run, although it still turns the status to 1.
        const Run run = organiser(folder.path(), {"read", "notes.txt", "missing.png", "code.png"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.errors.contains("notes.txt: "), qPrintable(run.errors));
        QVERIFY2(run.errors.contains("missing.png: "), qPrintable(run.errors));
        QCOMPARE(run.lines, QStringList{"code.png: start|0|30"}); // the others, still read

        const Run none = organiser(folder.path(), {"read"});
        QCOMPARE(none.status, 2);
        QVERIFY(none.errors.contains("usage: larkway-organiser read IMAGE"));
    }

private:
    QTemporaryDir folder;
};

QTEST_GUILESS_MAIN(OrganiserReadTest)
#include "tst_organiserread.moc"
