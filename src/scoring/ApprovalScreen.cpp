#include "scoring/ApprovalScreen.h"
#include "platform/Translation.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include "hunt/Hunt.h"
#include "platform/Alerts.h"
#include "platform/Console.h"
#include "platform/Documents.h"
#include "platform/LeadingInteger.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "scoring/ApprovalCell.h"
#include "scoring/ApprovalPictures.h"
#include "ui/AppFonts.h"
#include "ui/DescriptionPage.h"
#include "ui/ImageNamed.h"
#include "ui/KeyboardNavigation.h"
#include "ui/Storyboard.h"
#include "ui/WaitPrompt.h"

namespace {

// Positions of the texts in an approval row.
namespace At {
enum { title, description, id, points, answer, category, codeId };
}

const QString yes = QStringLiteral("Yes");
const QString no = QStringLiteral("No");
const QString uhOh = QStringLiteral(QT_TRANSLATE_NOOP("Alerts", "Uh Oh!"));
const QString notApproved = QStringLiteral(
    QT_TRANSLATE_NOOP("ApprovalScreen", "Unable to approve points. Please try again."));
const QString success = QStringLiteral(QT_TRANSLATE_NOOP("ApprovalScreen", "Success!"));
// "%n" counts the rows, so a translation can say one row and several rows each its own way.
const char* const approvedSuccessfully =
    QT_TRANSLATE_N_NOOP("ApprovalScreen", "%n records approved successfully!");

constexpr double reloadDelay = 0.75;
constexpr QSize pictureSize(250, 200);

// The one entry an empty list shows; it is never checked, saved or reset.
QStringList placeholderRow()
{
    return {ApprovalScreen::placeholderTitle};
}

bool isPlaceholder(const QStringList& row)
{
    return row.size() == 1 && row.first() == ApprovalScreen::placeholderTitle;
}

QPushButton* controlButton(QWidget* parent, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFonts::font(AppFonts::body, 14));
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: #2f5d3a; border: 2px solid #f2e6c9;"
                       " border-radius: 8px; } QPushButton:pressed { background: #3f7a4d; }"));
    return button;
}

} // namespace

QPointer<WaitPrompt> ApprovalScreen::waitPrompt;

ApprovalScreen::ApprovalScreen(Platform& platform, Hunt& hunt, QWidget* parent)
    : DetailScreen(platform, tr("APPROVALS"), parent), hunt(hunt), store(hunt.store)
{
    btnReset = controlButton(this, tr("Reset"));
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnSave = controlButton(this, tr("Save"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    connect(btnReset, &QPushButton::clicked, this, &ApprovalScreen::resetApprovals);
    connect(btnSave, &QPushButton::clicked, this, &ApprovalScreen::saveApprovals);
    KeyboardNavigation::setDefaultButton(this, {btnSave});

    tblApprovals = new QScrollArea(this);
    tblApprovals->setObjectName(QStringLiteral("tblApprovals"));
    tblApprovals->setFrameShape(QFrame::NoFrame);
    tblApprovals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblApprovals->setWidgetResizable(true);
    rows = new QWidget;
    // Placed by hand: a layout of hundreds of rows costs more than the rest of the opening.
    rows->installEventFilter(this);
    tblApprovals->setWidget(rows);

    pictures = new ApprovalPictures(pictureSize, this);
    connect(pictures, &ApprovalPictures::finished, this, &ApprovalScreen::pictureRead);
    connect(tblApprovals->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ApprovalScreen::showNearbyPictures);

    layOut();
    viewDidLoad();
}

int ApprovalScreen::screenHeight() const
{
    return platform.storyboard ? platform.storyboard->screenSize().height() : height();
}

int ApprovalScreen::screenWidth() const
{
    return platform.storyboard ? platform.storyboard->screenSize().width() : width();
}

void ApprovalScreen::viewDidLoad()
{
    showApprovals();
    if (arrayApprovals.isEmpty())
        arrayApprovals << placeholderRow();
    // A clear table over the page, no separators but the ruled lines the rows draw.
    tblApprovals->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    tblApprovals->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    reloadData();
}

void ApprovalScreen::viewWillAppear()
{
    if (waitPrompt)
        waitPrompt->remove();
    waitPrompt = WaitPrompt::showOver(tblApprovals);
    showApprovals();
}

void ApprovalScreen::showApprovals()
{
    databasePath = store.databasePath();
    const auto list = store.approvalRows();
    using Status = QuestStore::Rows::Status;
    if (list.status != Status::NotOpened) {
        arrayApprovals.clear();
        arrayApproved.clear();
        arrayChecked.clear();
        storedAccepted.clear();
        if (list.status == Status::NotPrepared) {
            arrayApprovals << placeholderRow();
        } else {
            for (const QuestStore::ApprovalRow& found : list.rows) {
                const QStringList row{found.title,
                                      found.description,
                                      QString::number(found.id),
                                      QString::number(found.points),
                                      found.answer,
                                      found.category,
                                      QString::number(found.codeId)};
                ptsStr = row[At::points];
                arrayApprovals << row;
                arrayChecked << found.accepted;
                storedAccepted << found.accepted;
                Console::log(QStringLiteral("Title: ") + row[At::title]);
                Console::log(QStringLiteral("Approval ID: ") + row[At::id]);
            }
            queueImages();
        }
    }
    // Also when nothing could be read: the prompt must go and the table show what it holds.
    platform.queue.after(
        reloadDelay,
        [this] {
            if (waitPrompt)
                waitPrompt->remove();
            waitPrompt.clear();
            reloadData();
        },
        this);
}

void ApprovalScreen::queueImages()
{
    arrayImages.clear();
    arrayImageNames.clear();
    // One listing of the folder, not a look at every file: hundreds of rows open at once. A
    // picture is read (and its file looked at) once its row comes near the view; one found to
    // be no picture then is shown like a missing one.
    const QStringList listed =
        QDir(platform.documents.path())
            .entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Unsorted);
    const QSet<QString> files(listed.begin(), listed.end());
    const QImage logo = imageNamed(logoImageName).toImage();
    for (const QStringList& row : std::as_const(arrayApprovals)) {
        Console::log(QStringLiteral("Adding next image"));
        const QString name = row.value(At::id) + QStringLiteral(".png");
        Console::log(QStringLiteral("Image name: ") + name);
        const bool found =
            files.contains(name) && !(ApprovalCell::isPictureCategory(row.value(At::category)) &&
                                      pictures->isJunk(platform.documents.filePath(name)));
        if (found) {
            Console::log(QStringLiteral("Adding image to array"));
            arrayImages << QImage(); // shown from `pictures` once read
            arrayImageNames << name;
        } else {
            arrayImages << logo;
            arrayImageNames << logoImageName;
        }
    }
    // The rows near the top start reading now, before the table is laid out.
    const auto [from, to] = nearBand();
    int y = 0;
    for (int index = 0; index < numberOfRows() && y < to; ++index) {
        const int height = heightForRow(index);
        if (y + height > from && hasPicture(index))
            pictures->request(platform.documents.filePath(arrayImageNames[index]));
        y += height;
    }
}

std::pair<int, int> ApprovalScreen::nearBand() const
{
    // A screenful above and below the visible rows.
    const int viewport = qMax(tblApprovals->viewport()->height(), screenHeight());
    const int top = tblApprovals->verticalScrollBar()->value();
    return {top - viewport, top + 2 * viewport};
}

bool ApprovalScreen::hasPicture(int row) const
{
    return ApprovalCell::isPictureCategory(arrayApprovals.value(row).value(At::category)) &&
           arrayImageNames.value(row, logoImageName) != logoImageName;
}

void ApprovalScreen::pictureRead(const QString& path, bool ok)
{
    bool lost = false;
    for (int index = 0; index < arrayImageNames.size(); ++index) {
        if (arrayImageNames[index] == logoImageName ||
            platform.documents.filePath(arrayImageNames[index]) != path)
            continue;
        if (!ok) {
            // Junk past its header after all: the logo, in a shorter row.
            arrayImages[index] = imageNamed(logoImageName).toImage();
            arrayImageNames[index] = logoImageName;
            lost = true;
        }
    }
    if (lost)
        reloadData();
    else
        showNearbyPictures();
}

void ApprovalScreen::showNearbyPictures()
{
    // Rows within a screenful of the visible ones are built, read their picture and hold it;
    // the others keep a plain stand-in of their height, and let their picture go.
    const auto [nearFrom, nearTo] = nearBand();
    bool lost = false;
    int y = 0;
    for (int index = 0; index < cells.size(); ++index) {
        const int height = rowHeights[index];
        const bool near = y < nearTo && y + height > nearFrom;
        y += height;
        if (near && !cells[index])
            buildCell(index);
        ApprovalCell* cell = cells[index];
        if (!cell || !cell->imageView() || !hasPicture(index))
            continue;
        if (near && !cell->hasPicture()) {
            const QString path = platform.documents.filePath(arrayImageNames[index]);
            const ApprovalPictures::State state = pictures->request(path);
            if (state == ApprovalPictures::State::Ready) {
                cell->setPicture(pictures->picture(path));
            } else if (state == ApprovalPictures::State::Missing) {
                // Gone, or no picture after all: the logo, in a shorter row.
                arrayImages[index] = imageNamed(logoImageName).toImage();
                arrayImageNames[index] = logoImageName;
                lost = true;
            }
        } else if (!near && cell->hasPicture()) {
            cell->setPicture(QImage());
        }
    }
    if (lost)
        reloadData();
}

int ApprovalScreen::measured(const QString& text) const
{
    // Every opening lays the rows out three times, and scrolling asks again: each text is
    // word-wrapped once (the width and the font never change).
    auto known = measuredHeights.constFind(text);
    if (known != measuredHeights.constEnd())
        return *known;
    const int height = measuredHeight(text, screenWidth());
    measuredHeights.insert(text, height);
    return height;
}

int ApprovalScreen::heightForRow(int row) const
{
    const QStringList& approval = arrayApprovals.value(row);
    if (approval.size() <= At::category)
        return 50;
    if (ApprovalCell::isPictureCategory(approval[At::category]))
        return measured(approval[At::description]) +
               (arrayImageNames.value(row) == logoImageName ? 50 : 240);
    return measured(approval[At::description] + QLatin1Char('\n') + approval[At::answer]) + 50;
}

void ApprovalScreen::reloadData()
{
    qDeleteAll(cells);
    cells.clear();
    rowHeights.clear();
    // A row's cell (a page view and its pictures) is built when it comes near the view or is
    // asked for; until then only its height holds its place.
    for (int index = 0; index < numberOfRows(); ++index) {
        rowHeights << heightForRow(index);
        cells << nullptr;
    }
    layOutRows();
    showNearbyPictures();
}

void ApprovalScreen::layOutRows()
{
    int y = 0;
    for (int index = 0; index < cells.size(); ++index) {
        if (ApprovalCell* cell = cells[index]) {
            rowHeights[index] = cell->height();
            cell->setGeometry(0, y, rows->width(), cell->height());
        }
        y += rowHeights[index];
    }
    rows->setMinimumHeight(y);
}

bool ApprovalScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A cell that grew (a picture arrived in its page) moves the rows below it; a wider table
    // widens every cell.
    if (event->type() == QEvent::Resize &&
        (watched == rows || cells.contains(qobject_cast<ApprovalCell*>(watched))))
        layOutRows();
    return DetailScreen::eventFilter(watched, event);
}

ApprovalCell* ApprovalScreen::buildCell(int index)
{
    const QStringList& row = arrayApprovals[index];
    ApprovalCell::Content content;
    content.row = row;
    content.placeholder = isPlaceholder(row);
    content.checked = arrayChecked.value(index) == yes;
    content.image = arrayImages.value(index);
    content.logoImage = arrayImageNames.value(index, logoImageName) == logoImageName;
    content.firstRow = index == 0;
    content.pictures = platform.pagePictures;
    content.decided = decidedText(row);
    if (row.size() > At::description)
        content.descriptionHeight = measured(DescriptionPage::replaceEscapedQuotes(
            QStringLiteral("<p>") + row[At::description] + QStringLiteral("</p>")));
    const int height = heightForRow(index);
    // The cell may grow past the measured height to keep its page in view.
    auto* cell = new ApprovalCell(content, screenWidth(), height, rows);
    cell->tapped = [this, index] { didSelectRow(index); };
    cells[index] = cell;
    layOutRows();
    cell->installEventFilter(this);
    cell->show();
    return cell;
}

QString ApprovalScreen::decidedText(const QStringList& row) const
{
    if (isPlaceholder(row) || row.size() <= At::codeId)
        return {};
    const auto decision = hunt.decision(leadingInteger(row[At::codeId]));
    if (!decision)
        return {};
    const QString when = decision->at.toLocalTime().toString(QStringLiteral("HH:mm"));
    return decision->by == QLatin1String("board") ? tr("Board, %1").arg(when)
                                                  : tr("Phone, %1").arg(when);
}

ApprovalCell* ApprovalScreen::cellForRow(int row) const
{
    if (row < 0 || row >= cells.size())
        return nullptr;
    // Asked for before it came near the view: built now, as a table makes a cell on request.
    return cells[row] ? cells[row] : const_cast<ApprovalScreen*>(this)->buildCell(row);
}

void ApprovalScreen::didSelectRow(int row)
{
    if (row < 0 || row >= numberOfRows() || row >= arrayChecked.size() ||
        isPlaceholder(arrayApprovals[row]))
        return;
    ApprovalCell* cell = cellForRow(row);
    const bool checked = arrayChecked.value(row) == yes;
    if (!checked) {
        arrayApproved << row;
        arrayChecked[row] = yes;
    } else {
        arrayApproved.removeAll(row);
        arrayChecked[row] = no;
    }
    if (cell)
        cell->setChecked(!checked);
}

bool ApprovalScreen::acceptAnswer(const QString& rowId, const QString& value)
{
    databasePath = store.databasePath();
    const QuestStore::Write written = store.setAccepted(leadingInteger(rowId), value);
    // A database that cannot be opened has not written the row either.
    if (written == QuestStore::Write::NotOpened || written == QuestStore::Write::Failed)
        platform.alerts.show(translated("Alerts", uhOh), translated("ApprovalScreen", notApproved));
    return written == QuestStore::Write::Written;
}

void ApprovalScreen::saveApprovals()
{
    // One transaction: every checked row is accepted, or none is and the host can save again.
    QList<qint64> ids;
    for (int index : std::as_const(arrayApproved))
        ids << leadingInteger(arrayApprovals[index].value(At::id));
    databasePath = store.databasePath();
    const int written = store.setAcceptedAll(ids, yes);
    if (written < 0) {
        platform.alerts.show(translated("Alerts", uhOh), translated("ApprovalScreen", notApproved));
        return;
    }
    for (int index : std::as_const(arrayApproved)) {
        if (index < storedAccepted.size())
            storedAccepted[index] = yes;
        emit hunt.approvalRecorded(leadingInteger(arrayApprovals[index].value(At::codeId)), true);
    }
    platform.alerts.show(
        translated("ApprovalScreen", success),
        QCoreApplication::translate("ApprovalScreen", approvedSuccessfully, nullptr, written));
    closeScreen();
}

void ApprovalScreen::resetApprovals()
{
    for (int index = 0; index < numberOfRows(); ++index) {
        if (isPlaceholder(arrayApprovals[index]))
            continue;
        const bool wasAccepted = storedAccepted.value(index) == yes;
        if (acceptAnswer(arrayApprovals[index].value(At::id), no) &&
            index < storedAccepted.size()) {
            storedAccepted[index] = no;
            // Only a row that counted is a decision undone; the others were never accepted.
            if (wasAccepted)
                emit hunt.approvalRecorded(leadingInteger(arrayApprovals[index].value(At::codeId)),
                                           false);
        }
        if (index < arrayChecked.size())
            arrayChecked[index] = no;
    }
    // What the host just reset must not be approved again by a later Save.
    arrayApproved.clear();
    reloadData();
}

void ApprovalScreen::resizeEvent(QResizeEvent* event)
{
    DetailScreen::resizeEvent(event);
    layOut();
    showNearbyPictures();
}

void ApprovalScreen::layOut()
{
    const int w = width();
    btnReset->setGeometry(20, 70, 100, 30);
    btnSave->setGeometry(w - 120, 70, 100, 30);
    // Clear of the countdown along the bottom edge.
    tblApprovals->setGeometry(0, 106, w, qMax(0, height() - 106 - 60));
}

int ApprovalScreen::picturesReading() const
{
    return pictures->reading();
}
