/*
 * Shows the challenge list and keeps it in step with the quest database. Each showing, filter tap
 * or answer reported by the hunt runs showChallenges, which reads through the stored filter option
 * and updates lastRead (rows as read) and arrayChallenges (rows as shown), and then reloadData,
 * which passes the difference to the model. Between the two calls the difference waits either in
 * the rebuild flag or in the list of edits, so reloadData has to follow. A tap on a row writes the
 * challenge into the preferences before its detail screen is made and turned to.
 */
#include "challenges/ChallengeListScreen.h"
#include "platform/Translation.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

#include "app/PaperPage.h"
#include "app/PreferenceKeys.h"
#include "app/ScreenIdentifiers.h"
#include "challenges/ChallengeControls.h"
#include "challenges/HtmlCell.h"
#include "challenges/PhotoScreen.h"
#include "hunt/Hunt.h"
#include "platform/Console.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "store/QuestStore.h"
#include "ui/AppFonts.h"
#include "ui/ImageNamed.h"
#include "ui/NavigationController.h"
#include "ui/PageFlip.h"
#include "ui/Storyboard.h"
#include "ui/TabBarController.h"

namespace {

// These values are what the preferences hold for the filter. Any stored value other than the
// complete and incomplete ones is treated as all, both for the buttons and for the read.
const QString optionAll = QStringLiteral("all");
const QString optionComplete = QStringLiteral("complete");
const QString optionIncomplete = QStringLiteral("incomplete");

// The list's rows of one read, in order; rows of categories it leaves out give none.
QList<ChallengeRow> challengeRows(const QList<ChallengeListReader::Row>& found)
{
    QList<ChallengeRow> rows;
    rows.reserve(found.size());
    for (const ChallengeListReader::Row& result : found) {
        ChallengeRow row =
            challengeRow(result.id, result.category, result.points, result.title,
                         result.description, result.answer, result.codeId, result.code);
        if (!row.isEmpty())
            rows.append(std::move(row));
    }
    return rows;
}

// The detail screen of each category that has one.
QString detailScreen(const QString& category)
{
    // Rules and the placeholder row match none of these tests and get an empty identifier, which
    // rowTapped takes to mean that the row opens nothing.
    if (category == Category::trivia || category == Category::action)
        return ScreenId::challengeDetails;
    if (category == Category::multi)
        return ScreenId::multiDetails;
    if (category == Category::photo || category == Category::actpic)
        return ScreenId::photoDetails;
    if (category == Category::draw)
        return ScreenId::drawDetails;
    if (category == Category::chkin)
        return ScreenId::checkInDetails;
    return {};
}

// The icon is given the size of the whole frame and the style drops border and background, so the
// picture alone makes up the button's look.
QPushButton* imageButton(QWidget* parent, const QRect& frame)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(frame);
    button->setIconSize(frame.size());
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

} // namespace

// flipPlayer is a member declared ahead of platform and so is built first. Its initializer works
// because the name platform there means the parameter, not the member of the same name.
ChallengeListScreen::ChallengeListScreen(Platform& platform, Hunt& hunt, QWidget* parent)
    : QWidget(parent), flipPlayer(platform.sounds, PageSound::pageflip), platform(platform),
      store(hunt.store), reader(&isListedCategory)
{
    buildViews();
    // An answer written behind the list (a photo stored after its screen closed) shows at once.
    connect(&hunt, &Hunt::answerWritten, this, [this] {
        // A hidden list does nothing here, since showEvent brings it up to date when it next
        // appears.
        if (isVisible()) {
            showChallenges();
            reloadData();
        }
    });
}

void ChallengeListScreen::buildViews()
{
    // Without a storyboard the layout falls back to 320 by 568, the width measuredHeight also
    // falls back to. The two must agree, or rows are measured for another width than they are laid
    // out in.
    const QSize screen = platform.storyboard ? platform.storyboard->screenSize() : QSize(320, 568);

    lblHeader = new QLabel(tr("CHALLENGES"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setGeometry(50, 24, screen.width() - 100, 40);
    lblHeader->setAlignment(Qt::AlignCenter);
    lblHeader->setStyleSheet(QStringLiteral("color: #4a2f1b;"));

    btnLogo = imageButton(this, QRect(12, 28, 32, 32));
    btnLogo->setObjectName(QStringLiteral("btnLogo"));
    btnLogo->setIcon(QIcon(imageNamed(QStringLiteral("lw_logo.png"))));
    btnLogo->setToolTip(tr("Larkway on the web"));
    btnLogo->setAccessibleName(tr("Larkway on the web"));

    const int buttonsY = 72;
    btnAll = imageButton(this, QRect(8, buttonsY, 100, 30));
    btnAll->setObjectName(QStringLiteral("btnAll"));
    btnComplete = imageButton(this, QRect(110, buttonsY, 100, 30));
    btnComplete->setObjectName(QStringLiteral("btnComplete"));
    btnIncomplete = imageButton(this, QRect(212, buttonsY, 100, 30));
    // The filters are one choice of three; the pictures show which, the checked state says it.
    btnAll->setAccessibleName(tr("All"));
    btnComplete->setAccessibleName(tr("Complete"));
    btnIncomplete->setAccessibleName(tr("Incomplete"));
    for (QPushButton* filter : {btnAll, btnComplete, btnIncomplete}) {
        // Auto-exclusive buttons under one parent form a group in which checking one unchecks the
        // others. The logo button has the same parent but is not made auto-exclusive, so it stays
        // out of the group.
        filter->setCheckable(true);
        filter->setAutoExclusive(true);
    }
    btnIncomplete->setObjectName(QStringLiteral("btnIncomplete"));

    // The countdown sits over the bottom of every tab; the list ends above it.
    const int listTop = 108;
    // On a screen 568 high the list ends at 481, which leaves it 373 pixels below its top at 108.
    const int listBottom = screen.height() - 87;
    tableView = new QListView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setGeometry(0, listTop, screen.width(), listBottom - listTop);
    tableView->setAccessibleName(tr("Challenges"));
    // Row heights differ with the wrapped text, so the view has to ask for the size of each row
    // instead of taking the first one's for all.
    tableView->setUniformItemSizes(false);
    ChallengeControls::makeTable(tableView);
    model = new ChallengeTableModel(this);
    tableView->setModel(model);
    // The view does not take ownership of its delegate or model. The delegate is freed as a child
    // of the view, the model as a child of this screen.
    tableView->setItemDelegate(new ChallengeCellDelegate(tableView, platform.pagePictures));

    connect(btnAll, &QPushButton::clicked, this, &ChallengeListScreen::allButtonTapped);
    connect(btnComplete, &QPushButton::clicked, this, &ChallengeListScreen::completeButtonTapped);
    connect(btnIncomplete, &QPushButton::clicked, this,
            &ChallengeListScreen::incompleteButtonTapped);
    connect(btnLogo, &QPushButton::clicked, this, &ChallengeListScreen::lwLogoTapped);
    connect(tableView, &QListView::clicked, this,
            [this](const QModelIndex& index) { rowTapped(index.row()); });

    // Until a filter is tapped the buttons show the stored option.
    const QString option = getViewOption();
    if (option == optionComplete)
        setFilterImages("all1.png", "complete2.png", "incomplete1.png");
    else if (option == optionIncomplete)
        setFilterImages("all1.png", "complete1.png", "incomplete2.png");
    else
        setFilterImages("all2.png", "complete1.png", "incomplete1.png");
}

void ChallengeListScreen::viewDidLoad()
{
    if (TabBarController* tabs = TabBarController::of(this))
        tabs->setItemImagesFor(this, imageNamed(QStringLiteral("challengesnew.png")),
                               imageNamed(QStringLiteral("challengesnewgray.png")));
    lblHeader->setFont(AppFonts::font(AppFonts::header, 24));
}

// Qt also sends this event when the window system shows the window again, so viewWillAppear may
// run many times, while the loaded flag keeps viewDidLoad to the first.
void ChallengeListScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!loaded) {
        loaded = true;
        viewDidLoad();
    }
    viewWillAppear();
}

void ChallengeListScreen::viewWillAppear()
{
    showChallenges();
    // The table is transparent and has no separator lines of its own (ChallengeControls).
    reloadData();
    flipPlayer.load();
}

// The picture names also decide the checked state: a name ending in 2 is the chosen look. Exactly
// one of the three should be such a name. Qt ignores unchecking the checked button of an exclusive
// group, so the old choice is really cleared when the new one is checked, whichever comes first
// here.
void ChallengeListScreen::setFilterImages(const char* all, const char* complete,
                                          const char* incomplete)
{
    btnAll->setIcon(QIcon(imageNamed(QString::fromLatin1(all))));
    btnComplete->setIcon(QIcon(imageNamed(QString::fromLatin1(complete))));
    btnIncomplete->setIcon(QIcon(imageNamed(QString::fromLatin1(incomplete))));
    btnAll->setChecked(qstrcmp(all, "all2.png") == 0);
    btnComplete->setChecked(qstrcmp(complete, "complete2.png") == 0);
    btnIncomplete->setChecked(qstrcmp(incomplete, "incomplete2.png") == 0);
}

// The option has to be stored before showChallenges runs, because that method takes the filter
// from the preferences and not from an argument.
void ChallengeListScreen::filterTapped(const QString& option)
{
    setViewOption(option);
    showChallenges();
    reloadData();
}

void ChallengeListScreen::allButtonTapped()
{
    setFilterImages("all2.png", "complete1.png", "incomplete1.png");
    filterTapped(optionAll);
}

void ChallengeListScreen::completeButtonTapped()
{
    setFilterImages("all1.png", "complete2.png", "incomplete1.png");
    filterTapped(optionComplete);
}

void ChallengeListScreen::incompleteButtonTapped()
{
    setFilterImages("all1.png", "complete1.png", "incomplete2.png");
    filterTapped(optionIncomplete);
}

void ChallengeListScreen::setViewOption(const QString& option)
{
    ::setViewOption(platform.preferences, option);
}

QString ChallengeListScreen::getViewOption() const
{
    // The leading colons pick the free function; without them the member of the same name would
    // hide it.
    return ::getViewOption(platform.preferences);
}

// Brings lastRead and arrayChallenges up to date and notes for reloadData what the view has to
// change. The read ends in one of three ways: nothing changed, rows were updated or appended, or
// the whole result was read anew. Only the placeholder cases of a full read call reloadData
// themselves; the caller's own call then finds no edits left and does nothing.
void ChallengeListScreen::showChallenges()
{
    const QString option = getViewOption();
    const ChallengeListReader::Filter filter =
        option == optionComplete     ? ChallengeListReader::Filter::complete
        : option == optionIncomplete ? ChallengeListReader::Filter::incomplete
                                     : ChallengeListReader::Filter::all;
    // Points and prize rows are never listed: left out as they are read.
    const ChallengeListReader::Result found = reader.read(store, filter);
    // When the database could not be opened, the rows from the last read stay on screen rather
    // than giving way to a placeholder.
    if (found.change != AppendCursor::Change::none &&
        found.rows.status == QuestStore::Rows::Status::NotOpened)
        return;
    Console::log(QStringLiteral("query: ") + QLatin1String(ChallengeListReader::statement(filter)));
    // The rows read last time: the list already holds them.
    if (found.change == AppendCursor::Change::none)
        return;
    const QuestStore::RowsOf<ChallengeListReader::Row>& rows = found.rows;

    // Updated rows are handled before new ones are put on top, and the edits are noted in that
    // same order. With IDs 9, 7, 4 held, 7 no longer listed and 12 new, the edits are: remove one
    // row at 1, then insert one at 0.
    if (found.change == AppendCursor::Change::appended) {
        // Each row an answer or approval changed goes out of the list, and back in its place
        // when the filter still lists it.
        for (const ChallengeListReader::Updated& updated : found.updated)
            replaceRow(updated.id, updated.now);
        // The rows after the last one read, newest first: they go on top of the list.
        if (rows.rows.isEmpty())
            return;
        // In place: the rows held move up, none is copied.
        lastRead.rows.insert(0, rows.rows.size(), ChallengeListReader::Row());
        // The insert above left blank rows at the front, and these are now overwritten. With 2 new
        // rows and 3 held, places 0 and 1 are filled and the held rows sit at 2 to 4.
        std::copy(rows.rows.cbegin(), rows.rows.cend(), lastRead.rows.begin());
        QList<ChallengeRow> added = challengeRows(rows.rows);
        if (added.isEmpty())
            return;
        // The placeholder must not remain under real rows, so the list is replaced, not extended,
        // and the view rebuilt.
        if (placeholderShown) {
            arrayChallenges = std::move(added);
            placeholderShown = false;
            rebuild = true;
        } else {
            arrayChallenges = added + arrayChallenges;
            edit(0, 0, added);
        }
        return;
    }

    // Everything read: the same rows as before need no rebuilding.
    if (rows.status == QuestStore::Rows::Status::Read && lastRead.status == rows.status &&
        lastRead.rows == rows.rows)
        return;
    // From here on the result replaces everything held. Setting rebuild also makes edits still
    // waiting from an earlier read irrelevant, as reloadData then drops them.
    lastRead = rows;
    rebuild = true;
    placeholderShown = false;
    arrayChallenges = {};
    // A statement that could not be prepared gets its own message, apart from the one for a read
    // that found no rows. The equality test above accepts only results with status Read, so this
    // case sets up its placeholder again each time.
    if (rows.status == QuestStore::Rows::Status::NotPrepared) {
        arrayChallenges.append(placeholderRow(translated("ChallengeListScreen", noQuestData)));
        placeholderShown = true;
        reloadData();
        return;
    }
    arrayChallenges = challengeRows(rows.rows);
    if (arrayChallenges.isEmpty()) {
        arrayChallenges.append(placeholderRow(translated("ChallengeListScreen", noResults)));
        placeholderShown = true;
        reloadData();
    }
}

// Works on lastRead.rows and arrayChallenges together, so that both keep the same order and
// length. An empty `now` takes the row out, a held row with a new reading is swapped, and a row
// not held before is put in at its place. Relies on lastRead.rows being sorted by falling ID,
// since the place is found by binary search.
void ChallengeListScreen::replaceRow(qint64 id, const QList<ChallengeListReader::Row>& now)
{
    QList<ChallengeListReader::Row>& read = lastRead.rows;
    // The list's rows stand for the rows read, one for one, unless a placeholder stands alone.
    const bool oneForOne = !placeholderShown && arrayChallenges.size() == read.size();
    // Newest first: the place of the row with this ID, or of the one it would have.
    const auto place =
        std::partition_point(read.begin(), read.end(),
                             [id](const ChallengeListReader::Row& row) { return row.id > id; });
    // With IDs 9, 7, 4, looking for 7 gives index 1 and held; looking for 5 gives index 2 and not
    // held, the place where 5 belongs.
    const int index = int(place - read.begin());
    const bool held = place != read.end() && place->id == id;
    const QList<ChallengeRow> shown = challengeRows(now);
    if (!held && shown.isEmpty())
        return;
    // Removing first and inserting at the same index keeps the falling order, because the place of
    // an ID is the same whether or not its row is present.
    if (held)
        read.removeAt(index);
    if (!shown.isEmpty())
        read.insert(index, now.first());
    // The index was found in the rows read, and it fits arrayChallenges only while the two lists
    // match one for one. Otherwise the shown rows are made again from all rows read.
    if (oneForOne) {
        if (held)
            arrayChallenges.removeAt(index);
        if (!shown.isEmpty())
            arrayChallenges.insert(index, shown.first());
        edit(index, held ? 1 : 0, shown);
    } else {
        arrayChallenges = challengeRows(read);
        placeholderShown = false;
        rebuild = true;
    }
    // The last row may just have gone, for example when the only incomplete challenge is answered
    // under the incomplete filter. The view is rebuilt then, so the removal noted above is never
    // replayed.
    if (arrayChallenges.isEmpty()) {
        arrayChallenges.append(placeholderRow(translated("ChallengeListScreen", noResults)));
        placeholderShown = true;
        rebuild = true;
    }
}

void ChallengeListScreen::edit(int first, int removed, const QList<ChallengeRow>& rows)
{
    // A pending rebuild hands over the whole of arrayChallenges, which already includes this
    // change. Replaying the edit as well would apply it twice.
    if (!rebuild)
        edits.append({first, removed, rows});
}

// Hands the pending change to the model, as a full reload or as the noted edits, and leaves
// nothing pending. A second call without a new change is harmless.
void ChallengeListScreen::reloadData()
{
    if (!rebuild) {
        // Only the rows that changed are measured and put in their place.
        for (const Edit& change : std::as_const(edits)) {
            QList<int> heights;
            heights.reserve(change.rows.size());
            for (const ChallengeRow& row : change.rows)
                heights.append(rememberedHeight(row, rowHeights));
            // Each edit's index counts in the list as the edits before it left it, so they must be
            // replayed in the order they were noted.
            model->splice(change.first, change.removed, change.rows, heights);
        }
        edits.clear();
        return;
    }
    rebuild = false;
    edits.clear();
    // Word-wrapping is most of a rebuild: a text measured before keeps its height (the width
    // and font never change), and only texts still listed are kept.
    QHash<QString, int> measured;
    measured.reserve(arrayChallenges.size());
    QList<int> heights;
    heights.reserve(arrayChallenges.size());
    for (const ChallengeRow& row : std::as_const(arrayChallenges))
        heights.append(rememberedHeight(row, measured));
    // The old heights are replaced only after the loop, because rememberedHeight looks them up
    // while filling the new table. Rows with equal text share one entry.
    rowHeights = std::move(measured);
    model->reload(arrayChallenges, heights);
}

int ChallengeListScreen::rowCount(int) const
{
    return int(arrayChallenges.size());
}

// Looks in rowHeights but notes the result in `into`, which is a fresh table on a rebuild and
// rowHeights itself when edits are replayed.
int ChallengeListScreen::rememberedHeight(const ChallengeRow& row, QHash<QString, int>& into) const
{
    const QString text = rowText(row);
    auto known = rowHeights.constFind(text);
    // The height is copied out before the insert below, since inserting into the same hash may
    // make the iterator invalid.
    const int height = known != rowHeights.constEnd() ? *known : measuredHeight(row);
    into.insert(text, height);
    return height;
}

int ChallengeListScreen::rowHeight(int row) const
{
    // An index out of range gives an empty row here, and so an empty text is measured instead of
    // reading past the end.
    return measuredHeight(arrayChallenges.value(row));
}

int ChallengeListScreen::measuredHeight(const ChallengeRow& row) const
{
    const QFontMetrics metrics(AppFonts::font(AppFonts::body, 14));
    // Measured no wider than the row's page lays the text out, so no row cuts off its last line.
    const int screenWidth = platform.storyboard ? platform.storyboard->screenSize().width() : 320;
    // On a screen 320 wide the first bound is 280; the narrower of the two is used. The rectangle
    // below is made extremely tall so that only the width limits the wrapping.
    const int width =
        qMin(screenWidth - 40, ChallengeCell::webFrame.width() - 2 * HtmlCell::margin);
    const QRect measured =
        metrics.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap, rowText(row));
    // The extra 20 pixels are the room around the text: a text 51 high gives a row of 71.
    return measured.height() + 20;
}

ChallengeCell ChallengeListScreen::cellForRow(int row) const
{
    return challengeCell(arrayChallenges.value(row), row);
}

void ChallengeListScreen::rowTapped(int index)
{
    // The checks come before anything is written, so a tap that opens nothing, such as one on a
    // rule or the placeholder, leaves the last hand-off as it was.
    if (index < 0 || index >= arrayChallenges.size())
        return;
    const ChallengeRow& row = arrayChallenges[index];
    const QString identifier = detailScreen(row.value(RowField::category));
    NavigationController* navigation = NavigationController::of(this);
    // A tap while a page is still turning would hand over a second challenge to the first screen.
    if (identifier.isEmpty() || (navigation && navigation->isTransitioning()))
        return;
    // Written before the detail screen is made, so that the values are in place whenever the new
    // screen reads them.
    writeHandOff(row);
    if (!navigation || !platform.storyboard)
        return;
    QWidget* screen = platform.storyboard->instantiateViewControllerWithIdentifier(identifier);
    if (!screen)
        return;
    // The photo's work outlives its screen and must name the challenge it was opened for.
    if (auto* photo = qobject_cast<PhotoScreen*>(screen))
        photo->showChallenge(row.value(RowField::id), row.value(RowField::title));
    // When the page turn is refused, the new screen is still this method's to delete. After an
    // accepted turn it must not be deleted here.
    if (!PageFlip::forward(platform, navigation, screen, [this] { playPageFlip(); }))
        delete screen;
}

// Some keys are written for certain categories only: the category for trivia, multi and action,
// the answer for action, the coordinates for check-ins. For other challenges these keys keep what
// an earlier tap left, so a detail screen must not rely on a key that its category does not write.
void ChallengeListScreen::writeHandOff(const ChallengeRow& row)
{
    Preferences& preferences = platform.preferences;
    const QString category = row.value(RowField::category);
    if (category == Category::trivia || category == Category::multi || category == Category::action)
        preferences.setString(Key::chlgCategory, category);
    preferences.setString(Key::chlgTitle, row.value(RowField::title));
    preferences.setString(Key::chlgDesc, row.value(RowField::description));
    preferences.setString(Key::chlgID, row.value(RowField::id));
    preferences.setString(Key::chlgPts, row.value(RowField::points));
    preferences.setString(Key::codeID, row.value(RowField::codeId));
    if (category == Category::action)
        preferences.setString(Key::actionAnswer, row.value(RowField::answer));
    if (category == Category::chkin) {
        const QString latitude = row.value(RowField::latitude);
        const QString longitude = row.value(RowField::longitude);
        preferences.setString(Key::chlgLat, latitude);
        preferences.setString(Key::chlgLong, longitude);
        Console::log(QStringLiteral("Coords: ") + latitude + QStringLiteral(", ") + longitude);
    }
    preferences.synchronize();
}

void ChallengeListScreen::playPageFlip()
{
    // Plays the sound that viewWillAppear loaded; it is called back from the page turn that
    // rowTapped starts.
    flipPlayer.play();
}

void ChallengeListScreen::lwLogoTapped()
{
    if (platform.openURL)
        platform.openURL(platform.settings.productSite);
}

void ChallengeListScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPaperPage(painter, this, QString());
}
