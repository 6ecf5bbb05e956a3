#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

// Debian's chromium, headless, driven over its DevTools pipe: open a page, run script in it,
// read back what the page shows. One page per browser.
class HeadlessBrowser {
public:
    HeadlessBrowser() = default;
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // The browser program, or empty when it is not installed.
    static QString program();

    bool start();
    bool open(const QUrl& url);
    // The value of `expression` in the page (promises awaited); undefined on failure.
    QJsonValue evaluate(const QString& expression);
    // Evaluates `expression` until it is true, events running between tries.
    bool waitFor(const QString& expression, int milliseconds = 15000);
    // The page as a PNG, in a window of `width` × `height`.
    QByteArray screenshot(int width, int height);
    QString error() const { return failure; }

private:
    QJsonObject call(const QString& method, const QJsonObject& params = {});
    bool fail(const QString& why);

    QProcess process;
    QTemporaryDir profile;
    int toBrowser = -1;
    int fromBrowser = -1;
    QByteArray pending;
    int nextId = 0;
    QString session;
    QString failure;
};
