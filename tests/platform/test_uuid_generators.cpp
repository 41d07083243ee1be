/*
 * Checks that both UUID generators give lowercase version-4 strings. RandomUuidGenerator's are all
 * distinct over 2000 draws. FakeUuidGenerator's are distinct over 300 draws, repeat exactly from
 * every fresh instance, and match nth(i) for the i-th call, counting from 1.
 */
#include <QSet>
#include <QUuid>
#include <QtTest>

#include "platform/random_uuid_generator.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;

namespace {

const QRegularExpression& v4Form() {
    // The version digit 4 opens the third group and the fourth group opens with 8, 9, a or b; hex
    // is lowercase only, with no braces. Static, so it is compiled once for every loop.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return form;
}

}  // namespace

class TestUuidGenerators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomUuidsAreVersion4AndUnique() {
        RandomUuidGenerator generator;
        QSet<QString> seen;
        for (int i = 0; i < 2000; ++i) {
            const QString uuid = generator.newUuid();
            QVERIFY2(v4Form().match(uuid).hasMatch(), qPrintable(uuid));
            // Beyond the text form, QUuid must parse the string and see the random version.
            QCOMPARE(QUuid::fromString(uuid).version(), QUuid::Random);
            seen.insert(uuid);
        }
        QCOMPARE(seen.size(), 2000);
    }

    void fakeUuidsAreValidAndRepeatable() {
        FakeUuidGenerator first;
        FakeUuidGenerator second;
        QSet<QString> seen;
        // Counts from 1 so that the first call on a fresh generator lines up with nth(1).
        for (int i = 1; i <= 300; ++i) {
            const QString uuid = first.newUuid();
            QVERIFY2(v4Form().match(uuid).hasMatch(), qPrintable(uuid));
            QCOMPARE(second.newUuid(), uuid);
            QCOMPARE(FakeUuidGenerator::nth(i), uuid);
            seen.insert(uuid);
        }
        QCOMPARE(seen.size(), 300);
    }
};

QTEST_GUILESS_MAIN(TestUuidGenerators)
#include "test_uuid_generators.moc"
