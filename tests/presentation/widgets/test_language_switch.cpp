/*
 * Tests LanguageSwitch, which writes a new app language through the settings repository that
 * UserSettingsState reads, and raises a fade cover while it does. One test switches before the
 * state has loaded and checks that every other stored setting survives; the other makes each write
 * fail, with a standard exception or with anything else thrown, and checks that the cover comes
 * down, failed is emitted once and the task reports false.
 */
#include <QSignalSpy>
#include <QtTest>
#include <stdexcept>

#include "data/providers/user_settings_state.h"
#include "presentation/widgets/language_switch.h"
#include "support/await_task.h"
#include "support/tile_picture_fixture.h"
#include "support/user_settings_compare.h"

namespace tovaka {

using test::awaitTask;
using test::MemoryUserSettingsRepository;

namespace {

// Something thrown that is not a standard exception.
struct NotAStandardError {};

// Stores nothing: every write fails with what the test asks for.
class FailingSettingsRepository : public MemoryUserSettingsRepository {
public:
    // Chooses which kind of thing the next updateSettings throws.
    bool standardError = true;

    // The co_return makes this a coroutine, so the throw happens inside the task and reaches the
    // switch when the task runs, as a real write failure would.
    QCoro::Task<> updateSettings(UserSettings) override {
        if (standardError) throw std::runtime_error("disk full");
        throw NotAStandardError{};
        co_return;
    }
};

// Both timings are zero so neither test waits on the fade.
const LanguageSwitch::Timing kNoWait{std::chrono::milliseconds(0), std::chrono::milliseconds(0)};

// Several fields differ from their defaults, so a switch that rebuilt the record from defaults
// would show up as differences.
UserSettings storedSettings() {
    UserSettings s{.id = QStringLiteral("settings"), .createdAt = Timestamp(), .updatedAt = Timestamp()};
    s.userName = QStringLiteral("Dana");
    s.highContrastMode = true;
    s.tileStyle = TileStyle::simple;
    s.pictogramScale = 1.5;
    s.defaultBoardId = QStringLiteral("board-1");
    return s;
}

}  // namespace

class TestLanguageSwitch : public QObject {
    Q_OBJECT

private slots:
    // The settings record has not arrived yet: the stored one is read, so only the language changes.
    void aSwitchWhileTheSettingsLoadKeepsEveryOtherSetting() {
        MemoryUserSettingsRepository repository;
        repository.current = storedSettings();
        UserSettingsState state(repository);
        LanguageSwitch languageSwitch(state, repository, nullptr, kNoWait);
        // The state was never started, so the switch has to read the stored record itself.
        QVERIFY(!state.isLoaded());

        QVERIFY(awaitTask(languageSwitch.switchAppLanguage(AppLanguage::ar)));
        UserSettings expected = storedSettings();
        expected.appLanguage = AppLanguage::ar;
        // An empty list of differing fields means only appLanguage changed.
        QCOMPARE(test::settingsDifferences(repository.current, expected), QStringList());
        QVERIFY(!languageSwitch.isFadeRaised());
    }

    void anyFailureLowersTheCover_data() {
        QTest::addColumn<bool>("standardError");
        QTest::newRow("a standard exception") << true;
        QTest::newRow("anything else thrown") << false;
    }
    void anyFailureLowersTheCover() {
        QFETCH(bool, standardError);
        FailingSettingsRepository repository;
        repository.current = storedSettings();
        repository.standardError = standardError;
        UserSettingsState state(repository);
        state.start();
        // The state must have loaded before the switch is made, so the failure comes from the
        // write, not the read.
        QTRY_VERIFY(state.isLoaded());
        LanguageSwitch languageSwitch(state, repository, nullptr, kNoWait);
        QSignalSpy fade(&languageSwitch, &LanguageSwitch::fadeChanged);
        QSignalSpy failed(&languageSwitch, &LanguageSwitch::failed);

        QVERIFY(!awaitTask(languageSwitch.switchAppLanguage(AppLanguage::en)));
        QVERIFY(!languageSwitch.isFadeRaised());
        // Two fade changes: raised for the switch, then lowered by the failure, the last one
        // false.
        QCOMPARE(fade.count(), 2);
        QCOMPARE(fade.last().first().toBool(), false);
        QCOMPARE(failed.count(), 1);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestLanguageSwitch)
#include "test_language_switch.moc"
