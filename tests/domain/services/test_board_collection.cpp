/*
 * Tests BoardCollection, which takes a list of shared board entities and reports which are folders
 * and which boards are visible, either at the top level or inside an open folder. The board helper
 * builds a minimal entity with a folder flag and an optional parent folder. idsOf joins the ids
 * with spaces, so an empty result is the empty string.
 */
#include <QTest>
#include <memory>

#include "domain/services/board_collection.h"

using namespace tovaka;

namespace {

BoardPtr board(const QString& id, bool isFolder, std::optional<QString> folderId = std::nullopt) {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1705314600);
    auto b = std::make_shared<BoardEntity>(BoardEntity{.id = id, .name = id, .createdAt = at, .updatedAt = at});
    b->isFolder = isFolder;
    b->folderId = std::move(folderId);
    return b;
}

QString idsOf(const BoardList& boards) {
    QStringList ids;
    for (const BoardPtr& b : boards) ids << b->id;
    return ids.join(' ');
}

// Folder F, A in F, B in no folder, C in a folder G of another list, folder H that itself names F.
BoardList sampleList() {
    // A comes before F in the list, so the expected outputs show that results follow list order.
    return {board("A", false, "F"), board("F", true), board("B", false), board("C", false, "G"), board("H", true, "F")};
}

}  // namespace

class TestBoardCollection : public QObject {
    Q_OBJECT

private slots:
    void foldersInListOrder() { QCOMPARE(idsOf(BoardCollection(sampleList()).folders()), QStringLiteral("F H")); }

    void visible_data() {
        QTest::addColumn<QString>("open");  // empty: no open folder
        QTest::addColumn<QString>("expected");
        QTest::newRow("top level: folders and boards in no folder of the list") << ""
                                                                                << "F B C H";
        QTest::newRow("inside a folder: its boards, never a folder") << "F"
                                                                     << "A";
        QTest::newRow("an empty folder") << "H"
                                         << "";
        // Opening an id that is not a folder in this list gives the top-level view.
        QTest::newRow("a board id is not a folder: top level") << "B"
                                                               << "F B C H";
        QTest::newRow("a folder of another list: top level") << "G"
                                                             << "F B C H";
    }

    void visible() {
        QFETCH(QString, open);
        QFETCH(QString, expected);
        const BoardCollection collection(sampleList());
        // An empty row value stands for no open folder.
        const std::optional<QString> openId = open.isEmpty() ? std::nullopt : std::optional<QString>(open);
        QCOMPARE(idsOf(collection.visible(openId)), expected);
    }

    void keepsTheEntityObjects() {
        const BoardList list = sampleList();
        const BoardList shown = BoardCollection(list).visible();
        // With no argument, the first visible entry is F, at list index 1, and it is the same
        // object, not a copy.
        QCOMPARE(shown.front().get(), list[1].get());
    }
};

QTEST_GUILESS_MAIN(TestBoardCollection)
#include "test_board_collection.moc"
