// A hunt file's bytes through the organiser's reader: it never crashes, and a hunt it passes
// gives records the app reads back field for field, codes that fit a QR code, a feed the app
// downloads.
#include <QSet>

#include "EventFolder.h"
#include "FuzzSupport.h"
#include "Hunt.h"
#include "platform/AppLimits.h"
#include "store/HexRecord.h"

using organiser::Finding;
using organiser::Hunt;
using organiser::HuntCode;
using organiser::HuntLoad;

namespace {

// The fields of each record as the kit writes it.
qsizetype fieldsOf(const HuntCode& code)
{
    if (code.category == QLatin1String("inst"))
        return 2;
    if (code.category == QLatin1String("rule"))
        return 3;
    if (code.category == QLatin1String("prize"))
        return code.printed ? 4 : 3;
    if (code.category == QLatin1String("points"))
        return 5;
    const qsizetype challenge = code.category == QLatin1String("chkin") ? 8 : 6;
    return code.printed ? challenge + 1 : challenge;
}

bool fitsQrCode(const QString& record)
{
    QRcode* code = organiser::encodePrintedCode(record);
    if (!code)
        return false;
    QRcode_free(code);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzApplication();
    // No such folder: every logo named is missing, which the reader reports.
    const HuntLoad load =
        organiser::loadHunt(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                            QStringLiteral("/nonexistent-larkway-fuzz/hunt.toml"));
    for (const QList<Finding>* findings : {&load.errors, &load.warnings})
        for (const Finding& finding : *findings)
            FUZZ_CHECK(finding.line >= 0 && !finding.message.isEmpty());
    if (!load.hunt || !load.errors.isEmpty())
        return 0;

    const Hunt& hunt = *load.hunt;
    QSet<qint64> ids;
    for (const HuntCode& code : hunt.codes) {
        FUZZ_CHECK(code.id >= 1 && code.id <= AppLimits::largestNumber);
        FUZZ_CHECK(!ids.contains(code.id));
        ids.insert(code.id);
        const QString record = code.record();
        FUZZ_CHECK(stringFromHexString(hexStringFromString(record)) == record);
        FUZZ_CHECK(record.split(u'|').size() == fieldsOf(code));
        FUZZ_CHECK(!record.contains(QChar(u'\0')));
        if (code.printed)
            FUZZ_CHECK(fitsQrCode(record));
    }
    if (hunt.startCode)
        FUZZ_CHECK(fitsQrCode(hunt.startRecord()));
    if (hunt.questCode)
        FUZZ_CHECK(fitsQrCode(hunt.questRecord()));
    FUZZ_CHECK(organiser::feedXml(hunt).size() <= AppLimits::feedBytes);
    return 0;
}
