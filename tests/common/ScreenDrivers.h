/*
 * Gives tests a small driver object for a screen, so that they find and tap controls by Qt object
 * name without knowing the layout. A test passes a screen to drive(), overload resolution on the
 * pointer's type picks the driver, and it comes back by value wrapped around that screen. The
 * screen drivers add no fields of their own, so a widget is looked up through ScreenDriver when a
 * method is called. DetailDriver is the shared base for the single challenges and the approvals,
 * while ShellDriver stands apart and starts from the app delegate.
 */
#pragma once

#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>

#include "app/LWAppDelegate.h"
#include "app/TimePopUp.h"
#include "challenges/AnswerTextView.h"
#include "challenges/ChallengeListScreen.h"
#include "challenges/CheckInScreen.h"
#include "challenges/DrawingScreen.h"
#include "challenges/MultipleChoiceScreen.h"
#include "challenges/PhotoScreen.h"
#include "challenges/TeamNameScreen.h"
#include "challenges/TriviaScreen.h"
#include "common/ScreenDriver.h"
#include "media/DrawingCanvas.h"
#include "scoring/ApprovalScreen.h"
#include "scoring/HostPinPrompt.h"
#include "scoring/PointsScreen.h"
#include "screens/HomeScreen.h"
#include "ui/ImageNamed.h"
#include "ui/TabBarController.h"
#include "ui/WaitPrompt.h"
#include "ui/WebView.h"

// One driver per screen over ScreenDriver: its controls by the names the screen gives them, and
// what a player does there. `drive(screen)` picks the screen's driver.

// Which of `images` the button's icon shows; empty when none of them.
inline QString shownImage(const QAbstractButton* button, const QStringList& images)
{
    // QImage's == also compares size and pixel format, so both sides are converted to one format
    // before comparing. The icon is taken at the button's iconSize: a picture shrunk to fit there
    // differs in size from the named one and matches nothing.
    const QImage shown = button->icon()
                             .pixmap(button->iconSize())
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The first match wins, so if two names stood for identical pictures the earlier one would be
    // returned.
    for (const QString& name : images)
        if (imageNamed(name).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
            shown)
            return name;
    return {};
}

// The first tab's home screen.
struct HomeDriver : ScreenDriver {
    using ScreenDriver::ScreenDriver;
    // "scan_start.png" or "scan_code.png"
    QString scanButtonImage() const
    {
        return shownImage(button(QStringLiteral("btnScan")),
                          {QStringLiteral("scan_start.png"), QStringLiteral("scan_code.png")});
    }
    // "plus.png" (the menu closed) or "minus.png"
    QString menuButtonImage() const
    {
        return shownImage(button(QStringLiteral("btnMenu")),
                          {QStringLiteral("plus.png"), QStringLiteral("minus.png")});
    }
    // The two prompts are asked for by type alone, with no object name, unlike the controls of the
    // other drivers.
    WaitPrompt* waitPrompt() const { return child<WaitPrompt>(); }
    TeamNameScreen* teamNamePrompt() const { return child<TeamNameScreen>(); }
};

// The team name prompt over the home screen.
struct TeamNameDriver : ScreenDriver {
    using ScreenDriver::ScreenDriver;
    QLineEdit* txtTeamName() const { return find<QLineEdit>(QStringLiteral("txtTeamName")); }
    QPushButton* btnOkay() const { return find<QPushButton>(QStringLiteral("btnOkay")); }
    // Puts `name` in the field whole, as a paste does.
    void enterName(const QString& name) const { txtTeamName()->setText(name); }
    void tapOkay() const { tap(QStringLiteral("btnOkay")); }
    QString errors() const { return text(QStringLiteral("lblErrors")); }
};

// The challenges tab.
struct ChallengeListDriver : ScreenDriver {
    using ScreenDriver::ScreenDriver;
    QListView* tableView() const { return find<QListView>(QStringLiteral("tableView")); }
    // Counts the model's top-level rows, so rows scrolled out of sight are included. The view must
    // already have its model.
    int rowCount() const { return tableView()->model()->rowCount(); }
    void tapAll() const { tap(QStringLiteral("btnAll")); }
    void tapComplete() const { tap(QStringLiteral("btnComplete")); }
    void tapIncomplete() const { tap(QStringLiteral("btnIncomplete")); }
    void tapLogo() const { tap(QStringLiteral("btnLogo")); }
};

// What every screen over a tab's root has: the back button and the description page.
struct DetailDriver : ScreenDriver {
    using ScreenDriver::ScreenDriver;
    QPushButton* btnBack() const { return find<QPushButton>(QStringLiteral("btnBack")); }
    WebView* descriptionView() const { return find<WebView>(QStringLiteral("descriptionView")); }
    void tapBack() const { tap(QStringLiteral("btnBack")); }
};

// A typed answer goes into txtAnswer and tapSubmit presses btnAnswer, the same object name the
// multiple choice screen uses for its submit button.
struct TriviaDriver : DetailDriver {
    using DetailDriver::DetailDriver;
    AnswerTextView* txtAnswer() const { return find<AnswerTextView>(QStringLiteral("txtAnswer")); }
    void typeAnswer(const QString& text) const { type(QStringLiteral("txtAnswer"), text); }
    void tapSubmit() const { tap(QStringLiteral("btnAnswer")); }
    void tapMarkComplete() const { tap(QStringLiteral("btnMarkComplete")); }
};

// Choosing an answer is left to the test, which works on the list from tblAnswers; only submitting
// has a method here.
struct MultipleChoiceDriver : DetailDriver {
    using DetailDriver::DetailDriver;
    QListView* tblAnswers() const { return find<QListView>(QStringLiteral("tblAnswers")); }
    void tapSubmit() const { tap(QStringLiteral("btnAnswer")); }
};

struct DrawingDriver : DetailDriver {
    using DetailDriver::DetailDriver;
    DrawingCanvas* canvas() const { return find<DrawingCanvas>(QStringLiteral("mainImage")); }
    // The pencil of that tag, 0 to 9 from the left.
    QPushButton* pencil(int tag) const
    {
        // The tag is the end of the object name: tag 3 looks for "pencil3".
        return find<QPushButton>(QStringLiteral("pencil%1").arg(tag));
    }
    // Every pencil, in tag order.
    QList<QPushButton*> pencils() const
    {
        QList<QPushButton*> all;
        // Asks findChild directly because its null result is what ends the loop. Tags must run on
        // from 0 without a gap: with pencil0, pencil1 and pencil3 on the screen, the list would
        // hold only the first two.
        for (int tag = 0; widget()->findChild<QPushButton*>(QStringLiteral("pencil%1").arg(tag));
             ++tag)
            all << pencil(tag);
        return all;
    }
    // Clicks the button it found by tag; with no position given, QTest clicks the middle of the
    // widget.
    void tapPencil(int tag) const { QTest::mouseClick(pencil(tag), Qt::LeftButton); }
    void tapEraser() const { tap(QStringLiteral("btnEraser")); }
    void tapReset() const { tap(QStringLiteral("btnReset")); }
    void tapSave() const { tap(QStringLiteral("btnSave")); }
    void tapTwitter() const { tap(QStringLiteral("btnTwitter")); }
    void tapFacebook() const { tap(QStringLiteral("btnFacebook")); }
};

struct PhotoDriver : DetailDriver {
    using DetailDriver::DetailDriver;
    // The object name has a capital T inside, and object names are compared case-sensitively.
    void tapRetake() const { tap(QStringLiteral("btnReTakePhoto")); }
};

struct CheckInDriver : DetailDriver {
    using DetailDriver::DetailDriver;
    void tapCheckIn() const { tap(QStringLiteral("btnCheckIn")); }
};

// The points tab.
struct PointsDriver : ScreenDriver {
    using ScreenDriver::ScreenDriver;
    // Takes the object name, so pointsList and prizeList differ only in the name they pass. These
    // give the widgets, while pointsLines and prizeLines below read the same two lists as strings.
    QListWidget* list(const QString& name) const { return find<QListWidget>(name); }
    QListWidget* pointsList() const { return list(QStringLiteral("tblPtsScanned")); }
    QListWidget* prizeList() const { return list(QStringLiteral("tblPrizes")); }
    // "approved/total"
    QString collected() const { return text(QStringLiteral("lblPtsCollectedNumber")); }
    QString scanned() const { return text(QStringLiteral("lblPtsScannedNumber")); }
    QString teamName() const { return text(QStringLiteral("lblTeamName")); }
    QStringList pointsLines() const { return rows(QStringLiteral("tblPtsScanned")); }
    QStringList prizeLines() const { return rows(QStringLiteral("tblPrizes")); }
    void tapHeader() const { tap(QStringLiteral("lblHeader")); }
    void tapLogo() const { tap(QStringLiteral("btnLogo")); }
};

// tblApprovals is a scroll area, not a list view like the other tbl controls, so there is no model
// to ask for rows; a test has to look at the widgets inside it.
struct ApprovalDriver : DetailDriver {
    using DetailDriver::DetailDriver;
    QScrollArea* tblApprovals() const { return find<QScrollArea>(QStringLiteral("tblApprovals")); }
    void tapSave() const { tap(QStringLiteral("btnSave")); }
    void tapReset() const { tap(QStringLiteral("btnReset")); }
};

// Built on ScreenDriver rather than DetailDriver, so it offers no back button or description. The
// test fills the field from txtPin itself and then calls tapOkay.
struct HostPinDriver : ScreenDriver {
    using ScreenDriver::ScreenDriver;
    QLineEdit* txtPin() const { return find<QLineEdit>(QStringLiteral("txtPin")); }
    void tapOkay() const { tap(QStringLiteral("btnOkay")); }
};

// The window around every tab: the countdown label and the time's-up popup.
struct ShellDriver {
    explicit ShellDriver(const LWAppDelegate& delegate) : delegate(delegate) {}
    QLabel* lblCountdown() const
    {
        // ShellDriver is not a ScreenDriver and has no find of its own, so it makes a temporary
        // one over the tab bar controller for this lookup.
        return ScreenDriver(delegate.tabBarController())
            .find<QLabel>(QStringLiteral("lblCountdown"));
    }
    QString countdown() const { return lblCountdown()->text(); }
    // The popup while it is on the window.
    TimePopUp* timePopUp() const { return delegate.window()->findChild<TimePopUp*>(); }

    // Held by reference, so the driver may be used only while the delegate it was made from is
    // alive.
    const LWAppDelegate& delegate;
};

inline HomeDriver drive(HomeScreen* screen)
{
    return HomeDriver(screen);
}
inline TeamNameDriver drive(TeamNameScreen* screen)
{
    return TeamNameDriver(screen);
}
inline ChallengeListDriver drive(ChallengeListScreen* screen)
{
    return ChallengeListDriver(screen);
}
// Chosen by the declared type of the pointer, not by the object behind it: a screen held as
// DetailScreen* gets only the back button and the description, so pass the exact screen type to
// reach its other controls.
inline DetailDriver drive(DetailScreen* screen)
{
    return DetailDriver(screen);
}
inline TriviaDriver drive(TriviaScreen* screen)
{
    return TriviaDriver(screen);
}
inline MultipleChoiceDriver drive(MultipleChoiceScreen* screen)
{
    return MultipleChoiceDriver(screen);
}
inline DrawingDriver drive(DrawingScreen* screen)
{
    return DrawingDriver(screen);
}
inline PhotoDriver drive(PhotoScreen* screen)
{
    return PhotoDriver(screen);
}
inline CheckInDriver drive(CheckInScreen* screen)
{
    return CheckInDriver(screen);
}
inline PointsDriver drive(PointsScreen* screen)
{
    return PointsDriver(screen);
}
inline ApprovalDriver drive(ApprovalScreen* screen)
{
    return ApprovalDriver(screen);
}
inline HostPinDriver drive(HostPinPrompt* prompt)
{
    return HostPinDriver(prompt);
}
inline ShellDriver drive(const LWAppDelegate& delegate)
{
    return ShellDriver(delegate);
}
// For tests that own the delegate through a unique_ptr, which must not be empty. The driver refers
// to the delegate itself and not to the pointer, so after a reset() to a new delegate call drive()
// again.
inline ShellDriver drive(const std::unique_ptr<LWAppDelegate>& delegate)
{
    return ShellDriver(*delegate);
}
