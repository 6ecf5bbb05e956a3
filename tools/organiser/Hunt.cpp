/*
 * Loads a hunt from TOML, checks it against the app's limits, and builds the text records its
 * codes carry. loadHunt parses the bytes and hands the table to readHunt, where a Reader turns
 * each [[code]] table into a HuntCode. Faults are collected as findings with a line instead of
 * thrown, so one load can report many. Checks that need the whole hunt, such as repeated ids, QR
 * capacity and feed size, run after the keys are read and use the same record and feedXml
 * functions that produce the output.
 */
#include "Hunt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLocale>

#include <qrencode.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <fcntl.h>
#include <unistd.h>

#include "EventFolder.h"
#include "TomlNesting.h"
#include "platform/AppLimits.h"
#include "platform/FileNames.h"
#include "store/HexRecord.h"
#include "store/LogoName.h"

namespace organiser {

namespace {

// The organiser's words for each category and the app's, in the order `check` lists them.
struct Category {
    // Stored in HuntCode::category and written as the first part of a record; the comparisons
    // below test against this word.
    const char* word;
    // The wording for people: it appears in messages, and a hunt file may use it too.
    const char* plain;
};
// A new row also needs its fields in fieldsOf and its layout in HuntCode::record. Without them it
// falls into their last branches: a lone text in the one, the challenge layout in the other.
const Category categories[] = {
    {"trivia", "trivia"},
    {"action", "action"},
    {"multi", "multiple choice"},
    {"photo", "photo"},
    {"actpic", "picture action"},
    {"draw", "drawing"},
    {"chkin", "check-in"},
    {"prize", "prize"},
    {"points", "points"},
    {"inst", "instructions"},
    {"rule", "rule"},
};

QString appCategory(const QString& word)
{
    // Either wording is taken in any case, so "Multiple Choice" and "MULTI" both give "multi".
    // Spaces around the word are not trimmed, and no match gives an empty text, which the caller
    // reports.
    for (const Category& category : categories)
        if (word.compare(QLatin1String(category.word), Qt::CaseInsensitive) == 0 ||
            word.compare(QLatin1String(category.plain), Qt::CaseInsensitive) == 0)
            return QLatin1String(category.word);
    return {};
}

QString plainCategory(const QString& word)
{
    for (const Category& category : categories)
        if (word == QLatin1String(category.word))
            return QLatin1String(category.plain);
    // An unknown word comes back unchanged, so a message still has something to show.
    return word;
}

QString categoryList()
{
    QStringList words;
    for (const Category& category : categories)
        words << QLatin1String(category.plain);
    return words.join(QStringLiteral(", "));
}

bool isChallenge(const QString& category)
{
    static const QStringList challenges{"trivia", "action", "multi", "photo",
                                        "actpic", "draw",   "chkin"};
    return challenges.contains(category);
}

// The fields each category reads, beside id, category and printed.
QStringList fieldsOf(const QString& category)
{
    // Check-in and multiple choice are challenges as well, so they must be tested before the
    // general challenge case or their extra fields would be refused as not belonging to them.
    if (category == QLatin1String("chkin"))
        return {"title", "description", "points", "latitude", "longitude"};
    if (category == QLatin1String("multi"))
        return {"title", "description", "points", "answers"};
    if (isChallenge(category))
        return {"title", "description", "points"};
    if (category == QLatin1String("prize"))
        return {"prize"};
    if (category == QLatin1String("points"))
        return {"points"};
    // What is left is inst and rule, which carry a single text.
    return {"text"};
}

// A year of hunting: far beyond any event, and safe in the app's 32-bit reading of hours.
constexpr qint64 maxMinutes = 366 * 24 * 60;

QString number(double value)
{
    // The 'f' format never falls back to an exponent: 0.00001 stays "0.00001" rather than "1e-05".
    // The shortest precision keeps just the digits needed to read the same double back.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

int lineOf(const toml::node& node)
{
    return int(node.source().begin.line);
}

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// Reads one hunt file's values, collecting what is wrong with them.
class Reader {
public:
    // Keeps a reference, so the HuntLoad must outlive the reader.
    explicit Reader(HuntLoad& load) : load(load) {}

    // Findings are appended in the order they are met; loadHunt sorts them by line at the end.
    void error(int line, const QString& message) { load.errors.append({line, message}); }
    void warning(int line, const QString& message) { load.warnings.append({line, message}); }

    std::optional<QString> text(const toml::node& node, const QString& key)
    {
        // An empty text is a valid result here and differs from nullopt, which means that the
        // fault has already been reported.
        const auto* value = node.as_string();
        if (!value) {
            error(lineOf(node), quoted(key) + QStringLiteral(" must be text"));
            return std::nullopt;
        }
        const QString text = QString::fromStdString(value->get());
        // A NUL is nothing a player can read, and text handed on as C strings (the app's
        // console lines) ends at it.
        if (text.contains(QChar(u'\0'))) {
            error(lineOf(node), quoted(key) + QStringLiteral(" holds a NUL character (\\u0000), "
                                                             "which the app cannot show"));
            return std::nullopt;
        }
        return text;
    }

    // A field of a record: text without the record's separator.
    std::optional<QString> field(const toml::node& node, const QString& key)
    {
        // Only the parts of a record need this stricter reading. Answers go through text()
        // instead, because feedXml writes each into an element of its own, where a "|" splits
        // nothing.
        std::optional<QString> value = text(node, key);
        if (value && value->contains(u'|')) {
            error(lineOf(node),
                  quoted(key) + QStringLiteral(" holds a \"|\", which would split the record"));
            return std::nullopt;
        }
        return value;
    }

    std::optional<qint64> whole(const toml::node& node, const QString& key)
    {
        // TOML keeps integers and floats apart, so 2.5 is refused here instead of being rounded.
        if (const auto* value = node.as_integer())
            return value->get();
        error(lineOf(node),
              quoted(key) + QStringLiteral(" must be a whole number, not ") + shown(node));
        return std::nullopt;
    }

    // The app reads every number of a record as a 32-bit integer, saturating beyond.
    bool fitsApp(const toml::node& node, const QString& key, qint64 value)
    {
        // Both ends of the range are allowed. The check is made on the 64-bit value, before
        // anything could have narrowed it.
        if (value >= AppLimits::smallestNumber && value <= AppLimits::largestNumber)
            return true;
        error(lineOf(node), QStringLiteral("%1 %2 is beyond the app's 32-bit numbers (%3 to %4)")
                                .arg(quoted(key))
                                .arg(value)
                                .arg(AppLimits::smallestNumber)
                                .arg(AppLimits::largestNumber));
        return false;
    }

    std::optional<double> real(const toml::node& node, const QString& key)
    {
        // An integer is accepted too, so that `latitude = 52` need not be written as 52.0.
        if (const auto* value = node.as_integer())
            return double(value->get());
        if (const auto* value = node.as_floating_point())
            return value->get();
        error(lineOf(node), quoted(key) + QStringLiteral(" must be a number, not ") + shown(node));
        return std::nullopt;
    }

    std::optional<bool> flag(const toml::node& node, const QString& key)
    {
        if (const auto* value = node.as_boolean())
            return value->get();
        error(lineOf(node), quoted(key) + QStringLiteral(" must be true or false"));
        return std::nullopt;
    }

    // How a wrong value reads in a message.
    static QString shown(const toml::node& node)
    {
        if (const auto* value = node.as_string())
            return quoted(QString::fromStdString(value->get()));
        if (node.is_array())
            return QStringLiteral("a list");
        if (node.is_table())
            return QStringLiteral("a table");
        if (const auto* value = node.as_boolean())
            return value->get() ? QStringLiteral("true") : QStringLiteral("false");
        if (const auto* value = node.as_floating_point())
            return number(value->get());
        // Dates and times end here; integers do not come this far, since the callers accept them
        // first.
        return QStringLiteral("that");
    }

    // `points = 5` or `points = [1, 10]`.
    bool points(const toml::node& node, HuntCode& code)
    {
        if (const auto* value = node.as_integer()) {
            // A single number is a range with equal ends, so `points = 5` gives 5 and 5 and the
            // record needs one form only.
            code.lowest = code.highest = value->get();
            return fitsApp(node, QStringLiteral("points"), code.lowest);
        }
        const auto* range = node.as_array();
        // The size is tested before the elements are touched, so [1] or [] never reaches the
        // indexing.
        if (!range || range->size() != 2 || !(*range)[0].is_integer() ||
            !(*range)[1].is_integer()) {
            error(lineOf(node),
                  QStringLiteral("\"points\" must be a whole number or [lowest, highest], not ") +
                      shown(node));
            return false;
        }
        code.lowest = (*range)[0].as_integer()->get();
        code.highest = (*range)[1].as_integer()->get();
        // The error goes to the offending element, which may stand on another line than the key
        // when the list is spread out.
        if (!fitsApp((*range)[0], QStringLiteral("points"), code.lowest) ||
            !fitsApp((*range)[1], QStringLiteral("points"), code.highest))
            return false;
        // Equal ends pass: [3, 3] means the same as 3.
        if (code.lowest > code.highest) {
            error(lineOf(node), QStringLiteral("points range [%1, %2] is upside down: the lowest "
                                               "comes first")
                                    .arg(code.lowest)
                                    .arg(code.highest));
            return false;
        }
        return true;
    }

    void place(const toml::node& node, const QString& key, double limit, double& into)
    {
        const std::optional<double> value = real(node, key);
        if (!value)
            return;
        // TOML allows inf and nan. The finite test is needed because a comparison with nan is
        // false, so nan would pass the limit test alone.
        if (!std::isfinite(*value) || std::fabs(*value) > limit) {
            error(lineOf(node), QStringLiteral("%1 %2 is no place on Earth (%3 to %4)")
                                    .arg(key, number(*value), number(-limit), number(limit)));
            return;
        }
        // Reached only by a good value; after an error `into` keeps what it held, and the finding
        // is what tells the caller.
        into = *value;
    }

    // Gives a code only if nothing was wrong with its fields, apart from a refused coordinate,
    // which is reported but does not drop the code. It carries on after most faults so that the
    // organiser sees them together.
    std::optional<HuntCode> code(const toml::table& table)
    {
        HuntCode code;
        code.line = lineOf(table);
        bool ok = true;
        // The category is looked up ahead of the loop because it decides which of the other fields
        // are allowed. Without it no field could be judged, so the three faults that follow end
        // the reading at once.
        const toml::node* category = table.get("category");
        if (!category) {
            error(code.line, QStringLiteral("code has no \"category\""));
            return std::nullopt;
        }
        const std::optional<QString> word = text(*category, QStringLiteral("category"));
        if (!word)
            return std::nullopt;
        code.category = appCategory(*word);
        if (code.category.isEmpty()) {
            error(lineOf(*category), QStringLiteral("unknown category %1 (one of: %2)")
                                         .arg(quoted(*word), categoryList()));
            return std::nullopt;
        }
        // `name` is for messages, `fields` for the tests: the loop refuses keys outside the list,
        // and the check after it asks for those that are missing.
        const QString name = plainCategory(code.category);
        const QStringList fields = fieldsOf(code.category);

        for (auto&& [key, node] : table) {
            const QString k = QString::fromStdString(std::string(key.str()));
            if (k == QLatin1String("category"))
                continue;
            if (k == QLatin1String("id")) {
                const std::optional<qint64> id = whole(node, k);
                // An empty `id` means that whole() has already reported the fault, so the last
                // branch only clears `ok`. A refused id leaves code.id unset.
                if (id && *id < 1) {
                    error(lineOf(node), QStringLiteral("\"id\" must be 1 or more"));
                    ok = false;
                } else if (id && !fitsApp(node, k, *id)) {
                    ok = false;
                } else if (id) {
                    code.id = *id;
                } else {
                    ok = false;
                }
            } else if (k == QLatin1String("printed")) {
                const std::optional<bool> printed = flag(node, k);
                // This tests whether a value was read, not the value itself: `printed = false` is
                // a good field and keeps `ok`.
                ok = ok && printed;
                code.printed = printed.value_or(false);
            } else if (!fields.contains(k)) {
                // Tells a field of another category from a misspelt one: "prize" in a trivia code
                // gives `a trivia code has no "prize"`, while "titel" is an unknown field.
                static const QStringList known{"title",  "description", "text",      "prize",
                                               "points", "latitude",    "longitude", "answers"};
                error(lineOf(node), known.contains(k)
                                        ? QStringLiteral("a %1 code has no %2").arg(name, quoted(k))
                                        : QStringLiteral("unknown field %1").arg(quoted(k)));
                ok = false;
            } else if (k == QLatin1String("points")) {
                // The call stands before `&& ok` so that it runs even after an earlier fault; the
                // other way round, its errors would stay hidden.
                ok = points(node, code) && ok;
            } else if (k == QLatin1String("latitude")) {
                place(node, k, 90, code.latitude);
            } else if (k == QLatin1String("longitude")) {
                place(node, k, 180, code.longitude);
            } else if (k == QLatin1String("answers")) {
                ok = answers(node, code) && ok;
            } else {
                const std::optional<QString> value = field(node, k);
                // As with `printed`, an empty text counts as read; whether a blank title matters
                // is decided after the loop.
                ok = ok && value;
                // Picks the member to fill by key. The last case can only be "text", since the
                // keys before it are handled and others were refused above.
                QString& into = k == QLatin1String("title")         ? code.title
                                : k == QLatin1String("description") ? code.description
                                : k == QLatin1String("prize")       ? code.prize
                                                                    : code.text;
                into = value.value_or(QString());
            }
        }

        // Real ids start at 1, so 0 means none was read and the message says just "code".
        const QString id =
            code.id ? QStringLiteral("code %1").arg(code.id) : QStringLiteral("code");
        // A copy, because `fields` is used again below and must not gain "id" or lose "points".
        QStringList required = fields;
        required.prepend(QStringLiteral("id"));
        // An action's points may be left out: an action is often worth nothing.
        if (code.category == QLatin1String("action") || code.category == QLatin1String("actpic"))
            required.removeAll(QStringLiteral("points"));
        for (const QString& key : required) {
            // Asks only whether the key is there, so a field with a wrong value is not reported a
            // second time as missing.
            if (!table.contains(key.toStdString())) {
                error(code.line, QStringLiteral("%1 (%2) has no %3").arg(id, name, quoted(key)));
                ok = false;
            }
        }

        if (code.printed &&
            (code.category == QLatin1String("multi") || code.category == QLatin1String("inst") ||
             code.category == QLatin1String("rule"))) {
            error(code.line, QStringLiteral("%1 (%2) cannot be printed: the app takes it only "
                                            "from the feed")
                                 .arg(id, name));
            ok = false;
        }
        // A printed card is known by its title (a prize by its name); a blank one names nothing.
        const QString label = code.category == QLatin1String("prize") ? QStringLiteral("prize")
                                                                      : QStringLiteral("title");
        // `ok` comes first: it guarantees that the label's key is in the table, which makes the
        // dereference of table.get below valid. Points codes have neither label and are skipped by
        // the `fields` test.
        if (ok && code.printed && fields.contains(label) &&
            (label == QLatin1String("prize") ? code.prize : code.title).trimmed().isEmpty()) {
            error(lineOf(*table.get(label.toStdString())),
                  QStringLiteral("%1 (%2) is printed with an empty %3: its card would have no "
                                 "name")
                      .arg(id, name, quoted(label)));
            ok = false;
        }
        // The counterpart of the test above: a code that is only of use on paper must not end up
        // in the feed.
        if (!code.printed && code.category == QLatin1String("points")) {
            error(code.line, QStringLiteral("%1 (points) must be printed: the feed cannot carry "
                                            "points")
                                 .arg(id));
            ok = false;
        }
        // Tested only on a code without faults, since 0 and 0 could otherwise be what a refused
        // value left behind. [0, 5] gives no warning, as only one end is 0.
        if (ok && code.lowest == 0 && code.highest == 0 &&
            fields.contains(QStringLiteral("points")) && code.category != QLatin1String("action") &&
            code.category != QLatin1String("actpic"))
            warning(code.line, QStringLiteral("%1 (%2) is worth 0 points").arg(id, name));
        if (!ok)
            return std::nullopt;
        return code;
    }

    bool answers(const toml::node& node, HuntCode& code)
    {
        const auto* list = node.as_array();
        // An empty list is refused as well: a multiple-choice code needs something to choose from.
        if (!list || list->empty()) {
            error(lineOf(node), QStringLiteral("\"answers\" must be a list of texts, such as "
                                               "[\"Red\", \"Blue\"]"));
            return false;
        }
        bool ok = true;
        // The loop goes on after a bad answer to report the others too. The caller drops the code
        // in that case, so the shortened list and its shifted numbering are not used.
        for (const toml::node& answer : *list) {
            const std::optional<QString> value = text(answer, QStringLiteral("answers"));
            ok = ok && value;
            if (value)
                code.answers << *value;
        }
        return ok;
    }

private:
    HuntLoad& load;
};

// Whether `record` fits one QR code at the printed error correction.
bool fitsQrCode(const QString& record)
{
    // Encodes the record for real instead of computing a capacity, so this check and the printed
    // code cannot disagree. The symbol belongs to the caller and is freed at once.
    QRcode* code = encodePrintedCode(record);
    if (!code)
        return false;
    QRcode_free(code);
    return true;
}

// Sees only the codes that Reader::code accepted, so a dropped code neither clashes with another
// nor counts as a first use.
void checkRecords(const Hunt& hunt, Reader& reader)
{
    std::map<qint64, int> ids;
    QHash<QString, int> records;
    for (const HuntCode& code : hunt.codes) {
        // emplace leaves an existing entry alone, so a third use of an id is also reported against
        // the first line.
        const auto [at, fresh] = ids.emplace(code.id, code.line);
        if (!fresh)
            reader.error(code.line, QStringLiteral("code id %1 is used twice (first on line %2)")
                                        .arg(code.id)
                                        .arg(at->second));
        // Different ids do not prevent equal records, because a feed code's record leaves the id
        // out: codes 3 and 4 that are both inst with the text "Go north" both give "inst|Go
        // north".
        const QString record = code.record();
        if (records.contains(record))
            reader.error(code.line, QStringLiteral("code %1 holds the same record as the code on "
                                                   "line %2: the app would refuse it as already "
                                                   "scanned")
                                        .arg(code.id)
                                        .arg(records.value(record)));
        else
            records.insert(record, code.line);
        // Feed codes are not drawn as QR codes, so only printed ones must fit. The size in the
        // message is that of the record in UTF-8, not of its hex form.
        if (code.printed && !fitsQrCode(record))
            reader.error(code.line, QStringLiteral("code %1 is too long for a QR code at error "
                                                   "correction Q (%2 bytes); shorten its texts")
                                        .arg(code.id)
                                        .arg(record.toUtf8().size()));
    }
}

// Declared ahead for checkLogo. The result is the end of a sentence that checkLogo puts after the
// path, hence texts such as "is a damaged picture".
QString logoFault(const QString& path, bool watermark);

// A logo: a file beside the hunt file, named on the server by its file name.
void checkLogo(const toml::node& node, const QString& key, const QString& folder, QString& into,
               Reader& reader)
{
    const std::optional<QString> path = reader.field(node, key);
    if (!path)
        return;
    const QString name = QFileInfo(*path).fileName();
    // The name is judged without its folders: for "art/logo.png" it is "logo.png" that goes into
    // the quest record.
    if (!isLogoFileName(name)) {
        reader.error(lineOf(node),
                     QStringLiteral("the app refuses %1 as a logo name").arg(quoted(name)));
        return;
    }
    // Relative paths count from the hunt file's folder, not from the working directory; an
    // absolute path is kept as it is.
    const QString file = QDir(folder).filePath(*path);
    if (!QFileInfo(file).isFile()) {
        reader.error(lineOf(node), QStringLiteral("no such logo file: %1").arg(*path));
        return;
    }
    if (const QString wrong = logoFault(file, key == QLatin1String("watermark"));
        !wrong.isEmpty()) {
        reader.error(lineOf(node), *path + QStringLiteral(" ") + wrong);
        return;
    }
    // Stores the path as written, not the joined one, since Hunt::logoPath and Hunt::watermarkPath
    // add the folder again. It is set last, so a non-empty logo or watermark is one that passed
    // these checks.
    into = *path;
}

// What `read` returns, with what the image libraries print meanwhile kept off the console:
// libpng writes its errors to stderr itself, and the finding says what is wrong instead.
template <typename Read> auto quietly(Read read)
{
    // Flushed first so that text already waiting in the buffer still reaches the real stderr and
    // does not go to /dev/null.
    std::fflush(stderr);
    // A second descriptor for the real stderr, needed to put it back afterwards. The redirect and
    // the message handler both act on the whole process, so other threads are silenced too while
    // `read` runs.
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    // Qt's own warnings go through its message handler, so redirecting the descriptor alone would
    // not stop a custom handler from showing them.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto result = read();
    // Put back before returning, as the result is already held in a variable and nothing more
    // needs silencing.
    qInstallMessageHandler(previous);
    if (saved >= 0) {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    return result;
}

QString mebibytes(qint64 bytes)
{
    // A shift by 20 divides by 1048576 and rounds down, so 1572864 bytes read as "1 MiB".
    return QString::number(bytes >> 20) + QStringLiteral(" MiB");
}

// What the app would do with the logo file instead of showing it, or nothing.
QString logoFault(const QString& path, bool watermark)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read: ") + file.errorString();
    // Tested before any content is read; a file of exactly the limit passes.
    if (file.size() > AppLimits::logoBytes)
        return QStringLiteral("is %1 bytes, more than the %2 the app downloads for a logo")
            .arg(file.size())
            .arg(mebibytes(AppLimits::logoBytes));
    // peek leaves the file at its start, where the image reader below has to begin. The type is
    // judged by these bytes, so a wrong file ending does no harm.
    const QByteArray start = file.peek(8);
    const bool png = start == QByteArray("\x89PNG\r\n\x1a\n", 8);
    const bool jpeg = start.startsWith("\xFF\xD8\xFF");
    if (!png && !jpeg)
        return QStringLiteral("is not a PNG or JPEG picture, the only logos the app shows");
    // The format is named from the bytes found above, so the reader does not have to guess it.
    QImageReader reader(&file, png ? "png" : "jpeg");
    // size() reads the picture's dimensions without decoding its pixels. An invalid size means
    // that even the header could not be understood.
    const QSize size = quietly([&] { return reader.size(); });
    if (!size.isValid())
        return QStringLiteral("is a damaged picture the app cannot read");
    // The product is taken in 64 bits: 65536 × 65536 is 4294967296, which a 32-bit int cannot
    // hold. The limit concerns the watermark only, so the same picture may pass as a logo.
    if (watermark && qint64(size.width()) * size.height() > AppLimits::picturePixels)
        return QStringLiteral("has %1 × %2 pixels; the app lays a watermark of at most %3 "
                              "megapixels over a photo")
            .arg(size.width())
            .arg(size.height())
            .arg(AppLimits::picturePixels >> 20);
    return {};
}

// The server knows a logo by its file name only: two files of one name would be one logo.
void checkLogoNames(const toml::table& top, const Hunt& hunt, Reader& reader)
{
    // Empty members mean that the key was absent or its file was refused, and then there is no
    // pair to compare.
    if (hunt.logo.isEmpty() || hunt.watermark.isEmpty() || hunt.logoName() != hunt.watermarkName())
        return;
    const QFileInfo logo(hunt.logoPath());
    const QFileInfo mark(hunt.watermarkPath());
    // One file given for both uses is fine; Hunt::questRecord has a form of its own for that.
    if (logo.canonicalFilePath() == mark.canonicalFilePath())
        return;
    QFile a(logo.filePath());
    QFile b(mark.filePath());
    // Two copies with equal bytes are harmless, as it does not matter which one is kept. Both
    // files passed the size limit in logoFault, so reading them whole stays cheap.
    if (a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll())
        return;
    // The lookup cannot fail: hunt.watermark is filled only when the "watermark" key was met.
    reader.error(lineOf(*top.get("watermark")),
                 QStringLiteral("the logo %1 and the watermark %2 are different files with the "
                                "same name, %3, and the server would keep only one: rename one")
                     .arg(hunt.logo, hunt.watermark, quoted(hunt.logoName())));
}

// Fills `hunt` key by key, then checks it as a whole. hunt.folder must be set beforehand because
// the logo checks resolve paths against it.
void readHunt(const toml::table& top, Hunt& hunt, Reader& reader)
{
    // These two record that the key was present, not that it was good, so a bad value is not
    // followed by a message that it is missing.
    bool event = false;
    bool minutes = false;
    for (auto&& [key, node] : top) {
        const QString k = QString::fromStdString(std::string(key.str()));
        if (k == QLatin1String("event")) {
            event = true;
            if (const std::optional<QString> id = reader.field(node, k)) {
                if (!isPlainFileName(*id))
                    reader.error(lineOf(node),
                                 QStringLiteral("event id %1 must be a plain name, with no / or \\")
                                     .arg(quoted(*id)));
                // Kept even when the name was refused, so the checks of the quest code and the
                // feed still run with the real text.
                hunt.event = *id;
            }
        } else if (k == QLatin1String("minutes")) {
            minutes = true;
            const std::optional<qint64> value = reader.whole(node, k);
            // Only 1 to 527040 is stored. A length of 0 is a warning and not an error, and like
            // the refused values it leaves hunt.minutes as it was.
            if (value && *value < 0)
                reader.error(lineOf(node), QStringLiteral("\"minutes\" must be 0 or more"));
            else if (value && *value > maxMinutes)
                reader.error(lineOf(node),
                             QStringLiteral("\"minutes\" must be at most %1").arg(maxMinutes));
            else if (value && *value == 0)
                reader.warning(lineOf(node), QStringLiteral("the hunt lasts 0 minutes"));
            else if (value)
                hunt.minutes = int(*value);
        } else if (k == QLatin1String("logo")) {
            checkLogo(node, k, hunt.folder, hunt.logo, reader);
        } else if (k == QLatin1String("watermark")) {
            checkLogo(node, k, hunt.folder, hunt.watermark, reader);
        } else if (k == QLatin1String("start_code")) {
            // A value that is not a boolean is reported and then treated as true, so the code's
            // own size check below is not skipped.
            hunt.startCode = reader.flag(node, k).value_or(true);
        } else if (k == QLatin1String("quest_code")) {
            hunt.questCode = reader.flag(node, k).value_or(true);
        } else if (k == QLatin1String("code")) {
            const auto* list = node.as_array();
            // Catches `code = 5` and a single [code] table, and makes the as_table() dereference
            // in the loop below valid.
            if (!list || !list->is_array_of_tables()) {
                reader.error(lineOf(node), QStringLiteral("codes are written as [[code]] tables"));
                continue;
            }
            for (const toml::node& entry : *list)
                if (std::optional<HuntCode> code = reader.code(*entry.as_table()))
                    hunt.codes.append(*code);
        } else {
            reader.error(lineOf(node), QStringLiteral("unknown field %1").arg(quoted(k)));
        }
    }
    if (!event)
        reader.error(1, QStringLiteral("the hunt has no \"event\" id"));
    if (!minutes)
        reader.error(1, QStringLiteral("the hunt has no length in \"minutes\""));
    // Without a quest code the feed cannot be fetched, but that matters only if some codes are in
    // it; a hunt with printed codes alone gets no warning.
    if (!hunt.startCode && !hunt.questCode)
        reader.warning(1, QStringLiteral("no start or quest code: teams cannot begin the hunt"));
    else if (!hunt.questCode && !hunt.feedCodes().isEmpty())
        reader.warning(1, QStringLiteral("codes are in the feed but there is no quest code to "
                                         "download them"));
    if (hunt.startCode && !fitsQrCode(hunt.startRecord()))
        reader.error(1, QStringLiteral("the start code is too long for a QR code"));
    if (hunt.questCode && !fitsQrCode(hunt.questRecord()))
        reader.error(1, QStringLiteral("the quest code is too long for a QR code"));
    // These come after the loop because they need the logos and codes complete, whatever order the
    // keys came in.
    checkLogoNames(top, hunt, reader);
    checkRecords(hunt, reader);
    // Builds the very feed that would be written and measures it in bytes, markup and hex
    // included. A feed of exactly the limit passes.
    const qint64 feedBytes = feedXml(hunt).size();
    if (feedBytes > AppLimits::feedBytes)
        reader.error(1, QStringLiteral("the feed is %1 bytes, more than the %2 the app downloads "
                                       "(it would store none of it): print some codes or "
                                       "shorten their texts")
                            .arg(feedBytes)
                            .arg(mebibytes(AppLimits::feedBytes)));
}

} // namespace

// The fields in the order the app reads them, joined by "|". A printed trivia code 7 worth 1 to 10
// gives "trivia|x|1|10|Title|Description|7". Nothing is escaped, which is why Reader::field
// refuses a "|" in texts.
QString HuntCode::record() const
{
    const QString low = QString::number(lowest);
    const QString high = QString::number(highest);
    QStringList fields{category};
    if (category == QLatin1String("inst")) {
        fields << text;
    } else if (category == QLatin1String("rule")) {
        fields << QStringLiteral("x") << text;
    } else if (category == QLatin1String("prize")) {
        fields << QStringLiteral("x") << prize;
        // The id is added for a printed code only; in the feed it stands in the ID element beside
        // the record.
        if (printed)
            fields << QString::number(id);
    } else if (category == QLatin1String("points")) {
        // The id is unconditional here because the reader accepts points codes only as printed
        // ones: id 9 worth 5 gives "points|a|5|5|9".
        fields << QStringLiteral("a") << low << high << QString::number(id);
    } else {
        fields << QStringLiteral("x") << low << high << title << description;
        // The coordinates go before the id, so a printed check-in ends in latitude, longitude, id.
        if (category == QLatin1String("chkin"))
            fields << number(latitude) << number(longitude);
        if (printed)
            fields << QString::number(id);
    }
    return fields.join(u'|');
}

QString HuntCode::categoryName() const
{
    return plainCategory(category);
}

QString Hunt::startRecord() const
{
    // The length is split into hours and minutes: 90 gives "start|1|30".
    return QStringLiteral("start|%1|%2").arg(minutes / 60).arg(minutes % 60);
}

QString Hunt::questRecord() const
{
    // Begins like the start record and adds the event, so 90 minutes of "fair" give
    // "quest|1|30|fair". The logo part follows only if there is one.
    QString record =
        QStringLiteral("quest|%1|%2|%3").arg(minutes / 60).arg(minutes % 60).arg(event);
    const QString hosted = logoName();
    const QString mark = watermarkName();
    // The mark before the names says how to use them: b for one file serving as both, sp for logo
    // then watermark, s for a logo alone, p for a watermark alone. Comparing names is enough for
    // b, as checkLogoNames reports differing files that share one.
    if (!hosted.isEmpty() && !mark.isEmpty())
        record += (hosted == mark ? QStringLiteral("|b|") + hosted
                                  : QStringLiteral("|sp|") + hosted + u'|' + mark);
    else if (!hosted.isEmpty())
        record += QStringLiteral("|s|") + hosted;
    else if (!mark.isEmpty())
        record += QStringLiteral("|p|") + mark;
    return record;
}

QString Hunt::logoName() const
{
    // The folders are dropped because the server keeps logos in one flat folder.
    return logo.isEmpty() ? QString() : QFileInfo(logo).fileName();
}

QString Hunt::watermarkName() const
{
    return watermark.isEmpty() ? QString() : QFileInfo(watermark).fileName();
}

QString Hunt::logoPath() const
{
    // The empty case is kept apart, since joining an empty path would give the folder itself and
    // look like a logo.
    return logo.isEmpty() ? QString() : QDir(folder).filePath(logo);
}

QString Hunt::watermarkPath() const
{
    return watermark.isEmpty() ? QString() : QDir(folder).filePath(watermark);
}

QList<HuntCode> Hunt::printedCodes() const
{
    // Returns copies in file order, so changing them does not touch the hunt.
    QList<HuntCode> printed;
    for (const HuntCode& code : codes)
        if (code.printed)
            printed << code;
    return printed;
}

QList<HuntCode> Hunt::feedCodes() const
{
    // The other half of printedCodes: each code falls into exactly one of the two lists.
    QList<HuntCode> feed;
    for (const HuntCode& code : codes)
        if (!code.printed)
            feed << code;
    return feed;
}

// Searches from the front and gives the first match, or null if there is none. The pointer leads
// into `codes` and is valid only until that list is changed or destroyed.
const HuntCode* Hunt::code(qint64 id) const
{
    for (const HuntCode& code : codes)
        if (code.id == id)
            return &code;
    return nullptr;
}

QByteArray printedText(const QString& record)
{
    // The QR code carries the record as upper-case hex, so its text is plain ASCII whatever
    // language the titles are in.
    return hexStringFromString(record).toUpper().toLatin1();
}

QRcode* encodePrintedCode(const QString& record)
{
    const QByteArray text = printedText(record);
    // Version 0 lets the library choose the smallest symbol that holds the text, and the last
    // argument keeps letters as they are. Null means failure, as when the text is too long;
    // otherwise the caller must release the result with QRcode_free.
    return QRcode_encodeString(text.constData(), 0, QRecLevel(printedCorrection), QR_MODE_8, 1);
}

HuntLoad loadHunt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        HuntLoad load;
        load.errors.append({0, QStringLiteral("cannot read the file: ") + file.errorString()});
        return load;
    }
    return loadHunt(file.readAll(), path);
}

HuntLoad loadHunt(const QByteArray& bytes, const QString& path)
{
    HuntLoad load;
    // Runs before the parser sees the bytes. A result of 0 means the nesting is within bounds; any
    // other is the line to report.
    if (const int line = TomlNesting::lineTooDeep(bytes)) {
        load.errors.append({line, QStringLiteral("keys, tables and lists nest more than %1 "
                                                 "levels deep here")
                                      .arg(TomlNesting::maxDepth)});
        return load;
    }
    toml::table top;
    try {
        // The view carries its length, so the bytes are parsed without a copy and need no closing
        // NUL. The path only names the source.
        top = toml::parse(std::string_view(bytes.constData(), size_t(bytes.size())),
                          path.toStdString());
    } catch (const toml::parse_error& error) {
        // The parser stops at its first syntax error, so there is one finding here and no hunt to
        // check.
        load.errors.append({int(error.source().begin.line),
                            QString::fromStdString(std::string(error.description()))});
        return load;
    }
    Hunt hunt;
    // Made absolute so that the logo paths keep working if the working directory changes later.
    hunt.folder = QFileInfo(path).absolutePath();
    Reader reader(load);
    readHunt(top, hunt, reader);
    // Findings arrive in the order of the checks, not of the file: a repeated id is found after
    // all keys are read. The sort is stable so that findings on the same line keep their order.
    std::stable_sort(load.errors.begin(), load.errors.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    std::stable_sort(load.warnings.begin(), load.warnings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    // Handed over even when there are errors, holding the parts that passed, so callers must look
    // at load.errors before using it as a complete hunt.
    load.hunt = hunt;
    return load;
}

} // namespace organiser
