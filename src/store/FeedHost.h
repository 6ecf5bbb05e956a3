#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

// What the quest feed asks of its caller: the prompts and the hosted-by logo on screen, and
// where each decoded feed Code and Answer goes. The hunt implements it; tests record it.
class FeedHost {
public:
    virtual ~FeedHost() = default;

    virtual void showWaitPrompt() = 0;
    // Stops the spinner and takes the prompt's box off the screen.
    virtual void removeWaitPrompt() = 0;
    virtual void teamNamePrompt() = 0;

    // One feed Code: `codeId` becomes the current feed code id, then `record` goes to the
    // interpreter's checkQuestCode.
    virtual void checkQuestCode(qint64 codeId, const std::optional<QString>& record) = 0;
    // One feed Answer: a multiple-choice row, never checked for duplicates.
    virtual void saveAnswerData(qint64 answerId, qint64 codeId, const QString& answer) = 0;
    // Around the walk of a feed's codes and answers, so that the store can keep them together.
    virtual void feedWalkStarted() {}
    virtual void feedWalkEnded() {}

    // Shows the hosted-by label and image view with `image`, hides the default picture and
    // lays the view out by the hosted-by rule, which writes the debug lines "width: %f height: %f"
    // for the image and for the laid-out view. Returns the laid-out size.
    virtual QSizeF showHostedByLogo(const QImage& image) = 0;
};
