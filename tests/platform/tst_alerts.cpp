/*
 * Shows alerts over a small real window and acts as the user would, with mouse clicks and keys, to
 * check what gets through and what is answered. Alerts holds the queue and the answers,
 * installQtAlertPresenter connects it to the window, and an AlertView appears as a child of that
 * window. Showing an alert returns its id at once and the answer comes later through a callback.
 * Views come and go with some delay, so the tests poll for them with the QTRY macros.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QtTest>

#include "common/Screenshots.h"
#include "platform/Alerts.h"
#include "ui/AppFonts.h"
#include "ui/QtAlertPresenter.h"

// A phone-sized window with a button and a field behind the alerts.
struct Window {
    Window()
    {
        window.resize(320, 568);
        behind = new QPushButton(QStringLiteral("Scan"), &window);
        behind->setGeometry(60, 250, 200, 60);
        field = new QLineEdit(&window);
        field->setGeometry(60, 400, 200, 30);
        // The lambda keeps a pointer to this object, so a Window must stay where it was built; the
        // tests hold it as a local variable.
        QObject::connect(behind, &QPushButton::clicked, [this] { ++taps; });
        installQtAlertPresenter(alerts, &window);
        window.show();
        window.activateWindow();
        // The first test relies on this: the field must have the focus again once the alert is
        // answered.
        field->setFocus();
    }
    // Null when no alert is on the screen, so callers that may run between two alerts check it
    // first.
    AlertView* view() const { return window.findChild<AlertView*>(); }

    // Declared before the window and so destroyed after it: an alert view that is still open,
    // being a child of the window, goes while the alerts still exist.
    Alerts alerts;
    QWidget window;
    // Both widgets are children of the window, which deletes them.
    QPushButton* behind;
    QLineEdit* field;
    int taps = 0;
};

class AlertsTest : public QObject {
    Q_OBJECT

private slots:
    void anAlertHoldsTheWindowUntilAnswered()
    {
        Window w;
        QList<int> answers;
        const int id = w.alerts.show("Reset Quest?", "Warning: Timer will be reset!", {"No", "Yes"},
                                     [&](int index) { answers << index; });
        // The code that showed it goes on at once.
        QVERIFY(answers.isEmpty());
        QVERIFY(w.view() && w.view()->isVisible());
        QCOMPARE(w.view()->geometry(), w.window.rect());

        // The first click is aimed at the button itself, the second at the window at (160, 280),
        // which is the middle of the button: 60 + 200 / 2 and 250 + 60 / 2.
        QTest::mouseClick(w.behind, Qt::LeftButton);
        QTest::mouseClick(&w.window, Qt::LeftButton, {}, QPoint(160, 280));
        QTest::keyClicks(w.field, "abc");
        // Space is the key that presses a QPushButton, so this tries the keyboard way to the same
        // tap.
        QTest::keyClick(w.behind, Qt::Key_Space);
        QCOMPARE(w.taps, 0);
        QCOMPARE(w.field->text(), QString());
        QVERIFY(answers.isEmpty());

        QTest::mouseClick(w.view()->buttons()[1], Qt::LeftButton);
        QCOMPARE(answers, QList<int>{1});
        // The id that show() returns is also the index into records(); ids count up from 0.
        QVERIFY(w.alerts.records()[id].dismissed);
        QTRY_VERIFY(!w.view());
        // The window is its own again, with the focus it had.
        QVERIFY(w.field->hasFocus());
        QTest::mouseClick(w.behind, Qt::LeftButton);
        QCOMPARE(w.taps, 1);
    }

    void keysAnswerWithTheFirstButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("toField"); // typed where the focus was before the alert
        QTest::newRow("return") << int(Qt::Key_Return) << false;
        QTest::newRow("enter") << int(Qt::Key_Enter) << false;
        QTest::newRow("escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("escape into the field") << int(Qt::Key_Escape) << true;
        QTest::newRow("return into the field") << int(Qt::Key_Return) << true;
    }
    void keysAnswerWithTheFirstButton()
    {
        QFETCH(int, key);
        QFETCH(bool, toField);
        Window w;
        int shortcuts = 0;
        // A window shortcut on the same key stays quiet while the alert waits.
        QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), &w.window),
                         &QShortcut::activated, [&] { ++shortcuts; });
        QList<int> answers;
        w.alerts.show("Reset Quest?", "Warning", {"No", "Yes"},
                      [&](int index) { answers << index; });
        // The cast gives both branches a common pointer type, which the conditional operator
        // needs.
        QTest::keyClick(toField ? static_cast<QWidget*>(w.field) : w.view(), Qt::Key(key));
        // Comparing the whole list also shows that one key press gives exactly one answer.
        QCOMPARE(answers, QList<int>{0});
        QCOMPARE(shortcuts, 0);
    }

    void alertsComeOneAtATimeAndRepeatsAreNotQueued()
    {
        Window w;
        QStringList answered;
        const int first = w.alerts.show("Invalid Hunt Code", "Invalid Hunt Code. Please try again.",
                                        {"Okay"}, [&](int) { answered << "first"; });
        // A repeat of an alert that is still waiting returns the id of the first and adds no
        // record. Its callback is dropped as well: later on, the answers hold "first" alone.
        for (int i = 0; i < 500; ++i)
            QCOMPARE(w.alerts.show("Invalid Hunt Code", "Invalid Hunt Code. Please try again.",
                                   {"Okay"}, [&](int) { answered << "repeat"; }),
                     first);
        const int points = w.alerts.show("Points", "You got 10 points");
        QCOMPARE(w.alerts.count(), 2);
        // Two alerts are waiting by now, but the second has no view until the first is answered.
        QCOMPARE(w.window.findChildren<AlertView*>().size(), 1);
        QCOMPARE(w.view()->alertId(), first);

        QTest::keyClick(w.view(), Qt::Key_Return);
        QCOMPARE(answered, QStringList{"first"});
        // There may be no view for a moment between two alerts; -1 stands for that, since no id
        // has this value.
        QTRY_COMPARE(w.view() ? w.view()->alertId() : -1, points);
        // Answered, the same alert may come again.
        QCOMPARE(w.alerts.show("Invalid Hunt Code", "Invalid Hunt Code. Please try again."), 2);

        // An alert answered from code leaves the screen as well.
        w.alerts.answer(points, 0);
        // Id 2 is the repeated alert from above; it moves up once alert 1 has been answered
        // without any click.
        QTRY_COMPARE(w.view() ? w.view()->alertId() : -1, 2);
    }

    void theAlertIsDrawnInThePaperTheme()
    {
        Window w;
        AppFonts::registerFonts();
        w.alerts.show("Reset Quest?", "Warning: Timer will be reset and all points will be lost!",
                      {"No", "Yes"});
        AlertView* view = w.view();
        QVERIFY(view);
        // Only the family is compared, so the size of 1 passed here does not matter.
        QCOMPARE(view->titleLabel()->font().family(), AppFonts::font(AppFonts::header, 1).family());
        QCOMPARE(view->messageLabel()->font().family(), AppFonts::font(AppFonts::body, 1).family());
        QVERIFY(view->messageLabel()->alignment() & Qt::AlignHCenter);
        // Plain text, so that markup characters in a message are shown as they are and not
        // interpreted.
        QCOMPARE(view->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(view->buttons().size(), 2);
        QCOMPARE(view->buttons()[0]->text(), QString("No"));
        QCOMPARE(view->buttons()[1]->text(), QString("Yes"));
        QVERIFY(view->buttons()[0]->geometry().x() < view->buttons()[1]->geometry().x());
        const QRect card = view->cardGeometry();
        // One pixel of play, because QRect::center() rounds to whole pixels when a side has an
        // even length.
        QVERIFY(qAbs(card.center().x() - w.window.rect().center().x()) <= 1);
        QVERIFY(qAbs(card.center().y() - w.window.rect().center().y()) <= 1);
        // The whole message fits on the card.
        const QRect message = view->messageLabel()->geometry();
        // heightForWidth() gives the height that the wrapped text needs at the label's width; a
        // lower label would cut off lines.
        QVERIFY(message.height() >= view->messageLabel()->heightForWidth(message.width()));
        saveScreenshot(&w.window, QStringLiteral("alert-reset"));

        // No title: the message alone; many buttons: one below the other, still in order.
        w.alerts.answer(0, 0);
        w.alerts.show(QString(), "Bonus!", {"First", "Second", "Third"});
        // The first alert had id 0 and may still be closing, so the test waits for the view of
        // alert 1 before looking at it.
        QTRY_VERIFY(w.view() && w.view()->alertId() == 1);
        // isVisibleTo() tells whether the label itself is hidden, whatever the state of the
        // windows above it.
        QVERIFY(!w.view()->titleLabel()->isVisibleTo(w.view()));
        const auto buttons = w.view()->buttons();
        QVERIFY(buttons[0]->geometry().y() < buttons[1]->geometry().y());
        QVERIFY(buttons[1]->geometry().y() < buttons[2]->geometry().y());
    }

    void aPopupAddedLaterStaysBelowTheAlert()
    {
        Window w;
        w.alerts.show("Times Up!", "The hunt is over.");
        // Qt puts a new child widget on top of its older siblings, so the alert has to move back
        // above the popup by itself.
        auto* popup = new QWidget(&w.window);
        popup->setGeometry(60, 160, 200, 200);
        popup->show();
        // The point (160, 260) is the middle of the popup. The topmost widget there must be
        // neither the popup nor one of its children, and the check is repeated until that holds or
        // the time runs out.
        QTRY_COMPARE(
            w.window.childAt(160, 260) == popup ||
                (w.window.childAt(160, 260) && popup->isAncestorOf(w.window.childAt(160, 260))),
            false);
    }
};

QTEST_MAIN(AlertsTest)
#include "tst_alerts.moc"
