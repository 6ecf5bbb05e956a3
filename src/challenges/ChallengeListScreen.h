#pragma once

#include <QList>
#include <QWidget>

#include "challenges/ChallengeRow.h"
#include "challenges/ChallengeTable.h"
#include "platform/PageSound.h"
#include "store/ChallengeListReader.h"
#include "store/QuestStore.h"
#include <QHash>

class Hunt;
class QLabel;
class QListView;
class QPushButton;
struct Platform;

// The challenge list, the second tab: every challenge and rule unlocked so far, newest first,
// filtered to all, complete or incomplete ones. It is brought up to date from the quest database
// each time it appears, so an answer given on a detail screen shows at once; rows scanned since
// the last showing are read alone and put on top (AppendCursor). Tapping a challenge hands it
// to its detail screen through the preference store and opens that screen with a page flip.
class ChallengeListScreen : public QWidget {
    Q_OBJECT

public:
    ChallengeListScreen(Platform& platform, Hunt& hunt, QWidget* parent = nullptr);

    void viewDidLoad();
    void viewWillAppear();

    void allButtonTapped();
    void completeButtonTapped();
    void incompleteButtonTapped();
    void setViewOption(const QString& option);
    QString getViewOption() const;

    void showChallenges();
    // Puts arrayChallenges on screen, measuring each row once.
    void reloadData();

    int numberOfSectionsInTableView() const { return 1; }
    int rowCount(int section) const;
    int rowHeight(int row) const;
    ChallengeCell cellForRow(int row) const;
    void rowTapped(int row);

    void playPageFlip();
    void lwLogoTapped();

    const QList<ChallengeRow>& challenges() const { return arrayChallenges; }

    static inline const QString noQuestData = QStringLiteral(QT_TRANSLATE_NOOP("ChallengeListScreen", "No quest data available"));
    static inline const QString noResults = QStringLiteral(QT_TRANSLATE_NOOP("ChallengeListScreen", "No results found"));

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The row's height as measured before (the width and font never change) or measured now,
    // noted in `into`.
    int rememberedHeight(const ChallengeRow& row, QHash<QString, int>& into) const;
    int measuredHeight(const ChallengeRow& row) const;
    // The row with this ID as it reads now through the filter (none: it is not listed now).
    void replaceRow(qint64 id, const QList<ChallengeListReader::Row>& now);
    // Notes a change of the list for the view: `removed` rows from `first` on gave way to `rows`.
    void edit(int first, int removed, const QList<ChallengeRow>& rows);
    void buildViews();
    void setFilterImages(const char* all, const char* complete, const char* incomplete);
    void filterTapped(const QString& option);
    void writeHandOff(const ChallengeRow& row);

    QPushButton* btnAll;
    QPushButton* btnComplete;
    QPushButton* btnIncomplete;
    QPushButton* btnLogo;
    QLabel* lblHeader;
    QListView* tableView;
    PageSound flipPlayer;

    Platform& platform;
    QuestStore& store; // the hunt's
    QList<ChallengeRow> arrayChallenges;
    ChallengeListReader reader;
    // What the list's statement gives now (its rows as read, before they become list rows), so
    // that a full read giving the same rows rebuilds nothing.
    QuestStore::RowsOf<ChallengeListReader::Row> lastRead;
    // What changed in arrayChallenges since the view last took it: everything, or these edits.
    struct Edit {
        int first;
        int removed;
        QList<ChallengeRow> rows;
    };
    bool rebuild = true;
    QList<Edit> edits;
    // Whether the list holds a placeholder row only.
    bool placeholderShown = false;
    QHash<QString, int> rowHeights;
    ChallengeTableModel* model;
    bool loaded = false;
};
