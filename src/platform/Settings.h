#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

// Where the app reaches out to and where it keeps its files. Read from a config file, then the
// environment, then the command line (later sources win); never from the preference store.
struct Settings {
    QUrl questServerBase = QUrl(QStringLiteral("http://127.0.0.1:8642/"));
    QUrl productSite = QUrl(QStringLiteral("https://larkway.example/"));
    QUrl reachabilityHost = QUrl(QStringLiteral("http://127.0.0.1:8642/"));
    // The networks' web share pages; {text} becomes the share text, {url} the product site, each
    // percent-encoded. Empty: that network cannot be shared to.
    QString twitterShare = QStringLiteral("https://twitter.com/intent/tweet?text={text}");
    QString facebookShare =
        QStringLiteral("https://www.facebook.com/sharer/sharer.php?u={url}&quote={text}");
    int screenHeight = 568;
    // Fill the screen, the layouts scaled to its width (a phone screen does so unasked); the
    // screen then gives the height.
    bool fullscreen = false;
    // Full screen: how much smaller than the screen's own pixels the layout is drawn (a
    // landscape screen under 480 high); 1 when the screen's scale alone fits it.
    qreal layoutScale = 1;
    QString documentsFolder; // empty: the app-private default
    QString picturesFolder;  // where Open Image starts; empty: the Pictures folder
    QString preferencesFile; // empty: the default preference file
    QString nmeaLog;         // an NMEA log replayed as the device's position, or serial:PORT for a
                             // GPS receiver; empty: the system's
    bool selfTest = false;   // start, show the first screen, quit
    QString screenshotFile;  // when set: save a picture of the window shortly after start, quit
    // The digest of the PIN asked before the approval screen opens; empty: no PIN is asked.
    QString hostPin;
    bool hashHostPin = false; // read a PIN from standard input, print its digest, quit
    // PEM certificates of a private authority trusted beside the system's (an event's own
    // https server); empty: the system's alone.
    QString caFile;

    // Parses `arguments` (argv, program name first). On a bad option, fills `error` and returns
    // defaults; `--help` and `--version` fill `help` with the text to print.
    static Settings load(const QStringList& arguments, const QProcessEnvironment& environment,
                         QString* error = nullptr, QString* help = nullptr);

    static QString defaultConfigFile();
};
