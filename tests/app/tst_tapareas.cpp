#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

#include <cmath>
#include <limits>

#include "challenges/DrawingScreen.h"
#include "common/ChallengeShell.h"
#include "ui/TapAreas.h"

// Where a finger's tap lands, tapped through the window as the system hands taps in.
namespace {

struct Target {
    QString name; // what the player sees, for the failure message
    QAbstractButton* button;
    QRect drawn; // window coordinates
};

// The button drawn at `point` of the window.
QAbstractButton* buttonAt(QWidget* window, QPoint point)
{
    for (QWidget* w = window->childAt(point); w; w = w->parentWidget())
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            return button;
    return nullptr;
}

// A control drawn at the point that takes a tap itself (a list, a page, the drawing canvas):
// neither the screen behind the button nor a picture or text on it.
bool takesTapsItself(QWidget* under, const QAbstractButton* button)
{
    return under && !under->isAncestorOf(button) && !qobject_cast<QLabel*>(under);
}

QRect drawnRect(QWidget* window, const QAbstractButton* button)
{
    return QRect(button->mapTo(window, QPoint()), button->size());
}

// The area a finger may take for the button's: 44 × 44 about its middle, or its own size where
// that is larger, within the window.
QRect wanted(QWidget* window, const QRect& drawn)
{
    const int wider = qMax(0, 44 - drawn.width());
    const int taller = qMax(0, 44 - drawn.height());
    return drawn.adjusted(-wider / 2, -taller / 2, wider - wider / 2, taller - taller / 2)
        .intersected(window->rect());
}

double edgeDistance(const QRect& rect, QPoint p)
{
    const int dx = qMax(qMax(rect.left() - p.x(), 0), p.x() - rect.right());
    const int dy = qMax(qMax(rect.top() - p.y(), 0), p.y() - rect.bottom());
    return std::hypot(dx, dy);
}

// Which of `targets` a press at `point` sets down; none when it reached no button.
QAbstractButton* pressedBy(QWidget* window, const QList<Target>& targets, QPoint point)
{
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, point);
    QAbstractButton* down = nullptr;
    for (const Target& target : targets)
        if (target.button->isDown())
            down = target.button;
    // Let go far off, so no button is clicked and nothing opens.
    QTest::mouseMove(window->windowHandle(), QPoint(2, window->height() / 2));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {},
                        QPoint(2, window->height() / 2));
    return down;
}

// Checks the edges and corners of every target's area: each tap goes to the target whose drawn
// rect is nearest (among those whose area holds the point), unless a control that is no button
// lies there and takes the tap itself (the layout leaves no room).
void checkTargets(QWidget* window, const QList<Target>& targets)
{
    for (const Target& target : targets) {
        QVERIFY2(target.button, qPrintable(target.name));
        const QRect area = wanted(window, target.drawn);
        // Never smaller than the finger, unless the window's edge cuts it.
        QVERIFY2(area.width() >= 44 || area.left() == 0 || area.right() == window->width() - 1,
                 qPrintable(target.name));
        QVERIFY2(area.height() >= 44 || area.top() == 0, qPrintable(target.name));
        QCOMPARE(TapAreas::tapRect(target.button), area);
        const QRect in = area.adjusted(1, 1, -1, -1);
        const QList<QPoint> probes = {in.topLeft(),
                                      QPoint(in.center().x(), in.top()),
                                      in.topRight(),
                                      QPoint(in.left(), in.center().y()),
                                      QPoint(in.right(), in.center().y()),
                                      in.bottomLeft(),
                                      QPoint(in.center().x(), in.bottom()),
                                      in.bottomRight()};
        for (const QPoint probe : probes) {
            const Target* nearest = nullptr;
            double best = std::numeric_limits<double>::max();
            for (const Target& other : targets) {
                if (!wanted(window, other.drawn).contains(probe))
                    continue;
                const double d = edgeDistance(other.drawn, probe);
                if (d < best || (d == best && nearest &&
                                 QLineF(probe, QRectF(other.drawn).center()).length() <
                                     QLineF(probe, QRectF(nearest->drawn).center()).length())) {
                    best = d;
                    nearest = &other;
                }
            }
            QWidget* under = window->childAt(probe);
            QAbstractButton* got = pressedBy(window, targets, probe);
            const QString where =
                QStringLiteral("%1: tap at %2,%3 went to %4")
                    .arg(target.name)
                    .arg(probe.x())
                    .arg(probe.y())
                    .arg(got ? got->objectName() + " " + got->text() : QStringLiteral("none"));
            if (!got && takesTapsItself(under, target.button))
                continue; // a list or a page drawn there: the layout leaves no room

            QVERIFY2(got == nearest->button, qPrintable(where));
        }
    }
}

} // namespace

class TapAreasTest : public QObject {
    Q_OBJECT

private slots:
    void theHomeScreensSmallButtons_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("568 points") << 568;
        QTest::newRow("480 points") << 480;
    }
    void theHomeScreensSmallButtons()
    {
        QFETCH(int, height);
        ChallengeShell shell(height);
        QWidget* window = shell.delegate->window();
        shell.delegate->tabBarController()->setSelectedIndex(0);
        const int upcomingY = height == 480 ? 324 : 354;
        QList<Target> home = {{"i", buttonAt(window, {24, 43}), {}},
                              {"+", buttonAt(window, {294, 44}), {}},
                              {"scan", buttonAt(window, {160, height == 480 ? 284 : 312}), {}},
                              {"upcoming", buttonAt(window, {160, upcomingY}), {}}};
        for (Target& target : home)
            if (target.button)
                target.drawn = drawnRect(window, target.button);
        QCOMPARE(home[0].drawn, QRect(12, 31, 25, 25));
        QCOMPARE(home[1].drawn.size(), QSize(32, 32));
        QCOMPARE(home[3].drawn.height(), 24);
        checkTargets(window, home);

        // The + menu's three buttons, 30 high and 4 apart, with the + above them.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, {294, 44});
        QList<Target> menu = {home[1]};
        for (const int y : {81, 115, 149})
            menu.append({QStringLiteral("menu %1").arg(y), buttonAt(window, {248, y}), {}});
        for (Target& target : menu)
            if (target.button)
                target.drawn = drawnRect(window, target.button);
        QCOMPARE(menu[1].button->text(), "About Larkway");
        checkTargets(window, menu);

        // A whole tap beside a small button is its click.
        QSignalSpy info(home[0].button, &QAbstractButton::clicked);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, {42, 60});
        QCOMPARE(info.count(), 1);
    }

    void theChallengeListsFilters()
    {
        ChallengeShell shell;
        shell.addChallenge("trivia", "Riddle");
        shell.showList();
        QWidget* window = shell.delegate->window();
        QList<Target> filters = {{"logo", buttonAt(window, {28, 44}), {}},
                                 {"all", buttonAt(window, {58, 87}), {}},
                                 {"complete", buttonAt(window, {160, 87}), {}},
                                 {"incomplete", buttonAt(window, {262, 87}), {}}};
        for (Target& target : filters)
            if (target.button)
                target.drawn = drawnRect(window, target.button);
        QCOMPARE(filters[1].drawn.height(), 30);
        checkTargets(window, filters);
    }

    // Pencils 24 wide and 4 apart: a tap between two goes to the nearer, one outside the row to
    // the end one.
    void theDrawingScreensPencilsAndButtons()
    {
        ChallengeShell shell;
        shell.addChallenge("draw", "Sketch");
        shell.showList();
        shell.tapRow(0);
        auto* screen = shell.topAs<DrawingScreen>();
        QVERIFY(screen);
        QWidget* window = shell.delegate->window();
        QList<Target> targets;
        for (QAbstractButton* button : screen->findChildren<QAbstractButton*>())
            if (button->isVisible())
                targets.append(
                    {button->objectName() + button->text(), button, drawnRect(window, button)});
        QVERIFY(targets.size() >= 10);
        checkTargets(window, targets);

        auto* first = screen->findChild<QAbstractButton*>("pencil0");
        auto* second = screen->findChild<QAbstractButton*>("pencil1");
        const QRect a = drawnRect(window, first);
        const QRect b = drawnRect(window, second);
        QCOMPARE(b.left() - a.right() - 1, 4);
        QList<Target> pair = {{"pencil0", first, a}, {"pencil1", second, b}};
        const int y = a.center().y();
        QCOMPARE(pressedBy(window, pair, {a.right() + 1, y}), first);
        QCOMPARE(pressedBy(window, pair, {a.right() + 2, y}), first);
        QCOMPARE(pressedBy(window, pair, {b.left() - 1, y}), second);
        QCOMPARE(pressedBy(window, pair, {a.left() - 8, y}), first);
        QCOMPARE(pressedBy(window, pair, {a.center().x(), a.bottom() + 3}),
                 first); // the tools are 6 below
    }
};

QTEST_MAIN(TapAreasTest)
#include "tst_tapareas.moc"
