#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

// What the hunt shows on the screen that is its view (the home screen): the prompts, the scan
// button and the hosted-by logo. Tests record it.
class HuntView {
public:
    virtual ~HuntView() = default;

    // Does nothing while a team name prompt is already up.
    virtual void teamNamePrompt() = 0;
    virtual void showWaitPrompt() = 0;
    // Stops the spinner and takes the prompt's box off the screen.
    virtual void removeWaitPrompt() = 0;
    virtual void setScanButtonImage(const QString& imageName) = 0;
    // Shows the hosted-by label and `image`, hides the default picture and lays the view out by
    // the hosted-by rule, which writes the debug lines "width: %f height: %f" for the image and
    // for the laid-out view. Returns the laid-out size.
    virtual QSizeF showHostedByLogo(const QImage& image) = 0;
    // Back to the default picture, no hosted-by label.
    virtual void hideHostedBy() = 0;
};
