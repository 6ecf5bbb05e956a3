/*
 * Turns the read verb's arguments into picture paths, then decodes each picture and prints its
 * codes. Help and usage errors are settled in readCommand before a file is opened; otherwise its
 * status is the one readImages returns. Codes go to stdout and complaints to stderr, so the
 * results can be piped on their own.
 */
#include "Read.h"

#include <QImage>

#include <cstdio>

#include "platform/PictureFiles.h"
#include "scan/BarcodeDecoder.h"

namespace organiser {

int readImages(const QStringList& paths)
{
    int status = 0;
    for (const QString& path : paths) {
        // Opened as the scanner's Open Image opens a picture, and read with its settings.
        const PictureFiles::Picture picture = PictureFiles::load(path);
        const QByteArray name = path.toLocal8Bit();
        if (picture.image.isNull()) {
            std::fprintf(stderr, "larkway-organiser: %s: %s\n", name.constData(),
                         picture.error.toUtf8().constData());
            // The status stays 1 while later pictures are still read; a picture without a code
            // leaves it alone.
            status = 1;
            continue;
        }
        const QList<Symbol> symbols =
            BarcodeDecoder::decode(picture.image, BarcodeDecoder::appSettings());
        if (symbols.isEmpty())
            std::printf("%s: no code\n", name.constData());
        for (const Symbol& symbol : symbols) {
            const QByteArray text = symbol.data.toUtf8();
            std::printf("%s: ", name.constData());
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout); // NUL bytes too
            std::putchar('\n');
        }
    }
    std::fflush(stdout);
    return status;
}

int readCommand(int argc, char** argv, const char* usage)
{
    QStringList images;
    // Help wins wherever it stands, even after image names. Other words, including those with a
    // leading dash, count as paths.
    for (int i = 0; i < argc; ++i) {
        const QByteArray word(argv[i]);
        if (word == "--help" || word == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        images << QString::fromLocal8Bit(word);
    }
    if (images.isEmpty()) {
        std::fprintf(stderr, "larkway-organiser: no image given\n%s", usage);
        return 2;
    }
    return readImages(images);
}

} // namespace organiser
