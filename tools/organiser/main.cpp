// larkway-organiser: one hunt file becomes the event's feed, printable code sheets and a served
// event with a live board of the teams' photos.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Board.h"
#include "EventFolder.h"
#include "Hunt.h"
#include "LiveEvent.h"
#include "LiveStore.h"
#include "QuestServer.h"
#include "Read.h"
#include "Sheet.h"

namespace organiser {
namespace {

using questserver::HttpServer;
using questserver::QuestServer;

// Goes to stdout when help is asked for, and to stderr from usageError when no verb's own text is
// passed.
const char usage[] =
    "usage: larkway-organiser VERB HUNT [options]   (VERB --help for more)\n"
    "  check HUNT                 list every error and warning of a hunt file\n"
    "  feed HUNT -o DIR           write the event's feed and logos as the quest server serves "
    "them\n"
    "  sheet HUNT -o codes.pdf    write the printable Quest Codes\n"
    "  serve HUNT                 serve the event, with a live board of the teams\n"
    "  read IMAGE...              print the codes in pictures as the app's scanner reads them\n";

// The keys double as the list of known verbs, since main looks the verb up here first. A new verb
// that takes a hunt also needs a row in main's verbOptions, where at() throws for a missing one.
const std::map<std::string, const char*> verbUsage{
    {"check",
     "usage: larkway-organiser check HUNT [--paper a4|letter] [--cards 6|8]\n"
     "  Reads the hunt file and prints every error and warning with its line.\n"
     "  Exit status 1 when there is an error, 0 otherwise (warnings included).\n"
     "  --paper, --cards  the sheet the printing warnings are for (as sheet takes them)\n"},
    {"feed", "usage: larkway-organiser feed HUNT -o DIR\n"
             "  Writes DIR/events/EVENT/feed.xml (every code not printed, with its answers) and\n"
             "  the logos as DIR/logos/NAME: the folder a quest server serves.\n"},
    {"sheet", "usage: larkway-organiser sheet HUNT -o codes.pdf [--paper a4|letter] [--cards 6|8]\n"
              "                               [--images DIR]\n"
              "  -o FILE     the PDF: a cover with the start and quest codes, then one card per\n"
              "              printed code (its QR code, title and category) with cut marks\n"
              "  --paper     a4 (default) or letter\n"
              "  --cards     cards per page, 6 (default) or 8\n"
              "  --images    also one PNG per code in DIR, for a scanner's Open Image\n"},
    {"serve", "usage: larkway-organiser serve HUNT [--root DIR] [--host ADDRESS] [--port N]\n"
              "                               [--tls-cert FILE --tls-key FILE]\n"
              "  Serves the event as a quest server (feed, logos, photo uploads), takes the\n"
              "  phones' live events (kept in DIR/events/EVENT/live.db) and serves the board:\n"
              "  the teams ranked, each team's answers, timeline and photos, Accept and Refuse,\n"
              "  and the results as CSV. The board and the photos need the organiser's key:\n"
              "  open the printed \"Board:\" address.\n"
              "  --root  the folder served; the feed and logos are written into it and the\n"
              "          photos are stored under DIR/uploads (default: larkway-EVENT)\n"
              "  --host  address to listen on (default 127.0.0.1, this computer only;\n"
              "          0.0.0.0 for the phones on the network)\n"
              "  --port  port to listen on; 0 picks a free one (default 8642)\n"
              "  --tls-cert, --tls-key  serve https with this certificate (PEM, its chain\n"
              "          included) and its private key (PEM)\n"},
    {"read", "usage: larkway-organiser read IMAGE...\n"
             "  Reads each picture (a photographed or printed sheet, a code's PNG) with the app's\n"
             "  own decoder and prints one line per code: \"IMAGE: TEXT\", the text the scanner\n"
             "  hands on, or \"IMAGE: no code\". Exit status 1 when a file is not a picture.\n"},
};

// Options are keyed by the word as typed, dashes included, such as "--port" or "-o", and hold
// unparsed text. Each verb's function converts and checks its own values.
struct Arguments {
    std::string verb;
    QString hunt;
    std::map<std::string, std::string> options;
};

// Returns the exit status 2, so callers can print and return in one statement. Status 1 is kept
// for a hunt, file or server that failed.
int usageError(const std::string& message, const char* text = usage)
{
    std::fprintf(stderr, "larkway-organiser: %s\n%s", message.c_str(), text);
    return 2;
}

// Prints what check found; returns whether the hunt can be used.
bool report(const QString& path, const HuntLoad& load, const QList<Finding>& printing = {})
{
    // A line above 0 gives "HUNT:12: error: ...", the form editors can jump to. Findings that
    // belong to no line drop the number.
    const auto print = [&](const Finding& finding, const char* kind) {
        if (finding.line > 0)
            std::fprintf(stderr, "%s:%d: %s: %s\n", qPrintable(path), finding.line, kind,
                         finding.message.toUtf8().constData());
        else
            std::fprintf(stderr, "%s: %s: %s\n", qPrintable(path), kind,
                         finding.message.toUtf8().constData());
    };
    for (const Finding& error : load.errors)
        print(error, "error");
    // The load's warnings and the printing ones are merged by line. The sort is stable, so on one
    // line the load's come first: 4 and 9 from the load with 4 from printing gives 4 (load), 4
    // (printing), 9. Findings without a line, at 0, lead the list.
    QList<Finding> warnings = load.warnings + printing;
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    for (const Finding& warning : warnings)
        print(warning, "warning");
    // Both conditions matter: callers dereference load.hunt once this is true. Warnings do not
    // count against the hunt.
    return load.hunt && load.errors.isEmpty();
}

// Fonts and the PDF painter need a GUI application; no screen is. Its start-up notes (no
// runtime folder on a server, say) would only crowd the findings.
std::unique_ptr<QGuiApplication> guiApplication()
{
    // Only an unset or empty variable is filled in, so a platform chosen in the environment is
    // respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv for as long as it lives, which is longer
    // than this function runs, hence the statics.
    static int argc = 1;
    static char name[] = "larkway-organiser";
    static char* argv[] = {name, nullptr};
    // The silent handler covers construction only. The previous one is put back below, so later Qt
    // messages, such as those about fonts, still appear.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previous);
    return application;
}

// The sheet --paper and --cards ask for; none after a usage error, whose status is in `status`.
std::optional<SheetLayout> layoutOf(const Arguments& arguments, int& status)
{
    // The fallback goes through the same tests as a typed value, so a missing option needs no
    // branch of its own.
    const auto option = [&](const char* name, const char* fallback) {
        const auto found = arguments.options.find(name);
        return found == arguments.options.end() ? std::string(fallback) : found->second;
    };
    const char* help = verbUsage.at(arguments.verb);
    SheetLayout layout;
    const std::string paper = option("--paper", "a4");
    // Just these spellings pass; "LETTER" is refused. In the refusals the comma operator sets
    // `status` first and then returns no layout.
    if (paper == "a4" || paper == "A4")
        layout.paper = QPageSize::A4;
    else if (paper == "letter" || paper == "Letter")
        layout.paper = QPageSize::Letter;
    else
        return status = usageError("no such paper: " + paper, help), std::nullopt;
    // Compared as text, so "06" is refused along with other numbers.
    const std::string cards = option("--cards", "6");
    if (cards != "6" && cards != "8")
        return status = usageError("cards per page are 6 or 8, not " + cards, help), std::nullopt;
    layout.cardsPerPage = cards == "8" ? 8 : 6;
    return layout;
}

// What the printed sheet would get wrong at `layout`, for a hunt that loaded.
QList<Finding> printingWarnings(const HuntLoad& load, const SheetLayout& layout)
{
    // Without a hunt there is nothing to lay out, and report then shows the load's errors alone.
    if (!load.hunt)
        return {};
    return sheetWarnings(*load.hunt, layout);
}

// Exits with 2 for a bad option, 1 for a hunt with errors and 0 otherwise. The layout is settled
// first, so a mistyped option is reported before the hunt file is read.
int check(const Arguments& arguments)
{
    int status = 0;
    const std::optional<SheetLayout> layout = layoutOf(arguments, status);
    if (!layout)
        return status;
    const HuntLoad load = loadHunt(arguments.hunt);
    const QList<Finding> printing = printingWarnings(load, *layout);
    if (!report(arguments.hunt, load, printing))
        return 1;
    // The summary goes to stdout while the findings went to stderr, so the two can be separated.
    // The warning total adds the same two lists that report merged. The casts make each size match
    // %lld whatever integer type it has.
    std::printf("%s: %lld codes, %lld printed, %lld in the feed; %lld warnings\n",
                qPrintable(arguments.hunt), qlonglong(load.hunt->codes.size()),
                qlonglong(load.hunt->printedCodes().size()),
                qlonglong(load.hunt->feedCodes().size()),
                qlonglong(load.warnings.size() + printing.size()));
    return 0;
}

// Needs "-o" to be present, which main checks before loading the hunt; at() would throw without
// it.
int feed(const Arguments& arguments, const Hunt& hunt)
{
    const QString folder = QString::fromStdString(arguments.options.at("-o"));
    // An empty text means success here, as it does for writeSheet and writeCodeImages.
    const QString error = writeEventFolder(hunt, folder);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "larkway-organiser: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("wrote %s\n",
                qPrintable(QDir(folder).filePath(QStringLiteral("events/") + hunt.event +
                                                 QStringLiteral("/feed.xml"))));
    return 0;
}

// Writes the PDF, the images or both; main has made sure that at least one option was given. A
// failure stops at once with status 1.
int sheet(const Arguments& arguments, const Hunt& hunt, const SheetLayout& layout)
{
    // A missing option comes back as empty text, and the output it asks for is skipped.
    const auto option = [&](const char* name) {
        const auto found = arguments.options.find(name);
        return found == arguments.options.end() ? std::string() : found->second;
    };
    const std::string pdf = option("-o");
    const std::string images = option("--images");
    // Refused before anything is written.
    if (const QString problem =
            images.empty() ? QString() : imagesFolderProblem(QString::fromStdString(images));
        !problem.isEmpty()) {
        std::fprintf(stderr, "larkway-organiser: %s\n", problem.toUtf8().constData());
        return 1;
    }
    // The PDF comes before the images, so if the images fail later the PDF is already complete and
    // stays on disk.
    if (!pdf.empty()) {
        const QString error = writeSheet(hunt, QString::fromStdString(pdf), layout);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "larkway-organiser: %s\n", error.toUtf8().constData());
            return 1;
        }
        std::printf("wrote %s\n", pdf.c_str());
    }
    if (!images.empty()) {
        const QString error = writeCodeImages(hunt, QString::fromStdString(images));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "larkway-organiser: %s\n", error.toUtf8().constData());
            return 1;
        }
    }
    return 0;
}

// On false, `failure` holds the message to print, and `text` must not be used.
bool readPem(const std::string& path, std::string& text, std::string& failure)
{
    QFile file(QString::fromStdString(path));
    // The size is tested before readAll, so a wrong path to a huge file is not pulled into memory.
    // Exactly 1048576 bytes still pass.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024) {
        failure = "cannot read " + path + ": " + file.errorString().toStdString();
        return false;
    }
    text = file.readAll().toStdString();
    // A plain search for the PEM marker catches a binary certificate or a wrong file early. The
    // contents are not parsed here, so a certificate and key that do not match get past this
    // point.
    if (text.find("-----BEGIN ") == std::string::npos) {
        failure = path + " is not a PEM file";
        return false;
    }
    return true;
}

// Port and certificate options are checked before the event folder is written, so a usage error
// leaves nothing on disk. After that come the key, the live store, the routes and the bind, and
// only then are addresses printed, because they need the real port.
int serve(const Arguments& arguments, const Hunt& hunt)
{
    // The default is relative to the current folder: an event named spring is served from
    // larkway-spring.
    const auto found = arguments.options.find("--root");
    const QString root = found != arguments.options.end() ? QString::fromStdString(found->second)
                                                          : QStringLiteral("larkway-") + hunt.event;
    const std::string host =
        arguments.options.count("--host") ? arguments.options.at("--host") : "127.0.0.1";
    int port = 8642;
    if (arguments.options.count("--port")) {
        const std::string text = arguments.options.at("--port");
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        // strtol leaves `end` at the first character it cannot use, so "80a" is refused at the
        // "a". Empty text needs its own test, because `end` would point at its terminator and it
        // would pass as 0. Values too big for a long are clamped by strtol and fail the range
        // test.
        if (text.empty() || *end != '\0' || value < 0 || value > 65535)
            return usageError("not a port: " + text, verbUsage.at("serve"));
        port = int(value);
    }
    HttpServer::Options options;
    // Both counts are reduced to bool, so one option without the other differs and is refused.
    const bool cert = arguments.options.count("--tls-cert");
    if (cert != bool(arguments.options.count("--tls-key")))
        return usageError("--tls-cert and --tls-key go together", verbUsage.at("serve"));
    if (cert) {
        std::string failure;
        // The certificate is read first, and a failure there skips the key, so `failure` describes
        // the file that stopped it.
        if (!readPem(arguments.options.at("--tls-cert"), options.tlsCertificate, failure) ||
            !readPem(arguments.options.at("--tls-key"), options.tlsKey, failure)) {
            std::fprintf(stderr, "larkway-organiser: %s\n", failure.c_str());
            return 1;
        }
    }
    const QString error = writeEventFolder(hunt, root);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "larkway-organiser: %s\n", error.toUtf8().constData());
        return 1;
    }

    // Made absolute once, so the quest server, the board and the printed paths all name the same
    // folder.
    const std::filesystem::path folder = QDir(root).absolutePath().toStdString();
    std::string keyFailure;
    const std::string key = QuestServer::organiserKeyIn(folder, keyFailure);
    // The board and photos depend on this key, so an empty one ends the command before a server
    // exists.
    if (key.empty()) {
        std::fprintf(stderr, "larkway-organiser: %s\n", keyFailure.c_str());
        return 1;
    }
    QuestServer server(folder, options);
    server.setOrganiserKey(key);
    // The live event beside its feed: events/EVENT/live.db.
    const QString liveFile =
        QDir(root).filePath(QStringLiteral("events/%1/live.db").arg(hunt.event));
    // Filled by opening the store or by loading from it. The lambda below captures it by
    // reference, so it prints whichever failure happened last and hands back the exit status.
    QString liveFailure;
    std::unique_ptr<LiveStore> store = openSqliteLiveStore(liveFile, liveFailure);
    const auto cannotOpen = [&] {
        std::fprintf(stderr, "larkway-organiser: cannot open %s: %s\n", qPrintable(liveFile),
                     liveFailure.toUtf8().constData());
        return 1;
    };
    if (!store)
        return cannotOpen();
    // `store` is empty after the move. load() runs before routes are added and before the server
    // listens, so no request can arrive ahead of it.
    LiveEvent live(hunt, std::move(store));
    if (!live.load(liveFailure))
        return cannotOpen();
    live.addRoutes(server);
    // Declared after `live` and `server`, so it is destroyed before both of them.
    Board board(hunt, folder, live);
    board.addRoutes(server);
    // Returns the port really bound, or a negative number on failure. With --port 0 the two
    // differ, so the output below uses `bound` and not `port`.
    const int bound = server.bind(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "larkway-organiser: %s\n", server.error().c_str());
        return 1;
    }
    const char* scheme = cert ? "https" : "http";
    // The first line as the quest server prints it: tests and scripts read the port from it.
    std::printf("Larkway quest server on %s://%s:%d/ serving %s\n", scheme, host.c_str(), bound,
                folder.string().c_str());
    QStringList addresses;
    const QHostAddress listening(QString::fromStdString(host));
    // A wildcard is something to listen on, not an address a phone can open, so the computer's own
    // IPv4 addresses are listed instead. Loopback is left out because it reaches only this
    // computer. A host name does not parse as an address, matches neither wildcard and is printed
    // as given.
    if (listening == QHostAddress::AnyIPv4 || listening == QHostAddress::Any) {
        for (const QHostAddress& address : QNetworkInterface::allAddresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                addresses << address.toString();
    }
    // Covers a specific host as well as a wildcard on a computer with no network, so there is
    // always at least one address to print.
    if (addresses.isEmpty())
        addresses << QString::fromStdString(host);
    for (const QString& address : addresses) {
        const QString base = QStringLiteral("%1://%2:%3/").arg(scheme, address).arg(bound);
        std::printf("  the app's quest server: %s  (LARKWAY_QUEST_SERVER)\n", qPrintable(base));
    }
    // The organiser's own address, on a line of its own so it can be picked out and opened.
    for (const QString& address : addresses)
        std::printf("Board: %s://%s:%d/board?key=%s\n", scheme, qPrintable(address), bound,
                    key.c_str());
    if (hunt.questCode)
        std::printf("  the quest code holds:   %s\n", hunt.questRecord().toUtf8().constData());
    std::printf("  photos are stored in:   %s\n", (folder / "uploads").string().c_str());
    // Output to a pipe is buffered in blocks, so without the flush a script waiting for the port
    // could see nothing while the server runs.
    std::fflush(stdout);
    if (!server.listen()) {
        std::fprintf(stderr, "larkway-organiser: %s\n", server.error().c_str());
        return 1;
    }
    return 0;
}

} // namespace
} // namespace organiser

// Works in stages: the verb, its options, rules between options, loading the hunt, then the verb's
// function. Problems with the command line return 2 before the hunt is opened.
int main(int argc, char* argv[])
{
    using namespace organiser;
    if (argc < 2)
        return usageError("no verb given");
    Arguments arguments;
    arguments.verb = argv[1];
    // Help as the first word must be caught before the lookup below, which would call it an
    // unknown verb.
    if (arguments.verb == "--help" || arguments.verb == "-h" || arguments.verb == "help") {
        std::fputs(usage, stdout);
        return 0;
    }
    const auto verb = verbUsage.find(arguments.verb);
    if (verb == verbUsage.end())
        return usageError("unknown verb " + arguments.verb);
    // Passes on just the words after the verb: for "read a.png b.png" that is a count of 2
    // starting at a.png. Options and --help behind `read` are therefore left to readCommand, as is
    // an empty list.
    if (arguments.verb == "read") // images, not a hunt
        return readCommand(argc - 2, argv + 2, verb->second);
    // Every option listed takes a value. The loop below relies on this, so a bare flag would need
    // handling of its own.
    static const std::map<std::string, std::vector<std::string>> verbOptions{
        {"check", {"--paper", "--cards"}},
        {"feed", {"-o"}},
        {"sheet", {"-o", "--paper", "--cards", "--images"}},
        {"serve", {"--root", "--host", "--port", "--tls-cert", "--tls-key"}},
    };
    const std::vector<std::string>& allowed = verbOptions.at(arguments.verb);
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        // Help wins at this point even if later words are wrong. Straight after an option, though,
        // --help is taken as that option's value, because the loop has already stepped past it.
        if (word == "--help" || word == "-h") {
            std::fputs(verb->second, stdout);
            return 0;
        }
        // A lone "-" is not treated as an option and falls through to the hunt file.
        if (!word.empty() && word[0] == '-' && word != "-") {
            if (std::find(allowed.begin(), allowed.end(), word) == allowed.end())
                return usageError("unknown option " + word, verb->second);
            if (i + 1 >= argc)
                return usageError(word + " needs a value", verb->second);
            // Consumes the next word whatever it looks like. A repeated option keeps its last
            // value: "--cards 6 --cards 8" gives 8.
            arguments.options[word] = argv[++i];
        } else if (arguments.hunt.isEmpty()) {
            arguments.hunt = QString::fromLocal8Bit(word.c_str());
        } else {
            return usageError("one hunt file only: " + word, verb->second);
        }
    }
    if (arguments.hunt.isEmpty())
        return usageError("no hunt file given", verb->second);
    // Held in main so it outlives the drawing done by the verb's function. feed and serve run
    // without one.
    std::unique_ptr<QGuiApplication> gui;
    if (arguments.verb == "check" || arguments.verb == "sheet")
        gui = guiApplication();
    // Returns here because check parses the layout and loads the hunt itself; the steps below
    // would do both twice.
    if (arguments.verb == "check")
        return check(arguments);
    if (arguments.verb == "feed" && !arguments.options.count("-o"))
        return usageError("feed needs -o DIR", verb->second);
    // Set for sheet alone. Whether it holds a value also decides if the report below includes
    // printing warnings.
    std::optional<SheetLayout> layout;
    if (arguments.verb == "sheet") {
        int status = 0;
        layout = layoutOf(arguments, status);
        if (!layout)
            return status;
        if (!arguments.options.count("-o") && !arguments.options.count("--images"))
            return usageError("sheet needs -o FILE or --images DIR", verb->second);
    }

    // Loaded once for feed, sheet and serve. Past the report the hunt is known to exist, so it is
    // dereferenced freely; warnings are printed but do not stop the verb.
    const HuntLoad load = loadHunt(arguments.hunt);
    if (!report(arguments.hunt, load, layout ? printingWarnings(load, *layout) : QList<Finding>()))
        return 1;
    if (arguments.verb == "feed")
        return feed(arguments, *load.hunt);
    if (arguments.verb == "sheet")
        return sheet(arguments, *load.hunt, *layout);
    // Only serve can get this far, as the other verbs have all returned.
    return serve(arguments, *load.hunt);
}
