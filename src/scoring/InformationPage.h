#pragma once

#include <QWidget>

#include "platform/PageSound.h"

class QLabel;
class QPushButton;
class WebView;
struct Platform;

// What the information pages share: the paper page with its header label, the back button
// that plays the page-flip-back sound and flips back, and the sound loaded anew at every
// appearance. A page with a web view lays it out with webViewFrame().
class InformationPage : public QWidget {
    Q_OBJECT

public:
    InformationPage(Platform& platform, const QString& header, QWidget* parent = nullptr);

    void backButtonTapped();
    // Every time the page is about to show; pages build their HTML here.
    virtual void viewWillAppear();

    QLabel* lblHeader;
    QPushButton* btnBack;
    PageSound flipBackPlayer;

protected:
    // A web view with the look every page asks for: clear, not opaque, clipping its content.
    WebView* makeWebView();
    // Below the header, clear of the countdown along the bottom edge.
    QRect webViewFrame() const;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    Platform& platform;

private:
    QList<WebView*> webViews;
};
