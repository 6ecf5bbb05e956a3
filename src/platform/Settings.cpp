/*
 * Builds a Settings from the command line, the environment and an INI file. Source entries give
 * the settings their names in all three places; load() declares its options from them, parses the
 * arguments, finds the settings file and then resolves one setting after another through small
 * local functions. An address, share template or height that is refused keeps its default and is
 * reported through `error`, but loading goes on, so a later refusal overwrites the message of an
 * earlier one.
 */
#include "platform/Settings.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The names of one setting in its three places. The option is written without its leading dashes,
// which the parser and the help text add.
struct Source {
    const char* configKey;
    const char* environmentName;
    const char* option;
};

// Filled by position: file key, variable, option. All three are plain strings, so a swapped pair
// would still compile and only make the lookups miss.
const Source questServerSource{"questServer", "LARKWAY_QUEST_SERVER", "quest-server"};
const Source productSiteSource{"productSite", "LARKWAY_PRODUCT_SITE", "product-site"};
const Source reachabilitySource{"reachabilityHost", "LARKWAY_REACHABILITY_HOST",
                                "reachability-host"};
const Source twitterShareSource{"twitterShare", "LARKWAY_TWITTER_SHARE", "twitter-share"};
const Source facebookShareSource{"facebookShare", "LARKWAY_FACEBOOK_SHARE", "facebook-share"};
const Source screenHeightSource{"screenHeight", "LARKWAY_SCREEN_HEIGHT", "screen-height"};
const Source documentsSource{"documents", "LARKWAY_DOCUMENTS", "documents"};
const Source picturesSource{"pictures", "LARKWAY_PICTURES", "pictures"};
const Source preferencesSource{"preferences", "LARKWAY_PREFERENCES", "preferences"};
const Source hostPinSource{"hostPin", "LARKWAY_HOST_PIN", "host-pin"};
const Source nmeaLogSource{"nmeaLog", "LARKWAY_NMEA_LOG", "nmea-log"};
const Source caFileSource{"caFile", "LARKWAY_CA_FILE", "ca-file"};

// Every setting that may also come from the environment or the settings file, for --help.
const Source* const valueSources[] = {
    &questServerSource, &productSiteSource, &reachabilitySource, &twitterShareSource,
    &facebookShareSource, &screenHeightSource, &documentsSource, &picturesSource,
    &preferencesSource, &hostPinSource, &nmeaLogSource, &caFileSource};

QString settingsHelp()
{
    QString text = QStringLiteral(
        "\nSettings:\n"
        "  Each of these options can also be set by an environment variable or by a key in the\n"
        "  settings file (INI, named by --config or LARKWAY_CONFIG; by default\n"
        "  ~/.config/Larkway/Larkway/larkway.conf). The command line wins over the\n"
        "  environment, the environment over the file.\n\n");
    // Negative widths pad on the right. The heading's 22 equals the two dashes plus the 20
    // characters of the rows below, so the columns line up.
    text += QStringLiteral("  %1%2%3\n")
                .arg(QStringLiteral("option"), -22)
                .arg(QStringLiteral("environment"), -28)
                .arg(QStringLiteral("key"));
    for (const Source* source : valueSources)
        text += QStringLiteral("  --%1%2%3\n")
                    .arg(QLatin1String(source->option), -20)
                    .arg(QLatin1String(source->environmentName), -28)
                    .arg(QLatin1String(source->configKey));
    return text;
}

// The base address is joined with relative paths, so it must end in a slash.
QUrl asBase(QUrl url)
{
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

} // namespace

// Qt builds this folder from the organisation and application names, so both must be set before
// load() for it to match the path in the help text.
QString Settings::defaultConfigFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/larkway.conf");
}

// A Settings comes back in every case, so the caller has to look at `error` and `help` to learn
// whether to go on. Either pointer may be null, and neither string is cleared here, so both should
// be empty on entry.
Settings Settings::load(const QStringList& arguments, const QProcessEnvironment& environment,
                        QString* error, QString* help)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Larkway: organised QR scavenger hunts.\n\n"
        "The hunt reset deletes everything in the documents folder, so --documents and\n"
        "LARKWAY_DOCUMENTS must name a folder that belongs to Larkway alone."));
    parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Print the version and quit."));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Settings file (INI)."), QStringLiteral("file"));
    const QCommandLineOption server(QLatin1String(questServerSource.option),
                                    QStringLiteral("Quest server base address."),
                                    QStringLiteral("url"));
    const QCommandLineOption site(QLatin1String(productSiteSource.option),
                                  QStringLiteral("Product web site address."),
                                  QStringLiteral("url"));
    const QCommandLineOption probe(QLatin1String(reachabilitySource.option),
                                   QStringLiteral("Host probed to tell whether we are online."),
                                   QStringLiteral("url"));
    const QCommandLineOption twitterShare(
        QLatin1String(twitterShareSource.option),
        QStringLiteral("Twitter's web share page; {text} stands for the text (empty: off)."),
        QStringLiteral("template"));
    const QCommandLineOption facebookShare(
        QLatin1String(facebookShareSource.option),
        QStringLiteral("Facebook's web share page; {text} and {url} stand for the text and the "
                       "product site (empty: off)."),
        QStringLiteral("template"));
    const QCommandLineOption height(QLatin1String(screenHeightSource.option),
                                    QStringLiteral("Screen height in points (480 or 568)."),
                                    QStringLiteral("points"));
    const QCommandLineOption docs(
        QLatin1String(documentsSource.option),
        QStringLiteral("Documents folder; must be a folder owned by Larkway (it is emptied "
                       "by a hunt reset)."),
        QStringLiteral("dir"));
    const QCommandLineOption prefs(QLatin1String(preferencesSource.option),
                                   QStringLiteral("Preference file."), QStringLiteral("file"));
    const QCommandLineOption fullscreen(
        QStringLiteral("fullscreen"),
        QStringLiteral("Fill the screen, the layout scaled to its width (the default on a phone "
                       "or a screen no wider than 480); the screen's height replaces "
                       "--screen-height."));
    const QCommandLineOption selfTest(QStringLiteral("self-test"),
                                      QStringLiteral("Start, show the first screen and quit."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the window shortly after start, then quit."),
        QStringLiteral("file"));
    const QCommandLineOption pictures(
        QLatin1String(picturesSource.option),
        QStringLiteral("Folder the scanner's Open Image starts in (default: Pictures)."),
        QStringLiteral("dir"));
    const QCommandLineOption hostPin(
        QLatin1String(hostPinSource.option),
        QStringLiteral("Digest of the host PIN asked before the approval screen opens "
                       "(made by --hash-host-pin; empty: no PIN)."),
        QStringLiteral("digest"));
    const QCommandLineOption hashHostPin(
        QStringLiteral("hash-host-pin"),
        QStringLiteral("Read a host PIN from standard input and print the digest to set."));
    const QCommandLineOption nmeaLog(
        QLatin1String(nmeaLogSource.option),
        QStringLiteral("NMEA log replayed as the device's position, or serial:PORT for a GPS "
                       "receiver on a serial port (default: the system's position source)."),
        QStringLiteral("file"));
    const QCommandLineOption caFile(
        QLatin1String(caFileSource.option),
        QStringLiteral("PEM file of a certificate authority to trust beside the system's, for "
                       "a quest server with a certificate of its own."),
        QStringLiteral("file"));
    // The parser accepts only options registered here. A new setting with all three sources needs
    // a Source, its entry in valueSources, an option object, a place in this list and a read
    // further down.
    parser.addOptions({version, config, server, site, probe, twitterShare, facebookShare, height,
                       fullscreen, docs, pictures, prefs, nmeaLog, selfTest, screenshot, hostPin,
                       hashHostPin, caFile});

    Settings settings;
    // parse() only records what it finds, whereas process() would print and end the program
    // itself, taking that decision from the caller.
    if (!parser.parse(arguments)) {
        if (error)
            *error = parser.errorText();
        // Returns before the environment or the file is consulted, so a bad option yields pure
        // defaults, not a half-read mixture.
        return settings;
    }
    // Help is tested first and wins when --version is given too. Neither stops the loading, so
    // `error` can still be filled beside `help`.
    if (parser.isSet(QStringLiteral("help")) && help)
        // Without an application object the parser cannot know the program's name.
        *help = parser.helpText().replace(QLatin1String("<executable_name>"),
                                          arguments.isEmpty()
                                              ? QStringLiteral("larkway")
                                              : QFileInfo(arguments.first()).fileName()) +
                settingsHelp();
    else if (parser.isSet(version) && help)
        *help = QStringLiteral("larkway %1\n").arg(QLatin1String(LARKWAY_VERSION));

    // The file cannot name itself, so its path has just the option, the variable and the default.
    // A variable that is set but empty counts as set: the path is then empty, no such file exists,
    // and the file step is skipped.
    QString configFile = environment.value(QStringLiteral("LARKWAY_CONFIG"), defaultConfigFile());
    if (parser.isSet(config))
        configFile = parser.value(config);
    const bool haveConfig = QFileInfo::exists(configFile);
    QSettings file(configFile, QSettings::IniFormat);

    // The first source that has the setting wins, even with an empty value: LARKWAY_NMEA_LOG set
    // to nothing hides an nmeaLog key in the file. An empty result therefore means either "not
    // given" or "given empty".
    auto value = [&](const Source& source, const QCommandLineOption& option) -> QString {
        if (parser.isSet(option))
            return parser.value(option);
        if (environment.contains(QLatin1String(source.environmentName)))
            return environment.value(QLatin1String(source.environmentName));
        if (haveConfig)
            return file.value(QLatin1String(source.configKey)).toString();
        return {};
    };
    auto url = [&](const Source& source, const QCommandLineOption& option, QUrl& target) {
        const QString text = value(source, option);
        if (text.isEmpty())
            return;
        const QUrl parsed(text, QUrl::StrictMode);
        // A relative address is valid to QUrl, so validity alone is not enough: "example.org/hunt"
        // parses as a mere path and is refused for its missing scheme.
        if (!parsed.isValid() || parsed.scheme().isEmpty()) {
            if (error)
                *error = QStringLiteral("Not an address: %1").arg(text);
            return;
        }
        target = parsed;
    };

    url(questServerSource, server, settings.questServerBase);
    // Done after the lookup so that a configured base and the default get the same treatment; one
    // that already ends in a slash is unchanged.
    settings.questServerBase = asBase(settings.questServerBase);
    url(productSiteSource, site, settings.productSite);
    url(reachabilitySource, probe, settings.reachabilityHost);
    // A share page given empty switches that network off, so "given" is told from "not given".
    auto shareTemplate = [&](const Source& source, const QCommandLineOption& option,
                             QString& target) {
        // value() returns the same empty string for both cases, so presence is checked over the
        // same three sources. With LARKWAY_TWITTER_SHARE set to nothing, `given` is true and the
        // empty text replaces the default template.
        const bool given = parser.isSet(option) ||
                           environment.contains(QLatin1String(source.environmentName)) ||
                           (haveConfig && file.contains(QLatin1String(source.configKey)));
        if (!given)
            return;
        const QString text = value(source, option);
        // Strict parsing refuses braces, so the check runs on a copy with the placeholders filled
        // in: "?text={text}" is tested as "?text=x". The template itself is what gets stored.
        QString sample = text;
        sample.replace(QLatin1String("{text}"), QLatin1String("x"))
            .replace(QLatin1String("{url}"), QLatin1String("x"));
        const QUrl parsed(sample, QUrl::StrictMode);
        if (!text.isEmpty() && (!parsed.isValid() || (parsed.scheme() != QLatin1String("https") &&
                                                      parsed.scheme() != QLatin1String("http")))) {
            if (error)
                *error = QStringLiteral("Not a web share address: %1").arg(text);
            return;
        }
        target = text;
    };
    shareTemplate(twitterShareSource, twitterShare, settings.twitterShare);
    shareTemplate(facebookShareSource, facebookShare, settings.facebookShare);
    if (const QString text = value(screenHeightSource, height); !text.isEmpty()) {
        bool ok = false;
        // "568px" fails to parse and "0" is not above zero, so both are refused. Other positive
        // numbers pass, not just the two heights named in the help.
        const int points = text.toInt(&ok);
        if (ok && points > 0)
            settings.screenHeight = points;
        else if (error)
            *error = QStringLiteral("Not a screen height: %1").arg(text);
    }
    // These paths are taken as written, without a check that they exist; empty leaves the choice
    // of a default to the code that uses them.
    settings.documentsFolder = value(documentsSource, docs);
    settings.picturesFolder = value(picturesSource, pictures);
    settings.preferencesFile = value(preferencesSource, prefs);
    settings.nmeaLog = value(nmeaLogSource, nmeaLog);
    // The switches and the screenshot file have no Source, so they come from the command line
    // alone.
    settings.fullscreen = parser.isSet(fullscreen);
    settings.selfTest = parser.isSet(selfTest);
    settings.screenshotFile = parser.value(screenshot);
    // White space around the digest, such as a line end picked up when it was copied, is not part
    // of it and would spoil a comparison.
    settings.hostPin = value(hostPinSource, hostPin).trimmed();
    settings.hashHostPin = parser.isSet(hashHostPin);
    settings.caFile = value(caFileSource, caFile);
    return settings;
}
