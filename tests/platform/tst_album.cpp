/*
 * Saves pictures through QtAlbum into temporary folders and checks the files that end up on disk.
 * The album reports back through a callback tied to a context object, so saveAndWait runs the
 * event loop until the report arrives and hands its error text to the test. The cases cover normal
 * saves, a ready-made PNG, a file size limit, a folder that cannot be made, a null image and a
 * context destroyed while the save is under way.
 */
#include <QBuffer>
#include <QImageWriter>
#include <QtTest>

#include <memory>

#include "common/FileSizeLimit.h"
#include "platform/qt/QtAlbum.h"

namespace {

QImage picture(QColor color, QSize size = {40, 30})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    // One transparent pixel, so that a save that lost the alpha channel would not compare equal.
    image.setPixelColor(0, 0, Qt::transparent);
    return image;
}

QStringList pictureFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

// Saves and waits for the report; the report's error text, or a null string when none came.
QString saveAndWait(Album& album, const QImage& image, QObject* context)
{
    bool reported = false;
    QString error;
    album.save(
        image,
        [&](const QString& text) {
            reported = true;
            // A report without an error becomes an empty but non-null string, which leaves the
            // null string to mean that no report came.
            error = text.isNull() ? QStringLiteral("") : text;
        },
        context);
    // Runs the event loop while waiting, so a report that is queued to this thread can be
    // delivered.
    if (!QTest::qWaitFor([&] { return reported; }, 10000))
        return QString();
    return error;
}

} // namespace

class AlbumTest : public QObject {
    Q_OBJECT

private slots:
    void savesEveryPictureAsItsOwnFileInAFolderItMakes()
    {
        QTemporaryDir root;
        // Neither level of this path exists yet, so the album has to make both.
        const QString folder = root.filePath(QStringLiteral("Pictures/Larkway"));
        QtAlbum album(folder);
        QObject context;
        const QImage red = picture(Qt::red);
        const QImage blue = picture(Qt::blue, {7, 9});

        QCOMPARE(saveAndWait(album, red, &context), QStringLiteral(""));
        QCOMPARE(saveAndWait(album, blue, &context), QStringLiteral(""));

        const QStringList files = pictureFiles(folder);
        QCOMPARE(files.size(), 2);
        QList<QImage> read;
        for (const QString& name : files) {
            QVERIFY(name.startsWith(QStringLiteral("Larkway ")));
            // QImage treats images of different formats as unequal, and the PNG reader picks its
            // own format, so the picture is brought back to the one that picture() uses.
            read << QImage(QDir(folder).filePath(name)).convertToFormat(QImage::Format_ARGB32);
        }
        // Saved within the same second: the second name gets a number rather than replacing it.
        QVERIFY(read.contains(red));
        QVERIFY(read.contains(blue));
    }

    // A full disk: the save is an error and leaves no file at all, not even a cut-off one.
    // A picture whose file is already made is written as it is, not encoded again.
    void aReadyMadeFileIsWrittenAsItIs()
    {
        QTemporaryDir root;
        QtAlbum album(root.path());
        const QImage image = picture(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&buffer, "png").write(image)); // not the album's own encoder
        bool reported = false;
        QObject context;
        // The callback sets the flag only for an empty error, so a failed save runs into the
        // timeout of QTRY_VERIFY below.
        album.savePng(
            image, png, [&](const QString& error) { reported = error.isEmpty(); }, &context);
        QTRY_VERIFY(reported);
        const QStringList files = pictureFiles(root.path());
        QCOMPARE(files.size(), 1);
        QFile file(QDir(root.path()).filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), png);
    }

    void aPictureThatDoesNotFitLeavesNothing()
    {
        QTemporaryDir root;
        QtAlbum album(root.path());
        QObject context;
        // Pixels that vary this much compress badly, so the PNG comes out well above the 4096
        // bytes allowed below.
        QImage noise(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb((x * 37) ^ y, (y * 91) ^ x, x * y));
        {
            // The limit lasts until the closing brace. The same album and picture must then save
            // normally, which shows that a failed save leaves the album usable.
            const FileSizeLimit full(4096);
            // A null string is empty too, so a report that never came fails here just as a success
            // would.
            QVERIFY(!saveAndWait(album, noise, &context).isEmpty());
        }
        // Hidden entries are included, so a temporary file left behind would be found as well.
        QCOMPARE(
            QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
        QCOMPARE(saveAndWait(album, noise, &context), QStringLiteral(""));
        QCOMPARE(pictureFiles(root.path()).size(), 1);
    }

    void aFolderThatCannotBeMadeIsReportedAsAnError()
    {
        QTemporaryDir root;
        // A plain file stands where the folder Pictures is needed, so Pictures/Larkway cannot be
        // created.
        QFile blocker(root.filePath(QStringLiteral("Pictures")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QtAlbum album(root.filePath(QStringLiteral("Pictures/Larkway")));
        QObject context;

        const QString error = saveAndWait(album, picture(Qt::green), &context);
        QVERIFY(!error.isNull()); // a report came
        QVERIFY(!error.isEmpty());

        // This folder could be made; here it is the null image that has to give an error.
        QtAlbum nothing(root.filePath(QStringLiteral("Elsewhere")));
        QVERIFY(!saveAndWait(nothing, QImage(), &context).isEmpty());
    }

    void aGoneContextHearsNothingButThePictureIsSaved()
    {
        QTemporaryDir root;
        QtAlbum album(root.path());
        // Held by a unique_ptr so that it can be destroyed in the middle of the test, right after
        // the save has been requested.
        auto context = std::make_unique<QObject>();
        bool reported = false;
        album.save(
            picture(Qt::red, {2000, 1500}), [&](const QString&) { reported = true; },
            context.get());
        context.reset();
        // Lets the work in the global thread pool finish, so that the file is complete before it
        // is counted and read back.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(20); // the report, had it been kept, is delivered here
        QVERIFY(!reported);
        QCOMPARE(pictureFiles(root.path()).size(), 1);
        QCOMPARE(QImage(QDir(root.path()).filePath(pictureFiles(root.path()).first())).size(),
                 QSize(2000, 1500));
    }
};

QTEST_GUILESS_MAIN(AlbumTest)
#include "tst_album.moc"
