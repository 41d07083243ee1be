/*
 * Checks CatalogImageAliases::candidates row by row: a member of the alias group 23, 13372, 12847
 * comes back first, followed by the other members in the order 13372, 23, 12847, and an id in no
 * group comes back alone.
 */
#include <QtTest>

#include "data/repositories/catalog_image_aliases.h"

using namespace tovaka;

using Ids = QList<int>;

class TestCatalogImageAliases : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void candidates_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<Ids>("expected");
        QTest::newRow("first member") << 13372 << Ids{13372, 23, 12847};
        QTest::newRow("middle member") << 23 << Ids{23, 13372, 12847};
        QTest::newRow("last member") << 12847 << Ids{12847, 13372, 23};
        QTest::newRow("outside every group") << 24 << Ids{24};
    }
    void candidates() {
        QFETCH(int, id);
        QFETCH(Ids, expected);
        QCOMPARE(CatalogImageAliases::candidates(id), expected);
    }
};

QTEST_GUILESS_MAIN(TestCatalogImageAliases)
#include "test_catalog_image_aliases.moc"
