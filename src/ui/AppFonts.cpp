#include "ui/AppFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {

// Each name's first face that the database has. A font naming it alone gets its fallbacks only
// for a glyph it lacks; naming a list makes Qt sort every system font for each size at once.
QHash<QString, QString>& resolvedFaces()
{
    static QHash<QString, QString> faces;
    return faces;
}

QString firstKnown(const QStringList& families)
{
    for (const QString& family : families)
        if (QFontDatabase::hasFamily(family))
            return family;
    return families.isEmpty() ? QString() : families.first();
}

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
    resolvedFaces().insert(header, firstKnown(headerFaces));

    QStringList bodyFaces;
    if (!slab.isEmpty())
        bodyFaces << slab;
    bodyFaces << QStringLiteral("DejaVu Serif") << QStringLiteral("DejaVu Sans");
    QFont::insertSubstitutions(body, bodyFaces);
    resolvedFaces().insert(body, firstKnown(bodyFaces));
}

QFont font(const QString& family, int size)
{
    QFont font(resolvedFaces().value(family, family));
    font.setPixelSize(size);
    return font;
}

} // namespace AppFonts
