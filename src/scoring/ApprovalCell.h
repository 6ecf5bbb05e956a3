#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

class PagePictures;
class QLabel;
class WebView;

// One row of the approval table, drawn as the host sees it: the description with the team's
// answer, or the description with the picture saved for it; the check mark when it is checked;
// a ruled line above every row but the first. A tap on it calls `tapped`.
class ApprovalCell : public QWidget {
    Q_OBJECT

public:
    struct Content {
        QStringList row; // the seven texts of an approval row (title .. code id)
        bool checked = false;
        QImage image; // the picture, or the logo standing in for it
        bool logoImage = true;
        bool firstRow = false;
        bool placeholder = false;
        int descriptionHeight = 0;        // measured height of a picture row's page body
        PagePictures* pictures = nullptr; // what the row's page may show
        QString decided;                  // who decided on the row and when; empty: nobody yet
    };

    ApprovalCell(const Content& content, int width, int height, QWidget* parent = nullptr);

    void setChecked(bool checked);
    // A picture row's picture, shown once read; a null one leaves the white frame.
    void setPicture(const QImage& picture);
    bool hasPicture() const;
    bool isChecked() const;

    // The page shown for the row, exactly as it was loaded; empty for the placeholder.
    QString pageHTML() const;
    // The picture's frame in the cell; null for a text row.
    QRect imageFrame() const;
    QLabel* imageView() const { return image; }
    // Who decided on the row and when, as shown under it; empty when nobody has.
    QString decidedText() const;
    WebView* webView() const { return page; }

    std::function<void()> tapped;

    // What a row shows for each category, as the approval table lays it out.
    static bool isPictureCategory(const QString& category);
    static bool isTextCategory(const QString& category);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeAccessories();
    void fitPage();

    WebView* page = nullptr;
    QLabel* image = nullptr;
    QLabel* checkMark = nullptr;
    QLabel* line = nullptr;     // the ruled line above every row but the first
    QLabel* decided = nullptr;  // who decided on the row, and when
    qreal loadedPageHeight = 0; // the page's height before any picture arrived
    bool placeholder;
};

// The height a description (and answer) needs in font "Napoleon-Bold" 14, word-wrapped at the
// screen's width less 40.
int measuredHeight(const QString& text, int screenWidth);
