/*
 * Checks that the magnifier flag starts from the stored boolean preference, flips on each toggle,
 * emits changed with the new value and stores it, so a new notifier over the same preferences
 * starts where the last one left off; a null preferences pointer still allows toggling in memory.
 */
#include <QSignalSpy>
#include <QtTest>

#include "data/providers/magnifier_notifier.h"
#include "support/memory_preferences.h"

using namespace tovaka;

namespace {
// Key the flag is stored under.
const QString kKey = QStringLiteral("magnifier_enabled");
}

class TestMagnifierNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsFromTheStoredValue_data() {
        QTest::addColumn<QVariant>("stored");  // null: absent
        QTest::addColumn<bool>("enabled");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("on") << QVariant(true) << true;
        QTest::newRow("off") << QVariant(false) << false;
        // A value that is not a boolean reads as off, just like an absent one.
        QTest::newRow("not a flag") << QVariant(QString("perhaps")) << false;
    }
    void startsFromTheStoredValue() {
        QFETCH(QVariant, stored);
        QFETCH(bool, enabled);
        MemoryPreferences prefs;
        // Only a bool variant is stored as a boolean; any other valid variant is stored as a
        // string, and a null one stores nothing.
        if (stored.typeId() == QMetaType::Bool)
            prefs.setBool(kKey, stored.toBool());
        else if (stored.isValid())
            prefs.setString(kKey, stored.toString());
        MagnifierNotifier magnifier(&prefs);
        QCOMPARE(magnifier.isEnabled(), enabled);
    }

    void toggleTellsAndStores() {
        MemoryPreferences prefs;
        MagnifierNotifier magnifier(&prefs);
        QSignalSpy spy(&magnifier, &MagnifierNotifier::changed);
        magnifier.toggle();
        QVERIFY(magnifier.isEnabled());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(0).toBool(), true);
        QCOMPARE(prefs.getBool(kKey), std::optional<bool>(true));
        magnifier.toggle();
        QVERIFY(!magnifier.isEnabled());
        QCOMPARE(spy.last().at(0).toBool(), false);
        QCOMPARE(prefs.getBool(kKey), std::optional<bool>(false));
    }

    void oneToggleSurvivesARestart() {
        MemoryPreferences prefs;
        {
            // Destroyed at the end of the block, before the next notifier is built, as at the end
            // of a run.
            MagnifierNotifier first(&prefs);
            QVERIFY(!first.isEnabled());
            first.toggle();
        }
        MagnifierNotifier afterRestart(&prefs);
        QVERIFY(afterRestart.isEnabled());
    }

    void withoutPreferencesItStillToggles() {
        // No preferences at all: the flag lives only in memory.
        MagnifierNotifier magnifier(nullptr);
        QVERIFY(!magnifier.isEnabled());
        magnifier.toggle();
        QVERIFY(magnifier.isEnabled());
    }
};

QTEST_GUILESS_MAIN(TestMagnifierNotifier)
#include "test_magnifier_notifier.moc"
