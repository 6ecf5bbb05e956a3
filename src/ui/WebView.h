#pragma once

#include <QTextBrowser>
#include <QUrl>

#include "ui/PagePictures.h"

#include <functional>

// The web view screens show their HTML pages in. It keeps what it was given (the HTML, the base
// address and the look flags) so a test can read them back. Pictures load by the rule of
// PagePictures (none set: only the app's own); a tapped link that the decision lets through opens
// a web or mail address outside the app, an app page (qrc:) in place, and nothing else.
class WebView : public QTextBrowser {
    Q_OBJECT

public:
    enum class NavigationType { LinkClicked, Other };
    // Asked before every load, the first one included: true lets it happen in this view.
    using LinkDecision = std::function<bool(const QUrl& url, NavigationType type)>;

    explicit WebView(QWidget* parent = nullptr);

    // Loads `html`; relative image names resolve against `baseUrl` (none: nothing resolves).
    void loadHTMLString(const QString& html, const QUrl& baseUrl = QUrl());
    const QString& loadedHTML() const { return pageHTML; }
    const QUrl& loadedBaseUrl() const { return pageBaseUrl; }

    void setShouldStartLoad(LinkDecision decision) { shouldStartLoad = std::move(decision); }
    // Where web and mail links go; none: nowhere.
    void setOpenOutside(std::function<void(const QUrl& url)> open)
    {
        openOutside = std::move(open);
    }
    void setPictures(PagePictures* pictures);
    // A tapped link. Where the decision allows it, the link's page replaces this one.
    void linkClicked(const QUrl& url);

    // The app's own images, for pages that name them relatively ("header_bg.png").
    static QUrl resourceBaseUrl() { return QUrl(QStringLiteral("qrc:/images/")); }
    // The page as the rich-text engine reads it: written again by the page writer. Every view
    // that shows a page, the cells that paint pages themselves too, hands the engine only this.
    static QString asRichText(const QString& html);

    void setTransparentBackground(bool transparent);
    bool transparentBackground() const { return transparent; }
    void setOpaque(bool opaque);
    bool isOpaque() const { return opaque; }
    // Widgets always clip to their bounds here; the flag is kept for what the page asked for.
    void setClipsToBounds(bool clips) { clips_ = clips; }
    bool clipsToBounds() const { return clips_; }
    void setScrollEnabled(bool enabled);
    bool scrollEnabled() const { return scrolling; }
    void setUserInteractionEnabled(bool enabled);
    bool userInteractionEnabled() const { return interaction; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool allows(const QUrl& url, NavigationType type) const;
    void display(const QString& html, const QUrl& baseUrl);
    void layOutAgain();
    void pictureArrived(const QUrl& url);

    QString pageHTML;
    QString pageWritten; // what the engine was given for it
    QUrl pageBaseUrl;
    LinkDecision shouldStartLoad;
    std::function<void(const QUrl& url)> openOutside;
    PagePictures* pictures = nullptr;
    PagePictures::Page pagePictures; // what this page has shown
    bool waitingForPictures = false; // a picture of this page was still on its way
    bool relayoutQueued = false;
    bool transparent = false;
    bool opaque = true;
    bool clips_ = false;
    bool scrolling = true;
    bool interaction = true;
};
