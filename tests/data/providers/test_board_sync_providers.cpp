/*
 * Tests the state holders that follow the signed-in session and the sharing links: the patient and
 * controller row parsers, PatientsState and ControllersState, the grouping of received boards by
 * sender, and BuiltinLanguageFollower. Device wires one FakeBackend, network manager, API client,
 * in-memory secure store and clock into an AuthService, with the kPat account having added kTess
 * as a controller. The states load asynchronously after being built from an AuthService and a
 * client, so checks on them wait with the QTRY_ macros, while awaitTask finishes each login,
 * logout or request before the next step.
 */
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include "data/providers/board_sync_providers.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "data/services/tovaka_api_client.h"
#include "platform/system_clock.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/memory_secure_store.h"
#include "support/tile_picture_fixture.h"

namespace tovaka {

using test::awaitTask;
using Json = nlohmann::ordered_json;

namespace {

const QString kTess = QStringLiteral("tess@example.org");
const QString kPat = QStringLiteral("pat@example.org");
const QString kPassword = QStringLiteral("secret-1");

// One device's session and backend client against the stand-in, where Pat has made Tess her controller.
struct Device {
    // The body runs after all members are built, so the backend already exists; the controller
    // link is made with a separate client holding a token issued for kPat directly, outside
    // AuthService.
    Device() {
        backend.addAccount(kTess, kPassword);
        backend.addAccount(kPat, kPassword);
        TovakaApiClient patClient(&network, backend.origin());
        patClient.tokenStore().accessToken = backend.issueToken(kPat, 3600);
        awaitTask(patClient.addController(kTess));
    }

    // Declaration order matters: client is built from network and backend, and auth from client,
    // store and clock, so each must be declared before its user.
    FakeBackend backend;
    QNetworkAccessManager network;
    TovakaApiClient client{&network, backend.origin()};
    MemorySecureStore store;
    SystemClock clock;
    AuthService auth{client, store, clock};
};

// An empty sender leaves remoteCounterpartUserId unset, and the default null e-mail leaves
// remoteCounterpartEmail unset, while an empty but non-null e-mail would still be set.
BoardPtr received(const QString& id, const QString& sender, const QString& email = QString()) {
    auto board = std::make_shared<BoardEntity>();
    board->id = id;
    board->remoteRole = QStringLiteral("received");
    if (!sender.isEmpty()) board->remoteCounterpartUserId = sender;
    if (!email.isNull()) board->remoteCounterpartEmail = email;
    return board;
}

// Ids in list order, so the comparisons below also check the order of boards within a group.
QStringList idsOf(const BoardList& boards) {
    QStringList ids;
    for (const BoardPtr& board : boards) ids << board->id;
    return ids;
}

}  // namespace

class TestBoardSyncProviders : public QObject {
    Q_OBJECT

private slots:
    // recipient_id is required and may be a number (42 becomes "42"); missing or null drops the
    // row. Only JSON true sets is_builtin, and builtin_language is kept only with that flag and
    // only for a known language (ar kept, fr dropped).
    void patientRows_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("builtin");
        QTest::addColumn<QString>("language");  // empty: none
        QTest::newRow("plain patient") << QByteArray(R"({"recipient_id":"p1","recipient_email":"a@b.org"})") << true
                                       << "p1"
                                       << "a@b.org" << false << "";
        QTest::newRow("built-in with its language")
            << QByteArray(R"({"recipient_id":"p2","is_builtin":true,"builtin_language":"ar"})") << true << "p2"
            << "" << true << "ar";
        QTest::newRow("built-in with an unknown language")
            << QByteArray(R"({"recipient_id":"p3","is_builtin":true,"builtin_language":"fr"})") << true << "p3"
            << "" << true << "";
        QTest::newRow("built-in flag as text is not built-in")
            << QByteArray(R"({"recipient_id":"p4","is_builtin":"true","builtin_language":"he"})") << true << "p4"
            << "" << false << "";
        QTest::newRow("language without the flag")
            << QByteArray(R"({"recipient_id":"p5","builtin_language":"he"})") << true << "p5"
            << "" << false << "";
        QTest::newRow("numeric id") << QByteArray(R"({"recipient_id":42})") << true << "42"
                                    << "" << false << "";
        QTest::newRow("no id") << QByteArray(R"({"recipient_email":"a@b.org"})") << false << ""
                               << "" << false << "";
        QTest::newRow("null id") << QByteArray(R"({"recipient_id":null})") << false << ""
                                 << "" << false << "";
    }
    void patientRows() {
        QFETCH(QByteArray, row);
        QFETCH(bool, kept);
        const std::optional<Patient> patient = Patient::fromRow(Json::parse(row.toStdString()));
        QCOMPARE(patient.has_value(), kept);
        if (!kept) return;
        QFETCH(QString, id);
        QFETCH(QString, email);
        QFETCH(bool, builtin);
        QFETCH(QString, language);
        QCOMPARE(patient->recipientId, id);
        QCOMPARE(patient->recipientEmail, email);
        QCOMPARE(patient->isBuiltin, builtin);
        // An empty expected language stands for an absent optional.
        QCOMPARE(patient->builtinLanguage,
                 language.isEmpty() ? std::optional<QString>() : std::optional<QString>(language));
    }

    // A controller row needs both id and controller_user_id; controller_email is optional and
    // becomes an empty text when missing.
    void controllerRows() {
        const auto full =
            Controller::fromRow(Json::parse(R"({"id":"l1","controller_user_id":"u1","controller_email":"t@x.org"})"));
        QCOMPARE(full, (std::optional<Controller>(Controller{"l1", "u1", "t@x.org"})));
        QCOMPARE(Controller::fromRow(Json::parse(R"({"id":"l1","controller_user_id":"u1"})")),
                 (std::optional<Controller>(Controller{"l1", "u1", ""})));
        QCOMPARE(Controller::fromRow(Json::parse(R"({"id":"l1"})")), std::nullopt);
        QCOMPARE(Controller::fromRow(Json::parse(R"({"controller_user_id":"u1"})")), std::nullopt);
    }

    // The lists belong to the signed-in account: they load at sign-in and empty at once at sign-out.
    void listsFollowTheSession() {
        // Bootstrapping without a session still ends in a loaded, empty list, so isLoaded is
        // separate from having rows.
        Device d;
        awaitTask(d.auth.bootstrap());
        PatientsState patients(d.auth, d.client);
        ControllersState controllers(d.auth, d.client);
        QTRY_VERIFY(patients.isLoaded());
        QVERIFY(patients.patients().isEmpty());

        awaitTask(d.auth.login(kTess, kPassword));
        // kTess's one patient is the kPat account, from the link made in Device; kTess has no
        // controllers of her own.
        QTRY_COMPARE(patients.patients().size(), 1);
        QVERIFY(patients.isLoaded());
        QCOMPARE(patients.patients().first().recipientEmail, kPat);
        QCOMPARE(patients.patients().first().recipientId, d.backend.account(kPat)->id);
        QTRY_VERIFY(controllers.isLoaded());
        QVERIFY(controllers.controllers().isEmpty());

        awaitTask(d.auth.logout());
        // Checked at once, without QTRY: logout must clear the list synchronously, and the cleared
        // list still counts as loaded.
        QVERIFY(patients.patients().isEmpty());
        QVERIFY(patients.isLoaded());

        awaitTask(d.auth.login(kPat, kPassword));
        // Tess's patients are never shown for Pat, not even while Pat's list loads.
        QVERIFY(patients.patients().isEmpty());
        // Seen from kPat the link is reversed: kTess is her one controller.
        QTRY_COMPARE(controllers.controllers().size(), 1);
        QCOMPARE(controllers.controllers().first().controllerEmail, kTess);
        QCOMPARE(controllers.controllers().first().controllerUserId, d.backend.account(kTess)->id);
        // Once kPat's own list has loaded, it is empty, since nobody made kPat a controller.
        QTRY_VERIFY(patients.isLoaded());
        QVERIFY(patients.patients().isEmpty());
    }

    // A list that could not load says so: an empty list alone would read as "nobody".
    void aFailedLoadIsNotAnEmptyList() {
        Device d;
        awaitTask(d.auth.login(kTess, kPassword));
        // Listening and then closing yields a local port with nothing behind it, so requests to it
        // fail at connection.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 deadPort = closed.serverPort();
        closed.close();
        TovakaApiClient unreachable(&d.network, QStringLiteral("http://127.0.0.1:%1").arg(deadPort));
        // The token is valid, so the failure comes from the connection and not from authorisation.
        unreachable.tokenStore().accessToken = d.backend.issueToken(kTess, 3600);

        PatientsState patients(d.auth, unreachable);
        // A failed load is marked by hasFailed, leaves isLoaded false, keeps the list empty and
        // carries a non-empty error text.
        QTRY_VERIFY(patients.hasFailed());
        QVERIFY(!patients.isLoaded());
        QVERIFY(patients.patients().isEmpty());
        QVERIFY(!patients.error().isEmpty());

        // The same session with the working client loads normally, so the failure belonged only to
        // the unreachable client.
        PatientsState working(d.auth, d.client);
        QTRY_VERIFY(working.isLoaded());
        QCOMPARE(working.patients().size(), 1);
        QVERIFY(!working.hasFailed());
    }

    // Groups come first in controllers-list order (c1, c2, c4), each holding its boards in input
    // order, then senders not among the controllers (c3) in first-seen order; b3, with no sender,
    // is in no group.
    void receivedBoardsGroupByController() {
        const QList<Controller> controllers{{"l1", "c1", "one@x.org"}, {"l2", "c2", ""}, {"l3", "c4", ""}};
        const BoardList boards{received("b1", "c2", "two@x.org"),
                               received("b2", "c3", "former@x.org"),
                               received("b3", ""),
                               received("b4", "c1", "old-one@x.org"),
                               received("b5", "c2"),
                               received("b6", "c3")};
        const auto groups = ReceivedBoardsState::group(boards, controllers);
        QCOMPARE(groups.size(), std::size_t(4));
        QCOMPARE(groups[0].controllerUserId, QStringLiteral("c1"));
        QCOMPARE(idsOf(groups[0].boards), QStringList({"b4"}));
        QCOMPARE(groups[1].controllerUserId, QStringLiteral("c2"));
        QCOMPARE(idsOf(groups[1].boards), QStringList({"b1", "b5"}));
        // A controller that sent nothing still has its group.
        QCOMPARE(groups[2].controllerUserId, QStringLiteral("c4"));
        QVERIFY(groups[2].boards.empty());
        // A former controller's boards form a group after the current ones; a board without sender is left out.
        QCOMPARE(groups[3].controllerUserId, QStringLiteral("c3"));
        QCOMPARE(idsOf(groups[3].boards), QStringList({"b2", "b6"}));

        // A controller's own non-empty e-mail wins over its boards' (c1); otherwise the e-mail
        // found on its boards is used (c2 from b1, c3 from b2); c4 has neither and gets no entry.
        const QMap<QString, QString> emails = ReceivedBoardsState::emailsOf(groups, controllers);
        QCOMPARE(emails.value("c1"), QStringLiteral("one@x.org"));  // the controller's own e-mail wins
        QCOMPARE(emails.value("c2"), QStringLiteral("two@x.org"));  // none of its own: the boards'
        QCOMPARE(emails.value("c3"), QStringLiteral("former@x.org"));
        QVERIFY(!emails.contains("c4"));
    }

    // The callback runs only when appLanguage changes between successive settings updates: neither
    // the first load, here ar, nor a change to another field counts.
    void builtInBoardsFollowALanguageChangeOnly() {
        test::MemoryUserSettingsRepository repository;
        repository.current =
            UserSettings{.id = QStringLiteral("settings"), .createdAt = Timestamp(), .updatedAt = Timestamp()};
        repository.current.appLanguage = AppLanguage::ar;
        UserSettingsState settings(repository);
        int calls = 0;
        BuiltinLanguageFollower follower(settings, [&calls] { ++calls; });
        QSignalSpy changed(&settings, &UserSettingsState::changed);
        settings.start();
        // start loads the stored record and emits changed once.
        QTRY_COMPARE(changed.count(), 1);
        // The language the program starts with is no change, even when it is not the loading default.
        QCOMPARE(calls, 0);

        UserSettings next = repository.current;
        next.highContrastMode = true;
        // Only highContrastMode differs, so changed fires a second time but the callback stays
        // unused.
        repository.push(next);
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(calls, 0);

        next.appLanguage = AppLanguage::he;
        repository.push(next);
        // The language change from ar to he is the only update that triggers the callback.
        QTRY_COMPARE(calls, 1);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestBoardSyncProviders)
#include "test_board_sync_providers.moc"
