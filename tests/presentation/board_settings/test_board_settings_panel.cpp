/*
 * Exercises the board settings panel in its opening-board-only mode, which each panel here opens
 * with true as its third argument. PanelFixture loads user settings, seeds boards "a" and "b", and
 * show() opens a panel on one of them in a chosen language. Tests check translated texts and the
 * help bubble, and check that the opening-board switch writes defaultBoardId and follows changes
 * made elsewhere. They also cover the missing state, both at start and after deletion, and that
 * close only emits closeRequested. Analytics events are recorded as "event:source" to check where
 * each default-board change came from.
 */
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "data/providers/user_settings_state.h"
#include "data/services/analytics_service.h"
#include "data/services/default_board_service.h"
#include "presentation/board_settings/board_settings_panel.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/fake_help_bubble.h"
#include "support/tile_picture_fixture.h"

using namespace tovaka;
using namespace tovaka::test;

namespace {

class RecordingAnalyticsClient : public AnalyticsClient {
public:
    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& properties) override {
        events.append(event + QLatin1Char(':') +
                      QString::fromStdString(properties.value("source", std::string("<none>"))));
    }
    void identify(const QString&, const AnalyticsProperties&) override {}
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}

    QStringList events;
};

struct PanelFixture {
    // Analytics is marked ready and settings are loaded before boards "a" and "b" are added.
    PanelFixture() {
        ready.markReady();
        settings.start();
        QTRY_VERIFY(settings.isLoaded());
        store.addBoard(QStringLiteral("a"), QStringLiteral("Board a"));
        store.addBoard(QStringLiteral("b"), QStringLiteral("Board b"));
    }

    BoardSettingsPanel& show(const QString& boardId, QLocale::Language language = QLocale::English) {
        // Only boards, settings, default board and help bubble are given; the remaining services
        // keep their defaults.
        panel = std::make_unique<BoardSettingsPanel>(
            BoardSettingsPanelServices{
                .boards = store.boards(), .settings = settings, .defaultBoard = defaultBoard, .helpBubble = bubble},
            boardId, true);
        panel->setLocale(QLocale(language));
        panel->resize(420, 600);
        panel->show();
        return *panel;
    }

    // Reads the repository directly, so the value reflects what was stored rather than what the
    // panel shows.
    std::optional<QString> opening() { return awaitTask(settingsRepository.getSettings()).defaultBoardId; }

    BoardStoreFixture store;
    MemoryUserSettingsRepository settingsRepository;
    UserSettingsState settings{settingsRepository};
    RecordingAnalyticsClient client;
    AnalyticsReadyFlag ready;
    AnalyticsService analytics{client, ready};
    DefaultBoardService defaultBoard{settingsRepository, analytics};
    FakeHelpBubble bubble;
    std::unique_ptr<BoardSettingsPanel> panel;
};

}  // namespace

class TestBoardSettingsPanel : public QObject {
    Q_OBJECT

private slots:
    void showsTheOpeningBoardSectionInEveryLanguage_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("row");
        QTest::newRow("en") << QLocale::English << "Board settings"
                            << "Opening board"
                            << "Open automatically when the app starts";
        QTest::newRow("he") << QLocale::Hebrew << "הגדרות לוח"
                            << "לוח פתיחה"
                            << "פתיחה אוטומטית עם הפעלת האפליקציה";
        QTest::newRow("ar") << QLocale::Arabic << "إعدادات اللوحة"
                            << "لوحة البدء"
                            << "فتح تلقائي عند تشغيل التطبيق";
    }
    void showsTheOpeningBoardSectionInEveryLanguage() {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, title);
        QFETCH(QString, heading);
        QFETCH(QString, row);
        PanelFixture f;
        BoardSettingsPanel& panel = f.show(QStringLiteral("a"), language);
        QTRY_COMPARE(panel.state(), BoardSettingsPanel::State::shown);
        QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("board-settings-title"))->text(), title);
        QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("opening-board-heading"))->text(), heading);
        QVERIFY(panel.findChildren<QLabel*>().end() !=
                std::find_if(panel.findChildren<QLabel*>().begin(), panel.findChildren<QLabel*>().end(),
                             [&row](QLabel* l) { return l->text() == row && l->isVisible(); }));
        // Only the opening board: no other switch or setting.
        QCOMPARE(panel.findChildren<QCheckBox*>().size(), 1);

        // The help button shows one bubble whose text splits into three paragraphs at blank lines.
        QTest::mouseClick(panel.findChild<QToolButton*>(QStringLiteral("opening-board-help")), Qt::LeftButton);
        QCOMPARE(f.bubble.shownTexts.size(), 1);
        QCOMPARE(f.bubble.shownTexts.first().split(QStringLiteral("\n\n")).size(), 3);
    }

    void theSwitchMakesThisTheOnlyOpeningBoard() {
        PanelFixture f;
        // Board "a" starts as the opening board, and its event is cleared so only the panel's own
        // events are compared.
        awaitTask(f.defaultBoard.setDefault(QStringLiteral("a"), QStringLiteral("home_menu")));
        f.client.events.clear();
        BoardSettingsPanel& panel = f.show(QStringLiteral("b"));
        QTRY_COMPARE(panel.state(), BoardSettingsPanel::State::shown);
        QCheckBox* toggle = panel.openingBoardSwitch();
        QVERIFY(!toggle->isChecked());

        // Turning the switch on for "b" replaces "a"; turning it off clears the opening board, and
        // both events carry the source board_settings.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(f.opening(), std::optional<QString>(QStringLiteral("b")));
        QTRY_VERIFY(toggle->isChecked());

        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(f.opening(), std::nullopt);
        QTRY_VERIFY(!toggle->isChecked());
        QCOMPARE(f.client.events,
                 QStringList({"default_board_set:board_settings", "default_board_cleared:board_settings"}));
    }

    void theSwitchFollowsAChangeMadeElsewhere() {
        PanelFixture f;
        BoardSettingsPanel& panel = f.show(QStringLiteral("a"));
        QTRY_COMPARE(panel.state(), BoardSettingsPanel::State::shown);
        QVERIFY(!panel.openingBoardSwitch()->isChecked());
        // The change goes through the service, not the panel, so the switch must update from the
        // stored settings.
        awaitTask(f.defaultBoard.setDefault(QStringLiteral("a"), QStringLiteral("app_settings")));
        QTRY_VERIFY(panel.openingBoardSwitch()->isChecked());
    }

    void aMissingBoardSaysSo() {
        PanelFixture f;
        // An unknown id ends in the missing state with a localized message.
        BoardSettingsPanel& panel = f.show(QStringLiteral("nope"), QLocale::Hebrew);
        QTRY_COMPARE(panel.state(), BoardSettingsPanel::State::missing);
        auto* message = panel.findChild<QLabel*>(QStringLiteral("board-settings-message"));
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), QStringLiteral("הלוח לא נמצא"));

        // A board deleted while the panel is open.
        PanelFixture g;
        BoardSettingsPanel& open = g.show(QStringLiteral("a"));
        QTRY_COMPARE(open.state(), BoardSettingsPanel::State::shown);
        awaitTask(g.store.boards().deleteBoard(QStringLiteral("a")));
        QTRY_COMPARE(open.state(), BoardSettingsPanel::State::missing);
    }

    // A click only emits closeRequested once; the panel is left to its host.
    void closeOnlyAsksTheHostToClose() {
        PanelFixture f;
        BoardSettingsPanel& panel = f.show(QStringLiteral("a"));
        QSignalSpy closing(&panel, &BoardSettingsPanel::closeRequested);
        QTest::mouseClick(panel.findChild<QToolButton*>(QStringLiteral("board-settings-close")), Qt::LeftButton);
        QCOMPARE(closing.size(), 1);
    }
};

QTEST_MAIN(TestBoardSettingsPanel)
#include "test_board_settings_panel.moc"
