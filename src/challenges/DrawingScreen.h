#pragma once

#include <QList>

#include "app/DetailScreen.h"
#include "store/QuestStore.h"

class Hunt;
class DrawingCanvas;
class Hunt;
class QPushButton;
class WebView;
struct Platform;

// A drawing challenge, opened from the challenge list. The players draw on the canvas in one of
// ten pencil colours or with a white eraser; saving puts the drawing into the photo album, stores
// it as the challenge's image file, marks the challenge answered and, once the album has taken
// it, closes the screen. Leaving with a drawing on the canvas saves it the same way.
class DrawingScreen : public DetailScreen {
    Q_OBJECT

public:
    explicit DrawingScreen(Platform& platform, Hunt& hunt, QWidget* parent = nullptr);

    void viewDidLoad();
    // Tags 0 to 9 choose a colour; any other tag changes nothing.
    void pencilPressed(int tag);
    void eraserPressed();
    // Empties the canvas; the stored file and the answer stay.
    void reset();
    void saveAnswer();
    void imageDidFinishSavingWithError(const QString& error);
    void getImage();
    void updateAnswer();
    void tweetButtonTapped();
    void fbButtonTapped();
    void backButtonTapped() override;

protected:
    void viewWillAppear() override;

private:
    void buildViews();
    QString chlgID() const;
    QString imageFilePath() const;
    // The drawing as the screen shows it, at the screen's scale; null on an empty canvas.
    QImage picture() const;

    WebView* chlgView = nullptr;
    DrawingCanvas* mainImage = nullptr;
    QList<QPushButton*> pencils; // in tag order
    QPushButton* btnEraser = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnTwitter = nullptr;
    QPushButton* btnFacebook = nullptr;
    Hunt& hunt; // hears of each answer stored
    QuestStore& store; // the hunt's
    bool imageLoaded = false;
};
