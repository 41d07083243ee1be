/*
 * Drives the report-issue dialog end to end against a fake backend and checks what it produces:
 * the JSON body it posts, the toast it raises, the analytics event it counts and the answer its
 * show task resolves to. ReportFixture stores a session, builds the app providers, bootstraps auth
 * and waits for user settings to load before any dialog opens. open() then starts
 * ReportIssueDialog::show and collects the task's result into a shared Pending, so each test can
 * wait on done and read value. expectedInfo builds the info object in the key order that the
 * ordered_json dump must match, so comparing dumps checks key order as well as values. The last
 * test covers how ApplicationPackageInfo joins the application version and a build number.
 */
#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "data/providers/user_settings_state.h"
#include "data/services/app_config_service.h"
#include "data/services/auth_service.h"
#include "domain/repositories/board_repository.h"
#include "function_test_window.h"
#include "platform/application_package_info.h"
#include "presentation/board_edit/function/report_issue_dialog.h"
#include "presentation/widgets/toast_view.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/fake_backend_reports.h"
#include "support/fake_package_info.h"

using namespace tovaka;
using test::AppHarness;
using test::FunctionTestWindow;
using Json = nlohmann::ordered_json;

namespace {

// The tile every report is about; each of its fields reappears under a key in expectedInfo, so a
// change here needs the matching change there.
TileEntity reportedTile() {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1'700'000'000);
    return TileEntity{.id = "tile-1",
                      .boardId = "board-1",
                      .wordHebrew = "כלב",
                      .wordCategory = WordCategory::noun,
                      .imageSource = ImageSource::arasaac,
                      .imagePath = "assets/images/arasaac/123.png",
                      .arasaacId = 123,
                      .soundSource = SoundSource::tts,
                      .nikudText = "כֶּלֶב",
                      .createdAt = at,
                      .updatedAt = at};
}

struct ReportFixture {
    ReportFixture() {
        // The session is stored before build() so the providers are created with it, and the auth
        // bootstrap below comes up signed in.
        h.storeSession(QStringLiteral("me@example.org"), 3600 * 24);
        p = &h.build();
        test::awaitTask(p->auth().bootstrap());
        // Settings start only after auth has bootstrapped; the result of qWaitFor is ignored, so
        // if settings never load the test goes on and fails later at its own checks.
        p->userSettings().start();
        (void)QTest::qWaitFor([this] { return p->userSettings().isLoaded(); });
        package.version = PackageVersion{"1.4.0", "57"};
    }

    // The package handed in is the fixture's own FakePackageInfo, which services() reads each time
    // a dialog opens, so a test can change or reset the version before calling open().
    ReportIssueServices services() {
        return ReportIssueServices{.api = p->apiClient(),
                                   .boards = p->boards(),
                                   .settings = p->userSettings(),
                                   .package = package,
                                   .analytics = p->analytics(),
                                   .launcher = h.urlLauncher,
                                   .deployment = p->deployment(),
                                   .log = nullptr,
                                   .icons = w.icons};
    }

    ReportIssueDialog* open(const QString& boardId) {
        // A fresh Pending for each open, so a second dialog in the same test waits on its own
        // answer and not on the one already done.
        result = std::make_shared<test::Pending<std::optional<bool>>>();
        // The task is kept in running so the coroutine stays alive with the fixture; the tests
        // show its answer is true after a send, false after Cancel and nullopt after a tap
        // outside.
        running = test::collect(ReportIssueDialog::show(&w.window, services(), boardId, reportedTile()), result);
        return w.shown<ReportIssueDialog>();
    }

    QStringList toasts() const {
        QStringList texts;
        // Reads the toasts that are children of the window at the moment of the call, so callers
        // use QTRY to wait for one to appear.
        for (ToastView* toast : w.window.findChildren<ToastView*>()) texts.append(toast->message());
        return texts;
    }

    const std::vector<FakeBackendReports::Report>& reports() { return h.backend.reports().reports(); }

    // Members are destroyed in reverse order, so the running task, the window and the result go
    // before the harness whose providers they use.
    AppHarness h;
    AppProviders* p = nullptr;
    FakePackageInfo package;
    FunctionTestWindow w;
    std::shared_ptr<test::Pending<std::optional<bool>>> result;
    QCoro::Task<> running;
};

// Both arguments are Json so a caller can pass a string or a default Json(), which dumps as null;
// platform comes from AppConfigService::platformName so the test runs on any platform.
Json expectedInfo(const Json& boardName, const Json& appVersion) {
    return Json{{"tile_id", "tile-1"},
                {"board_id", "board-1"},
                {"board_name", boardName},
                {"word_hebrew", "כלב"},
                {"nikud_text", "כֶּלֶב"},
                {"category", "noun"},
                {"image_source", "arasaac"},
                {"image_path", "assets/images/arasaac/123.png"},
                {"arasaac_id", 123},
                {"sound_source", "tts"},
                {"pictogram_set", "tovaka"},
                {"app_version", appVersion},
                {"platform", AppConfigService::platformName().toStdString()}};
}

}  // namespace

class TestReportIssueDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The exact body, keys in order; details trimmed, or left out when blank; the default type is the picture.
    void postsTheReport_data() {
        QTest::addColumn<QString>("type");  // empty: untouched
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("code");
        // Blank details "   " trim to empty, so the body has no description key, and the untouched
        // type gives TILE_IMAGE.
        QTest::newRow("defaults, blank details") << ""
                                                 << "   "
                                                 << "TILE_IMAGE";
        // "  says cat \n" is sent trimmed as "says cat".
        QTest::newRow("speech with details") << "TILE_TTS"
                                             << "  says cat \n"
                                             << "TILE_TTS";
        QTest::newRow("other") << "TILE_OTHER"
                               << ""
                               << "TILE_OTHER";
    }
    void postsTheReport() {
        QFETCH(QString, type);
        QFETCH(QString, details);
        QFETCH(QString, code);
        ReportFixture f;
        const Timestamp at = Timestamp::fromSecondsSinceEpoch(1'700'000'000);
        BoardEntity board{.id = "board-1", .name = "Animals", .createdAt = at, .updatedAt = at};
        test::awaitTask(f.p->boards().createBoard(board));
        ReportIssueDialog* dialog = f.open("board-1");
        QVERIFY(dialog);
        QCOMPARE(dialog->chosenType(), ReportProblemType::image);
        // Type buttons are found by the object name "report-type-" plus the code, so the data
        // column doubles as the button's suffix.
        if (!type.isEmpty()) dialog->findChild<QAbstractButton*>("report-type-" + type)->click();
        dialog->details()->setPlainText(details);
        dialog->sendButton()->click();
        QTRY_VERIFY(f.result->done);
        QCOMPARE(*f.result->value, std::optional<bool>(true));

        QCOMPARE(f.reports().size(), std::size_t(1));
        // Keys are inserted in the order the dialog must emit them (bug_type, then description if
        // any, then info), because the dumps are compared as strings.
        Json expected{{"bug_type", code.toStdString()}};
        if (!details.trimmed().isEmpty()) expected["description"] = details.trimmed().toStdString();
        expected["info"] = expectedInfo("Animals", "1.4.0+57");
        // The version 1.4.0 with build 57 set in the fixture is expected as "1.4.0+57".
        QCOMPARE(QString::fromStdString(f.reports().front().body.dump()), QString::fromStdString(expected.dump()));
        // Exactly one analytics event per successful send.
        QCOMPARE(f.h.analytics.count("bug_reported"), 1);
        QTRY_VERIFY(f.toasts().contains("Report sent — thank you"));
    }

    // Facts that cannot be had go as null: a deleted board's name, an unreadable version.
    void missingFactsGoAsNull() {
        ReportFixture f;
        const Timestamp at = Timestamp::fromSecondsSinceEpoch(1'700'000'000);
        BoardEntity board{.id = "board-1", .name = "Gone", .createdAt = at, .updatedAt = at};
        test::awaitTask(f.p->boards().createBoard(board));
        // The board is created and then deleted, so looking up board-1 finds nothing and
        // board_name must go as null.
        test::awaitTask(f.p->boards().deleteBoard("board-1"));
        // With no version the package info can't be read, so app_version must go as null too.
        f.package.version.reset();
        ReportIssueDialog* dialog = f.open("board-1");
        QVERIFY(dialog);
        dialog->sendButton()->click();
        QTRY_VERIFY(f.result->done);
        QCOMPARE(f.reports().size(), std::size_t(1));
        const Json& info = f.reports().front().body["info"];
        QCOMPARE(QString::fromStdString(info.dump()), QString::fromStdString(expectedInfo(Json(), Json()).dump()));
    }

    // A report that did not arrive says why and keeps the dialog, its text and a live Send button.
    void aFailedSendKeepsTheDialog_data() {
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("message");
        QTest::newRow("no connection") << true << "No internet connection. Try again later.";
        QTest::newRow("server failure") << false << "Sending the report failed. Try again later.";
    }
    void aFailedSendKeepsTheDialog() {
        QFETCH(bool, unreachable);
        QFETCH(QString, message);
        ReportFixture f;
        // The POST route is replaced: a dropped connection and a 500 status must each raise their
        // own message.
        f.h.backend.route("POST", "/bug-reports/", [unreachable](const FakeHttpRequest&) {
            FakeHttpResponse response;
            if (unreachable)
                response.dropConnection = true;
            else
                response.status = 500;
            return response;
        });
        ReportIssueDialog* dialog = f.open("board-1");
        QVERIFY(dialog);
        dialog->details()->setPlainText("the picture is wrong");
        dialog->sendButton()->click();
        QTRY_VERIFY(f.toasts().contains(message));
        // QTRY because Send may be enabled again only after the failure toast has appeared.
        QTRY_VERIFY(dialog->sendButton()->isEnabled());
        QVERIFY(dialog->isVisible());
        // The show task stays pending because the dialog stays open after a failure.
        QVERIFY(!f.result->done);
        QCOMPARE(dialog->details()->toPlainText(), QString("the picture is wrong"));
        QCOMPARE(f.h.analytics.count("bug_reported"), 0);
        // Closes the dialog so nothing is left open when the fixture is destroyed.
        dialog->dismiss();
    }

    void cancelAnswersFalseAndATapOutsideNone() {
        ReportFixture f;
        ReportIssueDialog* dialog = f.open("board-1");
        QVERIFY(dialog);
        dialog->cancelButton()->click();
        QTRY_VERIFY(f.result->done);
        QCOMPARE(*f.result->value, std::optional<bool>(false));
        QTRY_VERIFY(!f.w.window.findChild<ReportIssueDialog*>());
        // The second open replaces result, so the checks below read the tap's answer and not
        // Cancel's.
        dialog = f.open("board-1");
        QVERIFY(dialog);
        // The whole tap is the dialog's: nothing beneath it takes the release.
        const QString name = dialog->objectName();
        // The point (2, 2) inside the dialog is mapped into window coordinates, so the tap lands
        // on the dialog itself.
        QCOMPARE(f.w.tap(dialog->mapTo(&f.w.window, QPoint(2, 2))), QStringList{name});
        QTRY_VERIFY(f.result->done);
        QCOMPARE(*f.result->value, std::nullopt);
        // Neither Cancel nor a tap outside posts anything.
        QVERIFY(f.reports().empty());
    }

    void theGuideLinkOpensTheGuideAndKeepsTheDialog() {
        ReportFixture f;
        ReportIssueDialog* dialog = f.open("board-1");
        QVERIFY(dialog);
        dialog->guideLink()->click();
        // Only one URL is launched per click on the guide link, and its host is checked next.
        QTRY_COMPARE(f.h.urlLauncher.launchedUrls.size(), 1);
        QCOMPARE(f.h.urlLauncher.launchedUrls.first().host(), "guide.example");
        QVERIFY(dialog->isVisible());
        QVERIFY(!f.result->done);
        dialog->dismiss();
    }

    void theProgramsPackageInformation() {
        // The application version is process-wide state; this test sets it and clears it again
        // before ending.
        QCoreApplication::setApplicationVersion("2.0.1");
        // Version "2.0.1" with build "99" reads as "2.0.1+99"; without a build it reads as the
        // version alone.
        QCOMPARE(ApplicationPackageInfo("99").read()->text(), "2.0.1+99");
        QCOMPARE(ApplicationPackageInfo().read()->text(), "2.0.1");
        QCoreApplication::setApplicationVersion(QString());
        // With an empty application version read() gives nothing, even when a build number is
        // given.
        QVERIFY(!ApplicationPackageInfo("99").read());
    }
};

QTEST_MAIN(TestReportIssueDialog)
#include "test_report_issue_dialog.moc"
