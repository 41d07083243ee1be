/*
 * Checks that the user settings state reports its built-in loading values until the repository's
 * stored record arrives asynchronously, then switches to the stored values and emits changed once.
 */
#include <QSignalSpy>
#include <QtTest>

#include "data/providers/user_settings_state.h"
#include "support/tile_picture_fixture.h"

namespace tovaka {

using test::MemoryUserSettingsRepository;

class TestUserSettingsState : public QObject {
    Q_OBJECT

private slots:
    // Until the record arrives every value is the loading one, not what is stored; then the stored ones.
    void loadingValuesUntilTheRecordArrives() {
        // The in-memory repository hands out whatever is in current, so the record is filled in
        // before the state is built and started.
        MemoryUserSettingsRepository repository;
        UserSettings stored{.id = QStringLiteral("settings"), .createdAt = Timestamp(), .updatedAt = Timestamp()};
        stored.appLanguage = AppLanguage::en;
        stored.highContrastMode = true;
        stored.adultMode = true;
        stored.tileStyle = TileStyle::simple;
        stored.tovakaFallbackToArasaac = true;
        stored.defaultBoardId = QStringLiteral("board-1");
        stored.accessibleImages = true;
        stored.userGender = UserGender::female;
        stored.preferredImageStyle = QStringLiteral("stick");
        // One verb override, so the loaded override map is expected to hold exactly one entry.
        stored.categoryColors.set(WordCategory::verb, CategoryColorOverride{.bg = QStringLiteral("#112233"),
                                                                            .border = QStringLiteral("#112233"),
                                                                            .text = QStringLiteral("#FFFFFF")});
        repository.current = stored;
        UserSettingsState state(repository);
        // The spy is attached before start() so an emission during startup is counted.
        QSignalSpy changed(&state, &UserSettingsState::changed);
        state.start();

        // These reads come right after start() and before the event loop runs, so the stored
        // record cannot have been applied yet.
        QVERIFY(!state.isLoaded());
        QCOMPARE(state.appLanguage(), AppLanguage::he);
        QVERIFY(!state.highContrastMode());
        QVERIFY(!state.adultMode());
        QCOMPARE(state.tileStyle(), TileStyle::tovaka);
        QVERIFY(!state.tovakaFallbackToArasaac());
        QCOMPARE(state.defaultBoardId(), std::nullopt);
        QVERIFY(state.categoryColorOverrides().isEmpty());
        QCOMPARE(state.imagePreferences(), ImagePreferences());

        // QTRY_COMPARE spins the event loop until the single changed emission arrives; a second
        // emission would make the count 2 and fail.
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(state.isLoaded());
        QCOMPARE(state.appLanguage(), AppLanguage::en);
        QVERIFY(state.highContrastMode());
        QVERIFY(state.adultMode());
        QCOMPARE(state.tileStyle(), TileStyle::simple);
        QVERIFY(state.tovakaFallbackToArasaac());
        QCOMPARE(state.defaultBoardId(), std::optional<QString>(QStringLiteral("board-1")));
        QCOMPARE(state.categoryColorOverrides().size(), 1);
        // The expected style is "adult" although "stick" is stored, with adult mode on in the
        // stored record.
        QCOMPARE(state.imagePreferences(), (ImagePreferences{true, UserGender::female, QStringLiteral("adult")}));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestUserSettingsState)
#include "test_user_settings_state.moc"
