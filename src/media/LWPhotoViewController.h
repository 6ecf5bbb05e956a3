#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QPointer>
#include <QString>

#include "app/DetailViewController.h"

class QLabel;
class QPushButton;
class PhotoPicker;
class WaitPrompt;

// The photo and picture-action challenge screen: one photo per challenge, taken with the camera
// (or opened from a file where there is none), watermarked, saved to the album, stored as the
// challenge's "<id>.png", recorded as its answer and uploaded when the device is online.
class LWPhotoViewController : public DetailViewController {
    Q_OBJECT

public:
    static constexpr double delay = 0.75;

    explicit LWPhotoViewController(Platform& platform, QWidget* parent = nullptr);
    ~LWPhotoViewController() override;

    void takePicture();
    void imagePickerControllerDidFinishPickingMediaWithInfo(const QString& mediaType,
                                                            const QImage& originalImage);
    void imagePickerControllerDidCancel();
    void getImage();
    void updateAnswer();
    void showWaitPrompt();
    bool connectedToInternet();
    void uploadPic(const QImage& image);
    void imageFinishedSavingWithError(const QString& error);
    void tweetButtonTapped();
    void fbButtonTapped();

    PhotoPicker* picker() const { return photoPicker; }
    bool isComposing() const { return composing; }

    QPushButton* btnTakePhoto = nullptr;
    QPushButton* btnReTakePhoto = nullptr;
    QPushButton* btnFacebook = nullptr;
    QPushButton* btnTwitter = nullptr;
    QLabel* imgBorder = nullptr;
    QLabel* imgPhoto = nullptr;

protected:
    void viewWillAppear() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Composed {
        QImage composite;
        QByteArray png;
    };

    void compose();
    void composed(const QImage& photo, const Composed& result);
    void uploadStep();
    void showPhoto(const QImage& photo);
    void share(bool twitter);
    QString imagePath(const QString& chlgId) const;
    QString preference(const QString& key) const;
    void layOut();

    // The last watermarked composite made on this screen; the upload sends it.
    QImage maskedImage;
    // The photo as taken, from the picker until its composition is done.
    QImage pendingPhoto;
    // What imgPhoto shows: the photo as taken, or the stored composite.
    QImage shownPhoto;
    QPointer<WaitPrompt> waitPrompt;
    PhotoPicker* photoPicker = nullptr;
    QFutureWatcher<Composed> composition;
    bool composing = false;
};
