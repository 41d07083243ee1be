/*
 * Checks the in-memory backend's rules for a patient who adds a therapist account as a controller.
 * The TherapistAndPatient fixture creates both accounts and links them, and then each test drives
 * a TovakaApiClient for each account and waits on its calls with awaitTask. A controller can read
 * and write the patient's boards, copy its own boards into the patient's account, and upload media
 * for the patient. Other accounts get refusals. Removing the controller takes away both its access
 * and the boards it wrote for the patient.
 */
#include <QTest>

#include "support/standin_session_fixture.h"

using namespace tovaka;
using namespace tovaka::test;
using Json = nlohmann::ordered_json;

namespace {

const QString kPat = QStringLiteral("pat@example.org");
const QString kTess = QStringLiteral("tess@example.org");
// An account that is never linked to the patient. It is used to probe the refusals.
const QString kStranger = QStringLiteral("sam@example.org");
// One fixed client time with microsecond digits, shared by pushes that need no particular order.
const char* kTime = "2025-05-01T10:00:00.000001Z";

// Gives an empty QString when the key is missing or its value is not a string. A failed lookup
// then shows up as a failed comparison, not as a JSON exception.
QString text(const Json& json, const char* key) {
    return json.contains(key) && json[key].is_string() ? QString::fromStdString(json[key].get<std::string>())
                                                       : QString();
}

// Pat has added Tess as a controller.
struct TherapistAndPatient {
    // The controller account is created first because addController looks up the address. Adding
    // an unknown address answers 404, as the "no account" data row shows.
    TherapistAndPatient() {
        s.as(kTess);
        // Keeps the controller record. Its "id" is what removeController takes, and its
        // "controller_user_id" is the therapist's account id.
        controller = awaitTask(s.as(kPat).addController(kTess));
    }

    TovakaApiClient& pat() { return s.as(kPat); }
    TovakaApiClient& tess() { return s.as(kTess); }
    QString patId() const { return s.idOf(kPat); }
    QString tessId() const { return s.idOf(kTess); }

    StandinSessions s;
    Json controller;
};

}  // namespace

class TestFakeBackendRemoteControl : public QObject {
    Q_OBJECT

private slots:
    // A board the therapist creates is authored by the therapist. A board the patient made keeps a
    // null author even after the therapist updates it. Every board stays owned by the patient and
    // never appears in the therapist's own manifest.
    void aTherapistAddedByEmailManagesThePatientsBoards() {
        TherapistAndPatient f;

        QCOMPARE(text(f.controller, "controller_user_id"), f.tessId());
        QCOMPARE(text(awaitTask(f.pat().listControllers())[0], "controller_email"), kTess);
        const Json patients = awaitTask(f.tess().listPatients());
        QCOMPARE(patients.size(), size_t(1));
        QCOMPARE(text(patients[0], "recipient_id"), f.patId());
        QCOMPARE(text(patients[0], "recipient_email"), kPat);
        QCOMPARE(patients[0]["is_builtin"], Json(false));

        // The patient's own board is there for the therapist too, and stays the patient's own when changed.
        awaitTask(f.pat().pushSyncBoards(Json::array({syncItem("own", kTime)})));
        // "made" is new to the patient, so it is answered "created". "own" carries a later time
        // than the patient's push, so it is answered "updated". The results come back in push
        // order.
        const Json pushed = awaitTask(f.tess().pushPatientBoards(
            f.patId(), Json::array({syncItem("made", kTime), syncItem("own", "2025-05-02T00:00:00Z")})));
        QCOMPARE(text(pushed[0], "status"), QStringLiteral("created"));
        QCOMPARE(text(pushed[1], "status"), QStringLiteral("updated"));

        const Json manifest = awaitTask(f.pat().fetchSyncManifest());
        QCOMPARE(text(entryWithId(manifest, "made"), "author_user_id"), f.tessId());
        // The therapist's update does not make the patient's own board an authored one.
        QVERIFY(entryWithId(manifest, "own")["author_user_id"].is_null());
        QCOMPARE(text(awaitTask(f.pat().fetchSyncBoard("made")), "author_user_id"), f.tessId());
        // The therapist sees both the patient's board and the one it made.
        QCOMPARE(awaitTask(f.tess().fetchPatientManifest(f.patId())).size(), size_t(2));
        QCOMPARE(text(awaitTask(f.tess().fetchPatientBoard(f.patId(), "made")), "owner_user_id"), f.patId());
        // The therapist's own boards are not the patient's.
        QVERIFY(awaitTask(f.tess().fetchSyncManifest()).empty());
    }

    void addingAControllerChecksTheAddress_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("status");
        // "twice" adds the already linked controller again and expects apiStatus to give 0.
        QTest::newRow("no account") << "nobody@example.org" << 404;
        QTest::newRow("own address") << kPat << 400;
        QTest::newRow("not an address") << "tess" << 422;
        QTest::newRow("twice") << kTess << 0;
    }

    void addingAControllerChecksTheAddress() {
        QFETCH(QString, email);
        QFETCH(int, status);
        TherapistAndPatient f;

        QCOMPARE(apiStatus(f.pat().addController(email)), status);
        // In every row the list still holds exactly the fixture's controller, so neither a refused
        // add nor a repeat add changes it.
        QCOMPARE(awaitTask(f.pat().listControllers()).size(), size_t(1));
    }

    // Each patient path answers 404 to an unlinked account, and to the patient aimed at the
    // therapist's id. The final manifest check shows that nothing the stranger pushed or copied
    // reached the patient.
    void othersCannotReachAPatientsBoards() {
        TherapistAndPatient f;
        awaitTask(f.pat().pushSyncBoards(Json::array({syncItem("own", kTime)})));
        TovakaApiClient& sam = f.s.as(kStranger);

        QCOMPARE(apiStatus(sam.fetchPatientManifest(f.patId())), 404);
        QCOMPARE(apiStatus(sam.fetchPatientBoard(f.patId(), "own")), 404);
        QCOMPARE(apiStatus(sam.pushPatientBoards(f.patId(), Json::array({syncItem("x", kTime)}))), 404);
        QCOMPARE(apiStatus(sam.copyBoardsToPatient(f.patId(), {"own"})), 404);
        // Nor does the patient act on the therapist's account through the patient paths.
        QCOMPARE(apiStatus(f.pat().fetchPatientManifest(f.tessId())), 404);
        QCOMPARE(apiStatus(sam.removeController(text(f.controller, "id"))), 404);
        QCOMPARE(awaitTask(f.pat().fetchSyncManifest()).size(), size_t(1));
    }

    // After removal, the patient's manifest keeps only the patient's own board. The therapist's
    // board is gone, and the therapist no longer lists or reaches the patient.
    void removingAControllerTakesBackItsBoardsAndAccess() {
        TherapistAndPatient f;
        awaitTask(f.pat().pushSyncBoards(Json::array({syncItem("own", kTime)})));
        awaitTask(f.tess().pushPatientBoards(f.patId(), Json::array({syncItem("made", kTime)})));

        awaitTask(f.pat().removeController(text(f.controller, "id")));

        const Json manifest = awaitTask(f.pat().fetchSyncManifest());
        QCOMPARE(manifest.size(), size_t(1));
        QCOMPARE(text(manifest[0], "id"), QStringLiteral("own"));
        QVERIFY(awaitTask(f.tess().listPatients()).empty());
        QCOMPARE(apiStatus(f.tess().fetchPatientManifest(f.patId())), 404);
    }

    // Copies "home" and "food" together, plus an id that does not exist. h1 points to food, which
    // is copied, so it is rewritten to food's new id. h2 points to toys, which is not copied, so
    // it keeps "toys" and is reported as dangling. h3's built-in keyboard target is left alone. h4
    // has no target and carries a therapist-owned picture.
    void copyingFollowsNavigationInsideTheCopyAndReportsTheRest() {
        TherapistAndPatient f;
        const Json home = Json::array({syncTile("h1", "home", "food", "food"), syncTile("h2", "home", "toys", "toys"),
                                       syncTile("h3", "home", "keys", "builtin:keyboard"),
                                       syncTile("h4", "home", "me", QString(), "remote-media://photo-1")});
        awaitTask(f.tess().uploadMedia("photo", "image/jpeg", "photo-1", std::nullopt));
        awaitTask(f.tess().pushSyncBoards(
            Json::array({syncItem("home", kTime, home), syncItem("food", kTime), syncItem("toys", kTime)})));
        // Before the copy, the patient may not read the therapist's picture. After the copy the
        // same download succeeds, so the copy grants access to media its tiles use.
        QCOMPARE(apiStatus(f.pat().downloadMedia("photo-1")), 403);

        const Json results = awaitTask(f.tess().copyBoardsToPatient(f.patId(), {"home", "food", "missing"}));

        QCOMPARE(results.size(), size_t(3));
        QCOMPARE(text(results[0], "status"), QStringLiteral("copied"));
        QCOMPARE(text(results[0], "source_id"), QStringLiteral("home"));
        // Only the toys target is dangling, because food was in the same copy request.
        QCOMPARE(results[0]["dangling_nav_tiles"], Json::array({"toys"}));
        QCOMPARE(results[1]["dangling_nav_tiles"], Json::array());
        QCOMPARE(text(results[2], "status"), QStringLiteral("not_found"));

        const QString homeCopy = text(results[0], "board_id");
        const QString foodCopy = text(results[1], "board_id");
        // Copies get fresh board ids. Tile ids are renewed too, and every tile's boardId points at
        // its new board.
        QVERIFY(homeCopy != QLatin1String("home") && foodCopy != QLatin1String("food"));
        const Json row = awaitTask(f.pat().fetchSyncBoard(homeCopy));
        QCOMPARE(text(row, "author_user_id"), f.tessId());
        QCOMPARE(text(row["payload"]["board"], "id"), homeCopy);
        const Json& tiles = row["payload"]["tiles"];
        QCOMPARE(text(tiles[0], "navigationBoardId"), foodCopy);
        QCOMPARE(text(tiles[1], "navigationBoardId"), QStringLiteral("toys"));
        QCOMPARE(text(tiles[2], "navigationBoardId"), QStringLiteral("builtin:keyboard"));
        for (const Json& tile : tiles) {
            QCOMPARE(text(tile, "boardId"), homeCopy);
            QVERIFY(text(tile, "id") != QLatin1String("h1") && text(tile, "id") != QLatin1String("h2"));
        }
        QCOMPARE(text(entryWithId(awaitTask(f.pat().fetchSyncManifest()), homeCopy), "author_user_id"), f.tessId());
        // The copy's picture reaches the patient; the therapist's own boards stay as they were.
        QCOMPARE(awaitTask(f.pat().downloadMedia("photo-1")).bytes, QByteArray("photo"));
        // The therapist's source board still points at "food", so copying does not rewrite the
        // originals.
        QCOMPARE(text(awaitTask(f.tess().fetchSyncBoard("home"))["payload"]["tiles"][0], "navigationBoardId"),
                 QStringLiteral("food"));
    }

    // Media is readable by its owner and by the owner's controllers. The owner gets 403 from
    // others and 404 for unknown ids. A content type with a line break is refused with 422. An
    // upload under a taken id gets a new id. Media uploaded to a built-in recipient is readable by
    // every account.
    void mediaIsServedToWhoMayReadIt() {
        TherapistAndPatient f;
        TovakaApiClient& sam = f.s.as(kStranger);
        const Json stored = awaitTask(f.pat().uploadMedia("png bytes", "image/png", "pic-1", std::nullopt));
        QCOMPARE(text(stored, "id"), QStringLiteral("pic-1"));
        // The fourth argument names the patient as owner, which a controller may do. The patient
        // can then read it.
        awaitTask(f.tess().uploadMedia("wav bytes", "audio/wav", "rec-1", f.patId()));

        const MediaDownload picture = awaitTask(f.pat().downloadMedia("pic-1"));
        QCOMPARE(picture.bytes, QByteArray("png bytes"));
        QCOMPARE(picture.contentType, QStringLiteral("image/png"));
        QCOMPARE(awaitTask(f.tess().downloadMedia("pic-1")).bytes, QByteArray("png bytes"));
        QCOMPARE(awaitTask(f.pat().downloadMedia("rec-1")).contentType, QStringLiteral("audio/wav"));
        QCOMPARE(apiStatus(sam.downloadMedia("pic-1")), 403);
        QCOMPARE(apiStatus(sam.downloadMedia("unknown")), 404);
        // An unlinked account may not upload in the patient's name.
        QCOMPARE(apiStatus(sam.uploadMedia("x", "image/png", "m", f.patId())), 403);
        QCOMPARE(apiStatus(f.pat().uploadMedia("x", "image/png\r\nX-Evil: 1", "m", std::nullopt)), 422);

        // A stranger's upload under a taken id never replaces the owner's bytes.
        const Json other = awaitTask(sam.uploadMedia("other", "image/png", "pic-1", std::nullopt));
        QVERIFY(text(other, "id") != QLatin1String("pic-1"));
        QCOMPARE(awaitTask(f.pat().downloadMedia("pic-1")).bytes, QByteArray("png bytes"));
        QCOMPARE(awaitTask(sam.downloadMedia(text(other, "id"))).bytes, QByteArray("other"));

        // Pictures of built-in boards are everybody's.
        TovakaApiClient& admin = f.s.as("staff@example.org", "ADMIN");
        // "builtin-ar" is used as the owner id, so the picture belongs to the built-in boards.
        awaitTask(admin.uploadMedia("builtin", "image/webp", "shared-1", QStringLiteral("builtin-ar")));
        QCOMPARE(awaitTask(sam.downloadMedia("shared-1")).bytes, QByteArray("builtin"));
    }
};

// Generates main(), which runs each private slot, and each _data row, as a separate test.
QTEST_MAIN(TestFakeBackendRemoteControl)
#include "test_fake_backend_remote_control.moc"
