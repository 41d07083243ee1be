/*
 * Tests for BoardSetProgress, a value whose with* methods return changed copies and leave the
 * original untouched. Tests chain those calls from a three-board plan and compare the result with
 * the value it came from. They check the phase change a plan causes, how words move a board's
 * status, and that positions outside the board list are ignored.
 */
#include <QtTest>

#include "data/services/board_set_progress.h"

using namespace tovaka;

namespace {

GeneratedWord word(const char* text) { return {QString::fromUtf8(text), WordCategory::noun}; }

// A plan of boards A, B and C, which also moves the phase from planning to generating.
BoardSetProgress threeBoards() { return BoardSetProgress{}.withPlan({"A", "B", "C"}); }

}  // namespace

class TestBoardSetProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsEmptyInPlanning() {
        const BoardSetProgress start;
        QVERIFY(start.boards.empty());
        QCOMPARE(start.phase, BoardSetPhase::planning);
        QVERIFY(!start.isMultiBoard());
    }

    void aPlanReplacesEveryBoard() {
        // A new plan discards the earlier boards along with their words.
        const BoardSetProgress planned = threeBoards().withWord(0, word("x")).withPlan({"Only"});
        QCOMPARE(planned.boards.size(), std::size_t(1));
        QCOMPARE(planned.boards[0], (BoardProgress{.title = "Only"}));
        QCOMPARE(planned.phase, BoardSetPhase::generating);
        QVERIFY(!planned.isMultiBoard());
        // One board is not a multi-board set; two are.
        QVERIFY(BoardSetProgress{}.withPlan({"a", "b"}).isMultiBoard());
    }

    // A word starts a waiting board and never changes a board that is further along.
    void wordsMoveOnlyWaitingBoards_data() {
        // Statuses travel as int and are cast back, so BoardGenStatus needs no metatype
        // registration.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("after");
        QTest::newRow("waiting") << int(BoardGenStatus::waiting) << int(BoardGenStatus::generating);
        QTest::newRow("generating") << int(BoardGenStatus::generating) << int(BoardGenStatus::generating);
        QTest::newRow("done") << int(BoardGenStatus::done) << int(BoardGenStatus::done);
        QTest::newRow("failed") << int(BoardGenStatus::failed) << int(BoardGenStatus::failed);
    }
    void wordsMoveOnlyWaitingBoards() {
        QFETCH(int, status);
        QFETCH(int, after);
        const BoardSetProgress before = threeBoards().withBoardStatus(1, BoardGenStatus(status));
        // Two words are appended in order, and only a waiting board changes status.
        const BoardSetProgress next = before.withWord(1, word("a")).withWord(1, word("b"));
        QCOMPARE(next.boards[1].status, BoardGenStatus(after));
        QCOMPARE(next.boards[1].words, (std::vector<GeneratedWord>{word("a"), word("b")}));
        // The value it came from is unchanged, and so are the other boards.
        QVERIFY(before.boards[1].words.empty());
        QCOMPARE(next.boards[0], before.boards[0]);
        QCOMPARE(next.boards[2], before.boards[2]);
    }

    void positionsOutsideTheBoardsChangeNothing_data() {
        QTest::addColumn<int>("position");
        QTest::newRow("below 0") << -1;
        // Board positions run from 0 to 2, so -1, 3 and 5 are all outside and every call returns
        // an equal value.
        QTest::newRow("the count") << 3;
        QTest::newRow("beyond") << 5;
    }
    void positionsOutsideTheBoardsChangeNothing() {
        QFETCH(int, position);
        const BoardSetProgress start = threeBoards();
        QCOMPARE(start.withBoardStatus(position, BoardGenStatus::failed), start);
        QCOMPARE(start.withWord(position, word("a")), start);
        QCOMPARE(start.withBoardSaved(position), start);
    }

    void savedAndPhaseKeepTheRest() {
        // Marking a board saved leaves its done status and the other boards as they were.
        const BoardSetProgress saving =
            threeBoards().withBoardStatus(0, BoardGenStatus::done).withPhase(BoardSetPhase::saving).withBoardSaved(0);
        QVERIFY(saving.boards[0].saved);
        QCOMPARE(saving.boards[0].status, BoardGenStatus::done);
        QVERIFY(!saving.boards[1].saved);
        QCOMPARE(saving.phase, BoardSetPhase::saving);
    }
};

QTEST_MAIN(TestBoardSetProgress)
#include "test_board_set_progress.moc"
