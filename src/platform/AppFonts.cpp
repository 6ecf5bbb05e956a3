#include "platform/AppFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// The first face that loads gives its family; the fallbacks keep text readable without it.
QString loadFirst(const QStringList& files)
{
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            return families.first();
    }
    return {};
}

} // namespace

namespace AppFonts {

void registerFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    // fonts-bebas-neue: a tall condensed display face, close to what the headers want.
    const QString display =
        loadFirst({QStringLiteral("/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf"),
                   QStringLiteral("/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf")});
    // fonts-roboto-slab: a sturdy slab serif for body text.
    const QString slab =
        loadFirst({QStringLiteral("/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Bold.otf"),
                   QStringLiteral("/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Regular.otf")});

    QStringList headerFaces;
    if (!display.isEmpty())
        headerFaces << display;
    headerFaces << QStringLiteral("DejaVu Sans Condensed") << QStringLiteral("DejaVu Sans");
    QFont::insertSubstitutions(header, headerFaces);

    QStringList bodyFaces;
    if (!slab.isEmpty())
        bodyFaces << slab;
    bodyFaces << QStringLiteral("DejaVu Serif") << QStringLiteral("DejaVu Sans");
    QFont::insertSubstitutions(body, bodyFaces);
}

QFont font(const QString& family, int size)
{
    QFont font(family);
    font.setPixelSize(size);
    return font;
}

} // namespace AppFonts
