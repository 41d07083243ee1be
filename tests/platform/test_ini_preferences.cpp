/*
 * Tests IniPreferences, which keeps typed values in preferences.ini inside a given folder, against
 * the same Preferences interface as MemoryPreferences. setTyped and getTyped dispatch on a
 * QVariant's type, so one data-driven test covers bool, 64-bit int, double, string list and string
 * values for both stores. The tests check reopening, refusal of mismatched types, remove together
 * with keys, and two live instances sharing one file.
 */
#include <QtTest>
#include <memory>

#include "platform/ini_preferences.h"
#include "support/memory_preferences.h"

using namespace tovaka;

namespace {

// Any type other than bool, qint64, double or QStringList is stored as a string. A plain int
// QVariant therefore takes the string path, which is why the data rows use qint64.
void setTyped(Preferences& prefs, const QString& key, const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::Bool:
            prefs.setBool(key, value.toBool());
            break;
        case QMetaType::LongLong:
            prefs.setInt(key, value.toLongLong());
            break;
        case QMetaType::Double:
            prefs.setDouble(key, value.toDouble());
            break;
        case QMetaType::QStringList:
            prefs.setStringList(key, value.toStringList());
            break;
        default:
            prefs.setString(key, value.toString());
            break;
    }
}

// Only the type of like is used. Each getter is called once to test for presence and again for the
// value, and a nullopt becomes an invalid QVariant that the tests check with isValid.
QVariant getTyped(const Preferences& prefs, const QString& key, const QVariant& like) {
    switch (like.metaType().id()) {
        case QMetaType::Bool:
            return prefs.getBool(key) ? QVariant(*prefs.getBool(key)) : QVariant();
        case QMetaType::LongLong:
            return prefs.getInt(key) ? QVariant(*prefs.getInt(key)) : QVariant();
        case QMetaType::Double:
            return prefs.getDouble(key) ? QVariant(*prefs.getDouble(key)) : QVariant();
        case QMetaType::QStringList:
            return prefs.getStringList(key) ? QVariant(*prefs.getStringList(key)) : QVariant();
        default:
            return prefs.getString(key) ? QVariant(*prefs.getString(key)) : QVariant();
    }
}

}  // namespace

class TestIniPreferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valueSurvivesReopening_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("hello"));
        QTest::newRow("text with comma") << QVariant(QStringLiteral("a, b"));
        // These rows aim at text an INI file could misread: commas, a leading @, an empty string,
        // and separators inside JSON.
        QTest::newRow("text starting with @") << QVariant(QStringLiteral("@Invalid()"));
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("Hebrew and Arabic") << QVariant(QStringLiteral("שָׁלוֹם مرحبا"));
        QTest::newRow("JSON text") << QVariant(QStringLiteral(R"({"a":[1,2],"b":"x=y;z"})"));
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        // 1 << 40 is 1099511627776, beyond the 32-bit range, so a value cut to 32 bits would fail
        // the comparison.
        QTest::newRow("large int") << QVariant(qint64(1) << 40);
        QTest::newRow("negative int") << QVariant(qint64(-7));
        QTest::newRow("double") << QVariant(0.4);
        QTest::newRow("empty list") << QVariant(QStringList{});
        QTest::newRow("list of one") << QVariant(QStringList{"only"});
        // A list holding one empty string must stay distinct from the empty list in the row above.
        QTest::newRow("list of one empty text") << QVariant(QStringList{""});
        QTest::newRow("list with comma item") << QVariant(QStringList{"a, b", "c"});
    }
    void valueSurvivesReopening() {
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        const QString path = IniPreferences::filePathIn(dir.path());
        const QString key = QStringLiteral("legacy_templates_purged_v1");
        {
            IniPreferences prefs(path);
            setTyped(prefs, key, value);
        }
        QVERIFY(QFile::exists(dir.filePath("preferences.ini")));
        IniPreferences reopened(path);
        QVERIFY(reopened.contains(key));
        QCOMPARE(getTyped(reopened, key, value), value);

        // The in-memory double must read back what the real store reads back.
        MemoryPreferences memory;
        setTyped(memory, key, value);
        QCOMPARE(getTyped(memory, key, value), value);
    }

    void missingOrMismatchedValuesGiveNothing_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("askedAs");
        // No conversion across types is allowed: "yes" is not a bool, "12a" and 0.5 are not ints,
        // and the int 1 is not a bool.
        QTest::newRow("text as bool") << QVariant(QStringLiteral("yes")) << QVariant(true);
        QTest::newRow("text as int") << QVariant(QStringLiteral("12a")) << QVariant(qint64(0));
        QTest::newRow("double as int") << QVariant(0.5) << QVariant(qint64(0));
        QTest::newRow("int as bool") << QVariant(qint64(1)) << QVariant(true);
    }
    void missingOrMismatchedValuesGiveNothing() {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, askedAs);
        QTemporaryDir dir;
        IniPreferences ini(IniPreferences::filePathIn(dir.path()));
        MemoryPreferences memory;
        // Both stores run the same checks, so the in-memory store must refuse the same mismatches
        // as the INI store.
        for (Preferences* prefs : {static_cast<Preferences*>(&ini), static_cast<Preferences*>(&memory)}) {
            QVERIFY(!getTyped(*prefs, "missing", askedAs).isValid());
            setTyped(*prefs, "k", stored);
            QVERIFY(!getTyped(*prefs, "k", askedAs).isValid());
        }
    }

    void removeAndKeysPersist() {
        QTemporaryDir dir;
        const QString path = IniPreferences::filePathIn(dir.path());
        {
            IniPreferences prefs(path);
            prefs.setString("tovaka_app_config", "{}");
            prefs.setBool("seen_intro_v2", true);
            prefs.setInt("launch_count", 3);
            prefs.remove("seen_intro_v2");
            // Removing a key that was never set is harmless, and keys lists only the two keys
            // left.
            prefs.remove("never_set");
        }
        IniPreferences reopened(path);
        QStringList keys = reopened.keys();
        // Sorting makes the comparison independent of the order in which keys are returned.
        keys.sort();
        QCOMPARE(keys, (QStringList{"launch_count", "tovaka_app_config"}));
        QVERIFY(!reopened.contains("seen_intro_v2"));
        QCOMPARE(reopened.getInt("launch_count"), std::optional<qint64>(3));
    }

    void laterInstanceSeesEarlierWritesWhileBothLive() {
        QTemporaryDir dir;
        const QString path = IniPreferences::filePathIn(dir.path());
        IniPreferences first(path);
        // first is still alive when second opens the file, so the write must be visible to a new
        // instance without first being destroyed.
        first.setString("k", "v1");
        IniPreferences second(path);
        QCOMPARE(second.getString("k"), std::optional<QString>("v1"));
    }
};

QTEST_GUILESS_MAIN(TestIniPreferences)
#include "test_ini_preferences.moc"
