#pragma once

#include <optional>

#include "scoring/InformationPage.h"

class Hunt;
class QuestStore;

// How to play, followed by the hunt's own rules when the quest database holds them.
class InstructionsScreen : public InformationPage {
    Q_OBJECT

public:
    explicit InstructionsScreen(Platform& platform, Hunt& hunt, QWidget* parent = nullptr);

protected:
    void viewWillAppear() override;

private:
    WebView* instructionsWebView;
    QString databasePath;

    // The first 'inst' row's text; none without a readable row or when it is "null".
    std::optional<QString> questRules();

    const QuestStore& store; // the hunt's
};
