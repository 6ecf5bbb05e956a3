#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

#include "app/DetailScreen.h"

class QLabel;
class QPushButton;
class Hunt;
class PhotoJob;
class PhotoPicker;
class WaitPrompt;

// The photo and picture-action challenge screen: one photo per challenge, taken with the camera
// (or opened from a file where there is none), watermarked, saved to the album, stored as the
// challenge's "<id>.png", recorded as its answer and uploaded when the device is online. That work
// belongs to the hunt (a PhotoJob under `hunt`): leaving the screen loses nothing, and a screen of
// the same challenge shows the photo once it is stored.
class PhotoScreen : public DetailScreen {
    Q_OBJECT

public:
    static constexpr double delay = 0.75;

    PhotoScreen(Platform& platform, Hunt& hunt, QWidget* parent = nullptr);
    ~PhotoScreen() override;

    // The challenge this screen answers, from the screen that opens it: its row id and title.
    void showChallenge(const QString& id, const QString& title);

    void takePicture();
    void photoPicked(const QString& mediaType, const QImage& originalImage);
    void pickerCancelled();
    void getImage();
    void showWaitPrompt();
    void tweetButtonTapped();
    void fbButtonTapped();

    PhotoPicker* picker() const { return photoPicker; }
    // Whether this challenge's photo is still on its way (the players wait under the prompt).
    bool isComposing() const;

protected:
    void viewWillAppear() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows what `job` brings while this screen lives.
    void follow(PhotoJob* job);
    void showPhoto(const QImage& photo);
    void share(bool twitter);
    QString preference(const QString& key) const;
    void layOut();

    QPushButton* btnTakePhoto = nullptr;
    QPushButton* btnReTakePhoto = nullptr;
    QPushButton* btnFacebook = nullptr;
    QPushButton* btnTwitter = nullptr;
    QLabel* imgBorder = nullptr;
    QLabel* imgPhoto = nullptr;
    Hunt& hunt;
    QString chlgId;
    QString chlgTitle;
    // What imgPhoto shows: the photo as taken, or the stored composite.
    QImage shownPhoto;
    QPointer<WaitPrompt> waitPrompt;
    PhotoPicker* photoPicker = nullptr;
    QPointer<PhotoJob> followed;
    bool retakeHeld = false; // a take or retake tapped while the players wait
};
