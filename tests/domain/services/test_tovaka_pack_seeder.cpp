/*
 * Checks two board predicates: whether a board counts as a built-in pack board, and whether its
 * content is protected from editing. Each data row sets the lock flag, and optionally a
 * description and a remote role, on an otherwise minimal board, then compares both answers.
 * Built-in follows from the exact description "tovaka_pack" or the role "builtin". Protection
 * follows from a lock, from being built-in, or from the "received" and "inspect" roles, but not
 * from "managed".
 */
#include <QTest>

#include "domain/services/tovaka_pack_seeder.h"

using namespace tovaka;

class TestTovakaPackSeeder : public QObject {
    Q_OBJECT

private slots:
    void predicates_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("description");  // "-": none
        QTest::addColumn<QString>("remoteRole");   // "-": none
        QTest::addColumn<bool>("builtin");
        QTest::addColumn<bool>("protectedContent");
        QTest::newRow("own unlocked board") << false << "-"
                                            << "-" << false << false;
        // The trailing blank makes this description differ from the pack marker, so only the exact
        // text counts.
        QTest::newRow("own board with another description") << false << "tovaka_pack "
                                                            << "-" << false << false;
        QTest::newRow("locked") << true << "-"
                                << "-" << false << true;
        QTest::newRow("legacy pack description") << false << "tovaka_pack"
                                                 << "-" << true << true;
        QTest::newRow("built-in mirror") << false << "-"
                                         << "builtin" << true << true;
        QTest::newRow("received mirror") << false << "-"
                                         << "received" << false << true;
        QTest::newRow("inspected board") << false << "-"
                                         << "inspect" << false << true;
        QTest::newRow("managed mirror") << false << "-"
                                        << "managed" << false << false;
    }

    void predicates() {
        QFETCH(bool, locked);
        QFETCH(QString, description);
        QFETCH(QString, remoteRole);
        QFETCH(bool, builtin);
        QFETCH(bool, protectedContent);
        const Timestamp at = Timestamp::fromSecondsSinceEpoch(1705314600);
        // Only the required fields are set, so each row changes just the fields it names.
        BoardEntity b{.id = "b", .name = "Board", .createdAt = at, .updatedAt = at};
        b.isLocked = locked;
        // A field is assigned only when the row gives it, so the unset case is tested rather than
        // an empty string.
        if (description != "-") b.description = description;
        if (remoteRole != "-") b.remoteRole = remoteRole;
        QCOMPARE(isBuiltinPackBoard(b), builtin);
        QCOMPARE(isContentEditProtected(b), protectedContent);
    }
};

QTEST_GUILESS_MAIN(TestTovakaPackSeeder)
#include "test_tovaka_pack_seeder.moc"
