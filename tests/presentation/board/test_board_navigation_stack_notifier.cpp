/*
 * Checks the board navigation stack and the pending return board. Operations are written as short
 * words and played through `run`. The test then compares the resulting stack (bottom first), the
 * values each pop gave, the number of `changed` signals and the list the last signal carried.
 * Further cases check that the stack's state is already updated when `changed` fires, and that
 * `PendingReturnBoard` signals only real changes, including through `take`.
 */
#include <QSignalSpy>
#include <QtTest>

#include "presentation/board/board_navigation_stack_notifier.h"
#include "presentation/board/pending_return_board.h"

using namespace tovaka;

// Operations as short words: "+A" pushes A, "-" pops, "0" clears, "<n" truncates to n entries.
namespace {

// What each pop gave, "" for none.
QStringList run(BoardNavigationStackNotifier& stack, const QStringList& ops) {
    // Words that match no operation are skipped. A pop that gives nothing is recorded as "".
    QStringList pops;
    for (const QString& op : ops) {
        if (op.startsWith('+'))
            stack.push(op.mid(1));
        else if (op == "-")
            pops << stack.pop().value_or(QString());
        else if (op == "0")
            stack.clear();
        else if (op.startsWith('<'))
            stack.truncate(op.mid(1).toInt());
    }
    return pops;
}

}  // namespace

class TestBoardNavigationStack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsEmpty() {
        BoardNavigationStackNotifier stack;
        QVERIFY(stack.isEmpty());
        QCOMPARE(stack.depth(), 0);
        QVERIFY(!stack.top());
        PendingReturnBoard pending;
        QVERIFY(!pending.value());
    }

    void operations_data() {
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("expected");  // bottom first
        QTest::addColumn<QStringList>("pops");
        QTest::addColumn<int>("published");
        // `published` is the number of `changed` signals: here one per push.
        QTest::newRow("push appends on top") << QStringList{"+A", "+B"} << QStringList{"A", "B"} << QStringList{} << 2;
        QTest::newRow("the same id twice keeps both")
            << QStringList{"+A", "+A"} << QStringList{"A", "A"} << QStringList{} << 2;
        QTest::newRow("pop gives the top") << QStringList{"+A", "+B", "-"} << QStringList{"A"} << QStringList{"B"} << 3;
        QTest::newRow("pop on an empty stack gives none and publishes nothing")
            << QStringList{"-"} << QStringList{} << QStringList{""} << 0;
        QTest::newRow("popping past the bottom")
            << QStringList{"+A", "-", "-"} << QStringList{} << QStringList{"A", ""} << 2;
        QTest::newRow("clear empties") << QStringList{"+A", "+B", "0"} << QStringList{} << QStringList{} << 3;
        QTest::newRow("clear publishes also when already empty")
            << QStringList{"0"} << QStringList{} << QStringList{} << 1;
        QTest::newRow("truncate keeps the bottom entries")
            << QStringList{"+A", "+B", "+C", "<1"} << QStringList{"A"} << QStringList{} << 4;
        QTest::newRow("truncate that removes nothing publishes nothing")
            << QStringList{"+A", "<1", "<5"} << QStringList{"A"} << QStringList{} << 1;
        // Twelve pushes are all kept, in order.
        QTest::newRow("no length limit") << QStringList{"+1", "+2", "+3", "+4",  "+5",  "+6",
                                                        "+7", "+8", "+9", "+10", "+11", "+12"}
                                         << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}
                                         << QStringList{} << 12;
    }
    void operations() {
        QFETCH(QStringList, ops);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, pops);
        QFETCH(int, published);
        BoardNavigationStackNotifier stack;
        QSignalSpy spy(&stack, &BoardNavigationStackNotifier::changed);
        QCOMPARE(run(stack, ops), pops);
        QCOMPARE(stack.state(), expected);
        QCOMPARE(spy.count(), published);
        // The last signal carries the final stack, bottom first.
        if (!spy.isEmpty()) QCOMPARE(spy.last().at(0).toStringList(), expected);
        // The top is the last entry, or none when the stack is empty.
        QCOMPARE(stack.top().value_or(QString()), expected.isEmpty() ? QString() : expected.last());
    }

    void watchersSeeEachListAfterTheChange() {
        BoardNavigationStackNotifier stack;
        QList<QStringList> seen;
        connect(&stack, &BoardNavigationStackNotifier::changed, this,
                [&](const QStringList& list) { seen << stack.state() << list; });
        stack.push("A");
        stack.push("B");
        stack.pop();
        // Each pair is equal, so the stack has already changed when a watcher is told.
        QCOMPARE(seen, (QList<QStringList>{{"A"}, {"A"}, {"A", "B"}, {"A", "B"}, {"A"}, {"A"}}));
    }

    void pendingReturnTellsOnlyChanges() {
        PendingReturnBoard pending;
        QSignalSpy spy(&pending, &PendingReturnBoard::changed);
        pending.set(QString("A"));
        // Setting the same value again sends no signal.
        pending.set(QString("A"));
        QCOMPARE(pending.value(), std::optional<QString>("A"));
        QCOMPARE(spy.count(), 1);
        pending.clear();
        // A second clear sends no signal either, so 2 in all.
        pending.clear();
        QVERIFY(!pending.isSet());
        QCOMPARE(spy.count(), 2);
    }

    void pendingReturnTakeLeavesNone() {
        PendingReturnBoard pending;
        // Taking from an empty pending return gives none.
        QVERIFY(!pending.take());
        pending.set(QString("A"));
        // The spy starts after `set`, so it counts only the signal from `take`.
        QSignalSpy spy(&pending, &PendingReturnBoard::changed);
        QCOMPARE(pending.take(), std::optional<QString>("A"));
        QVERIFY(!pending.isSet());
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBoardNavigationStack)
#include "test_board_navigation_stack_notifier.moc"
