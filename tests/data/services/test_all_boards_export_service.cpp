/*
 * Tests AllBoardsExportService, which picks the boards to export for an account and writes them
 * with their tiles as JSON to a file in a given folder. ExportFixture fills a BoardStoreFixture
 * with seven boards that differ in owner, flags and description, plus one tile on "mine". It then
 * builds the service over the store's boards, tiles and clock and a temporary folder. Each test
 * builds its own fixture, so nothing carries over between tests.
 */
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "data/services/all_boards_export_service.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardStoreFixture;

namespace {

const QString kMe = QStringLiteral("account-me");
const QString kOther = QStringLiteral("account-other");

struct ExportFixture {
    // The initializer list can use store and folder because they are declared before service;
    // order is set before the body runs the add calls.
    ExportFixture() : service({store.boards(), store.tiles(), store.clock(), folder.path()}) {
        add("mine", [](BoardEntity& b) { b.accountUserId = kMe; });
        add("unowned", [](BoardEntity&) {});
        add("others", [](BoardEntity& b) { b.accountUserId = kOther; });
        add("template", [](BoardEntity& b) {
            b.accountUserId = kMe;
            b.isTemplate = true;
        });
        add("folder", [](BoardEntity& b) {
            b.accountUserId = kMe;
            b.isFolder = true;
        });
        add("locked", [](BoardEntity& b) {
            b.accountUserId = kMe;
            b.isLocked = true;
        });
        // The board marked with the pack description has no owner, and the expected lists show it
        // left out of every export.
        add("pack", [](BoardEntity& b) { b.description = QStringLiteral("tovaka_pack"); });
        store.addTile(BoardStoreFixture::tile(QStringLiteral("t1"), QStringLiteral("mine"), QStringLiteral("שלום")));
    }

    template <typename Change>
    void add(const char* id, Change change) {
        BoardEntity board = BoardStoreFixture::board(QString::fromLatin1(id));
        change(board);
        // Sort orders rise in insertion order, from mine at 1 to pack at 7; the written file lists
        // the highest first.
        board.sortOrder = ++order;
        awaitTask(store.boards().createBoard(board));
    }

    // Sorted, so the comparison does not depend on the order in which the repository returns
    // boards.
    QStringList exportedIds(std::optional<QString> account) {
        QStringList ids;
        for (const BoardPtr& board : awaitTask(service.boardsToExport(account))) ids.append(board->id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    BoardStoreFixture store;
    QTemporaryDir folder;
    AllBoardsExportService service;
    int order = 0;
};

}  // namespace

class TestAllBoardsExportService : public QObject {
    Q_OBJECT

private slots:
    void exportsTheAccountsBoardsOnly_data() {
        QTest::addColumn<QString>("account");  // empty: signed out
        QTest::addColumn<QStringList>("expected");
        // Locked and pack boards are never exported, unowned boards go with any account, and being
        // signed out takes every owner.
        QTest::newRow("signed in") << kMe << QStringList{"folder", "mine", "template", "unowned"};
        QTest::newRow("another account") << kOther << QStringList{"others", "unowned"};
        QTest::newRow("signed out: every account")
            << QString() << QStringList{"folder", "mine", "others", "template", "unowned"};
    }
    void exportsTheAccountsBoardsOnly() {
        QFETCH(QString, account);
        QFETCH(QStringList, expected);
        ExportFixture f;
        QCOMPARE(f.exportedIds(account.isEmpty() ? std::nullopt : std::optional<QString>(account)), expected);
    }

    void writesTheBoardsWithTheirTilesToANamedFile() {
        ExportFixture f;
        const QString path = awaitTask(f.service.writeExport(kMe));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(f.folder.path()).absoluteFilePath());
        // The file name carries the fixture clock's time in milliseconds.
        QCOMPARE(QFileInfo(path).fileName(),
                 QStringLiteral("tovaka_export_%1.json").arg(f.store.clock().now().millisecondsSinceEpoch()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto json = nlohmann::json::parse(file.readAll().toStdString());
        QStringList order;
        for (const auto& item : json.at("boards")) order.append(QString::fromStdString(item.at("board").at("id")));
        // Highest order first, as the repository gives them.
        QCOMPARE(order, (QStringList{"folder", "template", "unowned", "mine"}));
        // mine has the lowest sort order, 1, so it comes last, and it holds the fixture's only
        // tile.
        const auto& mine = json.at("boards").back();
        QCOMPARE(mine.at("tiles").size(), 1u);
        QCOMPARE(QString::fromStdString(mine.at("tiles")[0].at("wordHebrew")), QStringLiteral("שלום"));
    }

    // The target folder sits two levels below a folder that does not exist, and writeExport must
    // surface a std::runtime_error.
    void anUnwritableFolderFails() {
        ExportFixture f;
        AllBoardsExportService broken(
            {f.store.boards(), f.store.tiles(), f.store.clock(), f.folder.filePath(QStringLiteral("missing/deeper"))});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(broken.writeExport(kMe)));
    }
};

QTEST_GUILESS_MAIN(TestAllBoardsExportService)
#include "test_all_boards_export_service.moc"
