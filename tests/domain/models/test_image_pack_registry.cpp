/*
 * Checks that ImagePackRegistry hands out a fixed, read-only list of three packs, with tovaka
 * first and the only official one. It also checks that byId falls back to tovaka for any id that
 * does not match exactly. The static_asserts pin the element constness and return type of all() at
 * compile time.
 */
#include <QTest>
#include <type_traits>

#include "domain/models/image_pack_registry.h"

using namespace tovaka;

// The list cannot be changed through what `all` hands out.
static_assert(std::is_const_v<std::remove_reference_t<decltype(ImagePackRegistry::all()[0])>>);
static_assert(std::is_same_v<decltype(ImagePackRegistry::all()), std::span<const ImagePack>>);

class TestImagePackRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void allListsTheThreePacksOwnFirst() {
        const auto all = ImagePackRegistry::all();
        QCOMPARE(all.size(), size_t(3));
        QCOMPARE(all[0].id, QStringLiteral("tovaka"));
        QCOMPARE(all[0].tier, ImagePackTier::official);
        QCOMPARE(all[1].id, QStringLiteral("arasaac"));
        QCOMPARE(all[1].tier, ImagePackTier::communityFree);
        QCOMPARE(all[2].id, QStringLiteral("mulberry"));
        QCOMPARE(all[2].tier, ImagePackTier::communityFree);
        // Two calls return the same data pointer, so the list is stored once and not rebuilt on
        // each call.
        QCOMPARE(ImagePackRegistry::all().data(), all.data());  // built once
    }

    void byId_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("arasaac") << "arasaac"
                                 << "arasaac";
        QTest::newRow("mulberry") << "mulberry"
                                  << "mulberry";
        QTest::newRow("tovaka") << "tovaka"
                                << "tovaka";
        // Matching is case-sensitive, so "ARASAAC" gets the tovaka fallback, as do empty and
        // unknown ids.
        QTest::newRow("upper case") << "ARASAAC"
                                    << "tovaka";
        QTest::newRow("empty") << ""
                               << "tovaka";
        QTest::newRow("unknown") << "symbols"
                                 << "tovaka";
    }
    void byId() {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        const ImagePack& pack = ImagePackRegistry::byId(id);
        QCOMPARE(pack.id, expected);
        // The expected tier follows from the id: only tovaka is official.
        QCOMPARE(pack.tier, expected == "tovaka" ? ImagePackTier::official : ImagePackTier::communityFree);
    }
};

QTEST_GUILESS_MAIN(TestImagePackRegistry)
#include "test_image_pack_registry.moc"
