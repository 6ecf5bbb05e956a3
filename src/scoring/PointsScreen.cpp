/*
 * Shows the team's points and prizes and, behind a series of taps, opens the approval screen. On
 * each appearance the tally is refreshed from the store, its totals go into the labels, its rows
 * become string lists, and the lists are merged into the two tables. Taps on six labels arrive
 * through an event filter and are counted; the last one leads to the approval screen, by way of a
 * PIN prompt, a check on a worker thread and the miss counter when a host PIN is set. Widgets and
 * counters are touched on the main thread only.
 */
#include "scoring/PointsScreen.h"
#include "platform/Translation.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QtConcurrent>

#include "app/PaperPage.h"
#include "app/PreferenceKeys.h"
#include "app/ScreenIdentifiers.h"
#include "hunt/Hunt.h"
#include "platform/Alerts.h"
#include "platform/Documents.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "scoring/HostPin.h"
#include "scoring/HostPinGate.h"
#include "scoring/HostPinPrompt.h"
#include "scoring/OutsideLinks.h"
#include "ui/AppFonts.h"
#include "ui/ImageNamed.h"
#include "ui/NavigationController.h"
#include "ui/PageFlip.h"
#include "ui/ScrollIndicators.h"
#include "ui/TabBarController.h"

namespace {

// These texts are only marked for translation here; translated() looks them up when an alert is
// shown, with the same "PointsScreen" context.
const QString noPointsTitle =
    QStringLiteral(QT_TRANSLATE_NOOP("PointsScreen", "Unable to retrieve points."));
const QString noPointsMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("PointsScreen", "Please close/reopen the app."));
const QString wrongPinTitle = QStringLiteral(QT_TRANSLATE_NOOP("PointsScreen", "Wrong PIN"));
const QString wrongPinMessage = QStringLiteral(QT_TRANSLATE_NOOP(
    "PointsScreen", "That is not the host PIN, so the approval screen stays closed."));
const QString lockedTitle =
    QStringLiteral(QT_TRANSLATE_NOOP("PointsScreen", "Too Many Wrong PINs"));
const QString lockedMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("PointsScreen", "Try the host PIN again in %1."));
const QString badSettingTitle =
    QStringLiteral(QT_TRANSLATE_NOOP("PointsScreen", "Host PIN Setting"));
const QString badSettingMessage = QStringLiteral(QT_TRANSLATE_NOOP(
    "PointsScreen",
    "The host PIN setting (hostPin, --host-pin or LARKWAY_HOST_PIN) is not a digest, so no PIN "
    "opens the approval screen. Make one with: larkway --hash-host-pin"));

// Every row gets this height in reloadTables(), which is what lets table() promise uniform item
// sizes.
constexpr int rowHeight = 30;

QLabel* label(QWidget* parent, const QString& text, const QString& family, int size,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* made = new QLabel(text, parent);
    made->setTextFormat(Qt::PlainText); // the team name is whatever the team typed
    made->setFont(AppFonts::font(family, size));
    made->setAlignment(alignment);
    made->setStyleSheet(QStringLiteral("color: #4a2f1b; background: transparent;"));
    return made;
}

QListWidget* table(QWidget* parent)
{
    auto* made = new QListWidget(parent);
    made->setFrameShape(QFrame::NoFrame);
    made->setSelectionMode(QAbstractItemView::NoSelection);
    made->setFocusPolicy(Qt::TabFocus); // the arrows scroll a long list; a tap takes no focus
    made->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    made->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With this set the view measures one row and uses its size for the rest, which keeps lists of
    // thousands of rows quick. Rows of differing heights would be laid out wrongly.
    made->setUniformItemSizes(true);
    made->setFont(AppFonts::font(AppFonts::body, 12));
    return made;
}

// The table's background: content_bg.png stretched over the table's own frame, the rows clear
// above it.
void setBackgroundView(QListWidget* list)
{
    const QString style = QStringLiteral(
        "QListWidget { border-image: url(:/images/content_bg.png) 0 0 0 0 stretch stretch;"
        " color: #4a2f1b; } QListWidget::item { background: transparent; border: none; "
        "padding-left: 30px; }");
    // Setting it again would restyle every row for nothing.
    if (list->styleSheet() != style)
        list->setStyleSheet(style);
    // The viewport would otherwise fill itself with its own colour and hide the image drawn behind
    // the rows.
    list->viewport()->setAutoFillBackground(false);
}

} // namespace

// Makes the widgets with placeholder totals and reads nothing from the store; the data comes with
// the first show, through viewWillAppear().
PointsScreen::PointsScreen(Platform& platform, Hunt& hunt, QWidget* parent)
    : QWidget(parent), platform(platform), store(hunt.store),
      flipPlayer(platform.sounds, PageSound::pageflip),
      pinGate(platform.preferences, platform.clock)
{
    lblHeader = label(this, tr("POINTS"), AppFonts::header, 24, Qt::AlignCenter);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblTeamName = label(this, QString(), AppFonts::body, 13);
    lblTeamName->setObjectName(QStringLiteral("lblTeamName"));
    lblPtsCollectedText = label(this, tr("Points Collected"), AppFonts::header, 20);
    lblPtsCollectedText->setObjectName(QStringLiteral("lblPtsCollectedText"));
    lblPtsCollectedNumber =
        label(this, QStringLiteral("0/0"), AppFonts::header, 20, Qt::AlignRight | Qt::AlignVCenter);
    lblPtsCollectedNumber->setObjectName(QStringLiteral("lblPtsCollectedNumber"));
    lblPtsScannedText = label(this, tr("Points Scanned"), AppFonts::header, 20);
    lblPtsScannedText->setObjectName(QStringLiteral("lblPtsScannedText"));
    lblPtsScannedNumber =
        label(this, QStringLiteral("0"), AppFonts::header, 20, Qt::AlignRight | Qt::AlignVCenter);
    lblPtsScannedNumber->setObjectName(QStringLiteral("lblPtsScannedNumber"));
    lblPrizes = label(this, tr("Prizes Won"), AppFonts::header, 20);
    lblPrizes->setObjectName(QStringLiteral("lblPrizes"));
    tblPtsScanned = table(this);
    tblPtsScanned->setObjectName(QStringLiteral("tblPtsScanned"));
    tblPrizes = table(this);
    tblPtsScanned->setAccessibleName(tr("Points scanned"));
    tblPrizes->setAccessibleName(tr("Prizes won"));
    tblPrizes->setObjectName(QStringLiteral("tblPrizes"));

    btnLogo = new QPushButton(this);
    btnLogo->setObjectName(QStringLiteral("btnLogo"));
    btnLogo->setFlat(true);
    btnLogo->setCursor(Qt::PointingHandCursor);
    btnLogo->setIcon(QIcon(imageNamed(QStringLiteral("lw_logo.png"))));
    btnLogo->setIconSize(QSize(34, 34));
    btnLogo->setToolTip(platform.settings.productSite.toString());
    btnLogo->setAccessibleName(tr("Larkway on the web"));
    btnLogo->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(btnLogo, &QPushButton::clicked, this, &PointsScreen::lwLogoTapped);

    // Has to come last, because it moves the widgets created above and reads the captions' fonts.
    layOut();
}

// Runs once, at the first show rather than in the constructor, when the screen can look up the tab
// bar it sits in.
void PointsScreen::viewDidLoad()
{
    // The approval gesture: a single tap on any of these six, never on the team name or tables.
    for (QLabel* tappable : {lblHeader, lblPrizes, lblPtsCollectedNumber, lblPtsCollectedText,
                             lblPtsScannedNumber, lblPtsScannedText}) {
        // A QLabel has no clicked signal, so the taps are picked out of its raw events in
        // eventFilter().
        tappable->installEventFilter(this);
        tappable->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    // The host without a pointer: the header takes Tab, and Return or Space on it is a tap.
    lblHeader->setFocusPolicy(Qt::TabFocus);
    TabBarController* tabs = TabBarController::of(this);
    if (tabs)
        tabs->setItemImagesFor(this, imageNamed(QStringLiteral("pointsnew.png")),
                               imageNamed(QStringLiteral("pointsnewgray.png")));
    // This replaces the label's whole style sheet, so the transparent background has to be given
    // again beside the colour.
    lblPtsCollectedText->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
}

void PointsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. The screen did not change then, so nothing is read again.
    if (event->spontaneous())
        return;
    if (!loaded) {
        loaded = true;
        viewDidLoad();
    }
    viewWillAppear();
    // viewDidAppear: both tables show a moment of their scroll indicators.
    ScrollIndicators::flashWhenShown(tblPtsScanned, platform.queue);
    ScrollIndicators::flashWhenShown(tblPrizes, platform.queue);
}

// The order matters: updatePointsCollected() refreshes the tally that the next three calls read,
// and the tables are reloaded only when both lists are final, fillers included.
void PointsScreen::viewWillAppear()
{
    setBackgroundView(tblPtsScanned);
    setBackgroundView(tblPrizes);
    updatePointsCollected();
    updatePointsScanned();
    showPoints();
    showPrizes();
    // A query that ran but found no rows leaves the list empty; the filler line then stands in the
    // table instead of a blank area.
    if (arrayPrizes.isEmpty())
        arrayPrizes << translated("PointsScreen", noPrizeData);
    if (arrayPtsScanned.isEmpty())
        arrayPtsScanned << translated("PointsScreen", noPointsData);
    reloadTables();
    // No stored name shows the caption alone.
    lblTeamName->setText(tr("Team Name: ") +
                         platform.preferences.string(Key::teamName).value_or(QString()));
    flipPlayer.load();
}

// Brings each table in line with its list by keeping the common beginning and remaking the rest.
// With A, B, C shown and A, B, D, E wanted, `same` is 2: C is removed, then D and E are added.
// Kept rows are not touched.
void PointsScreen::reloadTables()
{
    struct Table {
        QListWidget* table;
        const QStringList& lines;
        QStringList& shown;
    };
    const Table tables[] = {{tblPtsScanned, arrayPtsScanned, shownPtsScanned},
                            {tblPrizes, arrayPrizes, shownPrizes}};
    // Only the lines that differ from those shown are made again: a new points code adds one
    // item to thousands.
    for (const Table& each : tables) {
        if (each.lines == each.shown && each.table->count() == each.shown.size())
            continue;
        qsizetype same = 0;
        // `shown` describes the table only while their sizes agree. If they differ, `same` stays 0
        // and the table is built anew.
        if (each.table->count() == each.shown.size())
            while (same < each.lines.size() && same < each.shown.size() &&
                   each.lines[same] == each.shown[same])
                ++same;
        if (same == 0)
            each.table->clear();
        // takeItem() gives up ownership, so the item must be deleted here. Removing from the end
        // leaves the kept rows' positions alone.
        while (each.table->count() > same)
            delete each.table->takeItem(each.table->count() - 1);
        for (qsizetype index = same; index < each.lines.size(); ++index) {
            // Passing the table as parent appends the item and makes the table its owner.
            auto* item = new QListWidgetItem(each.lines[index], each.table);
            item->setSizeHint(QSize(0, rowHeight));
            item->setFlags(Qt::ItemIsEnabled);
        }
        each.shown = each.lines;
    }
}

// One total's row: none when the statement cannot run here (the label keeps its text, quietly);
// a statement that ran and gave no row is told to the player.
bool PointsScreen::hasTotal(QuestStore::Rows::Status status, qsizetype rows)
{
    using Status = QuestStore::Rows::Status;
    // These states are kept apart from an empty result because the last good number is more use to
    // the player than an alert.
    if (status == Status::NotOpened || status == Status::NotPrepared)
        return false;
    if (rows == 0) {
        platform.alerts.show(translated("PointsScreen", noPointsTitle),
                             translated("PointsScreen", noPointsMessage));
        return false;
    }
    return true;
}

void PointsScreen::updatePointsCollected()
{
    databasePath = store.databasePath();
    // The only refresh for an appearance. Both totals and both lists come from this one reading,
    // so call this method before the others.
    tally.refresh(store);
    // 64-bit sums: many rows near the 32-bit limits still add up.
    const auto& collected = tally.collected();
    if (hasTotal(collected.status, collected.rows.size())) {
        const PointsTally::Collected& totals = collected.rows.first();
        lblPtsCollectedNumber->setText(QString::number(totals.approved.integer()) +
                                       QLatin1Char('/') + QString::number(totals.total.integer()));
        // Fitted again after each new text, since the font size depends on the number's length.
        // The 90 is the row's y in layOut() and must match it.
        fitNumber(lblPtsCollectedNumber, lblPtsCollectedText, 90);
    }
}

void PointsScreen::updatePointsScanned()
{
    const auto& scanned = tally.scanned();
    if (hasTotal(scanned.status, scanned.rows.size())) {
        lblPtsScannedNumber->setText(QString::number(scanned.rows.first().points.integer()));
        fitNumber(lblPtsScannedNumber, lblPtsScannedText, 118);
    }
}

// The lines of one list: none when the database cannot be opened or the rows are those read
// last time (the list keeps its lines), the filler alone when the statement does not fit it.
// `fromRows` holds the lines of the rows read so far, so appended rows add only their own.
std::optional<QStringList> PointsScreen::listLines(QuestStore::Rows::Status status, qsizetype rows,
                                                   PointsTally::ListChange change,
                                                   qsizetype appended, const QString& filler,
                                                   const std::function<QString(qsizetype)>& line,
                                                   QStringList& fromRows)
{
    using Status = QuestStore::Rows::Status;
    // None tells the caller to leave its list alone, which differs from an empty list: that one
    // replaces the old lines.
    if (status == Status::NotOpened || change == PointsTally::ListChange::unchanged)
        return std::nullopt;
    if (status == Status::NotPrepared) {
        fromRows.clear();
        return QStringList{filler};
    }
    // With 1003 rows of which 3 were appended, `from` is 1000; if 1000 lines are kept, only three
    // are made. Any other number of kept lines means they do not belong to these rows, for example
    // after a failed statement cleared them, and all are made again.
    qsizetype from = rows - appended;
    if (change == PointsTally::ListChange::replaced || fromRows.size() != from) {
        fromRows.clear();
        from = 0;
    }
    fromRows.reserve(rows);
    for (qsizetype index = from; index < rows; ++index)
        fromRows << line(index);
    return fromRows;
}

// `ptsScannedLines` holds lines made from rows only, while `arrayPtsScanned` may also hold the
// filler. Keeping them apart stops the filler from being counted as a row when later rows are
// appended.
void PointsScreen::showPoints()
{
    const auto& points = tally.points();
    if (auto lines = listLines(
            points.status, points.rows.size(), tally.pointsChange(), tally.pointsAppended(),
            translated("PointsScreen", noPointsData),
            [&points](qsizetype index) { return tr("%1 points").arg(points.rows[index].points); },
            ptsScannedLines))
        arrayPtsScanned = *lines;
}

void PointsScreen::showPrizes()
{
    // The count first: "2 Cap".
    const auto& prizes = tally.prizes();
    if (auto lines = listLines(
            prizes.status, prizes.rows.size(), tally.prizesChange(), 0,
            translated("PointsScreen", noPrizeData),
            [&prizes](qsizetype index) {
                const PointsTally::PrizeRow& prize = prizes.rows[index];
                return QString::number(prize.count) + QLatin1Char(' ') + prize.title;
            },
            prizeLines))
        arrayPrizes = *lines;
}

// Returning true ends an event here; other events, the release included, go on to the label after
// they have been looked at.
bool PointsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A tap is a press and release of the primary button (touch and pen arrive as such too).
    // The press is taken, so the release follows here also where the layout is drawn inside a
    // view (shown shrunk), which hands a release only to whoever took the press.
    if (event->type() == QEvent::MouseButtonPress) {
        event->accept();
        return true;
    }
    // Only the header has a Tab focus policy, so it alone stands in for a tap from the keyboard.
    // Other keys go on to normal handling, which keeps Tab working.
    if (event->type() == QEvent::KeyPress && watched == lblHeader) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            singleTapRecognized();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* release = static_cast<QMouseEvent*>(event);
        auto* tapped = qobject_cast<QWidget*>(watched);
        // The release must still lie over the label, so a press can be called off by sliding away
        // before letting go.
        if (release->button() == Qt::LeftButton && tapped &&
            tapped->rect().contains(release->position().toPoint()))
            singleTapRecognized();
    }
    return QWidget::eventFilter(watched, event);
}

void PointsScreen::singleTapRecognized()
{
    // From 0, four taps raise the count to 4 and only return; the fifth finds 4, resets the count
    // and goes on. Taps on different labels share this count.
    if (intTapped <= 3) {
        ++intTapped;
        return;
    }
    intTapped = 0;
    // An empty setting means that no host PIN is in use, so the taps alone open the approval
    // screen.
    if (platform.settings.hostPin.isEmpty()) {
        openApproval();
        return;
    }
    // One prompt or check at a time: further taps are dropped while the host is typing or a PIN is
    // being checked.
    if (pinPrompt || pinCheck)
        return;
    // Tested before the prompt opens, because matches() would answer false for each PIN and the
    // host would be locked out for a mistake in the setting.
    if (!HostPin::isDigest(platform.settings.hostPin)) {
        platform.alerts.show(translated("PointsScreen", badSettingTitle),
                             translated("PointsScreen", badSettingMessage));
        return;
    }
    if (const int wait = pinGate.secondsLeft(); wait > 0) {
        platform.alerts.show(
            translated("PointsScreen", lockedTitle),
            translated("PointsScreen", lockedMessage).arg(HostPinGate::waitText(wait)));
        return;
    }
    pinPrompt = HostPinPrompt::ask(this, [this](const QString& pin) { hostPinEntered(pin); });
}

void PointsScreen::hostPinEntered(const QString& pin)
{
    // A PIN typed into a prompt opened before a lock began waits for it too.
    if (const int wait = pinGate.secondsLeft(); wait > 0) {
        platform.alerts.show(
            translated("PointsScreen", lockedTitle),
            translated("PointsScreen", lockedMessage).arg(HostPinGate::waitText(wait)));
        return;
    }
    // A second check would overwrite the pointer that the finished handler below reads, so a PIN
    // that arrives during a check is dropped.
    if (pinCheck)
        return;
    // As a child of the screen the watcher goes away with it, and its handler then no longer runs
    // on a destroyed screen.
    pinCheck = new QFutureWatcher<bool>(this);
    // Connected before setFuture(), so that even a check that ends at once is reported. The
    // handler runs on the main thread, where widgets and preferences may be used.
    connect(pinCheck, &QFutureWatcherBase::finished, this, [this] {
        const bool matches = pinCheck->result();
        // The result is read first. deleteLater() is needed because the watcher is still sending
        // this very signal, and the pointer is cleared before hostPinChecked() so that a new check
        // can begin.
        pinCheck->deleteLater();
        pinCheck = nullptr;
        hostPinChecked(matches);
    });
    // Key derivation is slow on purpose and would freeze the screen if run here. QtConcurrent::run
    // copies the setting and the PIN, so the worker shares no data with the screen.
    pinCheck->setFuture(QtConcurrent::run(HostPin::matches, platform.settings.hostPin, pin));
}

void PointsScreen::hostPinChecked(bool matches)
{
    if (matches) {
        pinGate.recordMatch();
        openApproval();
        return;
    }
    // Records the miss before the alert, so the count is stored even if the app is closed while
    // the alert is up. The first two misses return 0 and the alert names no wait; the third adds
    // "30 seconds".
    const int lock = pinGate.recordMiss();
    platform.alerts.show(
        translated("PointsScreen", wrongPinTitle),
        lock > 0 ? translated("PointsScreen", wrongPinMessage) + QLatin1Char(' ') +
                       translated("PointsScreen", lockedMessage).arg(HostPinGate::waitText(lock))
                 : translated("PointsScreen", wrongPinMessage));
}

void PointsScreen::openApproval()
{
    PageFlip::forward(platform, NavigationController::of(this), ScreenId::approvalDetails, [this] {
        intTapped = 0;
        playPageFlip();
    });
}

void PointsScreen::playPageFlip()
{
    flipPlayer.play();
}

void PointsScreen::lwLogoTapped()
{
    openOutside(platform, platform.settings.productSite);
}

void PointsScreen::resizeEvent(QResizeEvent* event)
{
    // Runs layOut() again, which also refits both totals to the new width.
    QWidget::resizeEvent(event);
    layOut();
}

// A total takes the row from its caption's end to the right margin, and its font shrinks until
// the whole number fits: sums run to 64 bits, "-9223372036854775808/9223372036854775807".
void PointsScreen::fitNumber(QLabel* number, QLabel* caption, int y)
{
    constexpr int gap = 8;
    constexpr int largest = 20;
    constexpr int smallest = 7;
    // Measured from the caption's text, not its 190-wide box. If that text is 150 wide, `left` is
    // 20 + 150 + 8 = 178, and a 320-wide screen leaves 320 - 20 - 178 = 122 for the number.
    const int left = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text()) + gap;
    const int room = qMax(1, width() - 20 - left);
    number->setGeometry(left, y, room, 28);
    int size = largest;
    QFont font = AppFonts::font(AppFonts::header, size);
    // Starts from the largest size each time, so a shorter number grows back. It stops at 7 even
    // if the text is still too wide.
    while (size > smallest && QFontMetrics(font).horizontalAdvance(number->text()) > room)
        font = AppFonts::font(AppFonts::header, --size);
    number->setFont(font);
}

void PointsScreen::layOut()
{
    // Top to bottom, clear of the countdown that lies over the lowest 60 points.
    const int w = width();
    lblHeader->setGeometry(50, 24, w - 100, 40);
    btnLogo->setGeometry(w - 48, 26, 38, 36);
    lblTeamName->setGeometry(20, 68, w - 40, 20);
    lblPtsCollectedText->setGeometry(20, 90, 190, 28);
    lblPtsScannedText->setGeometry(20, 118, 190, 28);
    // The rows 90 and 118 are repeated in updatePointsCollected() and updatePointsScanned();
    // change them together, or a number jumps away from its caption at the next update.
    fitNumber(lblPtsCollectedNumber, lblPtsCollectedText, 90);
    fitNumber(lblPtsScannedNumber, lblPtsScannedText, 118);
    const int tablesTop = 150;
    // At 320 by 480 `bottom` is 418 and `room` is 418 - 150 - 30 = 238: the points table gets 107,
    // the prizes table 131, and it ends exactly at 418. The lower limit of 250 keeps both tables
    // at a positive height on a very low screen.
    const int bottom = qMax(tablesTop + 100, height() - 62);
    const int room = bottom - tablesTop - 30;
    const int pointsHeight = room * 45 / 100;
    tblPtsScanned->setGeometry(20, tablesTop, w - 40, pointsHeight);
    lblPrizes->setGeometry(20, tablesTop + pointsHeight + 2, w - 40, 28);
    tblPrizes->setGeometry(20, tablesTop + pointsHeight + 30, w - 40, room - pointsHeight);
}

void PointsScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPaperPage(painter, this, QString());
}
