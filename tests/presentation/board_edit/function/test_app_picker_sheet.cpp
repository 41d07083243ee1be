/*
 * Tests the app picker sheet: which typed addresses acceptedAppAddress turns into launch targets,
 * the "use this address" button, choosing a listed app, and dismissing the sheet. Each accepted
 * address is also handed to SystemActionsService::openApp on Android with a fake launcher and
 * native channel, to show that what the field accepts is what gets opened. The sheet tests start
 * show through test::collect into a shared Pending of optional PickedAppTarget, drive the visible
 * sheet, and wait for done.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "data/services/system_actions_service.h"
#include "function_test_window.h"
#include "presentation/board_edit/function/app_picker_sheet.h"
#include "presentation/board_edit/function/tappable_box.h"
#include "support/await_task.h"
#include "support/fake_native_channel.h"
#include "support/fake_url_launcher.h"

using namespace tovaka;
using test::FunctionTestWindow;

class TestAppPickerSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A typed address becomes a launch target only when the launcher would open it.
    void typedAddresses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("target");  // empty: refused
        QTest::newRow("bare host") << "example.org"
                                   << "https://example.org";
        QTest::newRow("bare host between spaces") << "  example.org/zoo  "
                                                  << "https://example.org/zoo";
        QTest::newRow("web address between spaces") << "  https://example.org/a?b=1 "
                                                    << "https://example.org/a?b=1";
        QTest::newRow("plain web") << "http://example.org"
                                   << "http://example.org";
        QTest::newRow("mail") << "mailto:teacher@example.org"
                              << "mailto:teacher@example.org";
        QTest::newRow("phone") << "tel:+972501234567"
                               << "tel:+972501234567";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only spaces") << "   "
                                     << "";
        // Everything refused from here on is either empty, a bare word, a host without a scheme,
        // or a scheme other than the four that pass above: https, http, mailto and tel.
        QTest::newRow("bare word") << "youtube"
                                   << "";
        QTest::newRow("an app's own scheme") << "myapp://open"
                                             << "";
        QTest::newRow("message scheme") << "sms:"
                                        << "";
        QTest::newRow("file") << "file:///home/user/.ssh/id_rsa"
                              << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
        QTest::newRow("data") << "data:text/html;base64,PHNjcmlwdD4="
                              << "";
        QTest::newRow("intent") << "intent://scan/#Intent;end"
                                << "";
        QTest::newRow("host with a colon") << "example.org:evil"
                                           << "";
        // A web scheme alone is not enough; the address needs a host.
        QTest::newRow("web without a host") << "https://"
                                            << "";
    }
    void typedAddresses() {
        QFETCH(QString, typed);
        QFETCH(QString, target);
        const std::optional<QString> accepted = acceptedAppAddress(typed);
        QCOMPARE(accepted.value_or(QString()), target);
        // Refused rows end here; only accepted targets go on to the launch check.
        if (target.isEmpty()) return;
        // What the entry takes, the launch opens (on a device where tiles can open apps).
        FakeUrlLauncher launcher;
        FakeNativeChannel channel;
        SystemActionsService service(launcher, channel, DevicePlatform::android);
        QVERIFY(test::awaitTask(service.openApp(target)));
        // The fake launcher records the launch, and exactly one URL must reach it.
        QCOMPARE(launcher.launchedUrls.size(), 1);
    }

    // "Use this address": a refused text keeps the sheet open with the message; an accepted one ends it with the
    // target as both target and label.
    void useThisAddress_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("target");  // empty: refused
        QTest::newRow("bare host") << " example.org "
                                   << "https://example.org";
        QTest::newRow("mail") << "mailto:a@example.org"
                              << "mailto:a@example.org";
        QTest::newRow("only spaces") << "  "
                                     << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
        QTest::newRow("own scheme") << "myapp://"
                                    << "";
    }
    void useThisAddress() {
        QFETCH(QString, typed);
        QFETCH(QString, target);
        FunctionTestWindow w;
        auto pending = std::make_shared<test::Pending<std::optional<PickedAppTarget>>>();
        auto running = test::collect(AppPickerSheet::show(&w.window, w.icons), pending);
        auto* sheet = w.shown<AppPickerSheet>();
        QVERIFY(sheet);
        // Types key by key into the address field, the way a user would, rather than setting the
        // text directly.
        QTest::keyClicks(sheet->addressField(), typed);
        sheet->useButton()->click();
        if (target.isEmpty()) {
            QVERIFY(sheet->message()->isVisible());
            QCOMPARE(sheet->message()->text(), "Please enter a valid website address");
            // A refused address leaves the task unanswered and the sheet open, so the user can
            // correct it.
            QVERIFY(!pending->done);
            QVERIFY(sheet->isVisible());
            // Typing anything at all hides the error message again.
            QTest::keyClick(sheet->addressField(), Qt::Key_X);
            QVERIFY(!sheet->message()->isVisible());
            // Dismissing after a refusal answers with nothing.
            sheet->dismiss();
            QTRY_VERIFY(pending->done);
            QCOMPARE(*pending->value, std::nullopt);
            return;
        }
        QTRY_VERIFY(pending->done);
        // A typed address has no app name, so the target also serves as the label.
        QCOMPARE(*pending->value, (PickedAppTarget{target, target}));
    }

    void aRowAnswersItsAppAndDismissingAnswersNone() {
        FunctionTestWindow w;
        {
            auto pending = std::make_shared<test::Pending<std::optional<PickedAppTarget>>>();
            auto running = test::collect(AppPickerSheet::show(&w.window, w.icons), pending);
            auto* sheet = w.shown<AppPickerSheet>();
            QVERIFY(sheet);
            // The list holds fifteen rows, and the entry at index 11 is taken to be Messages.
            QCOMPARE(sheet->appRows().size(), 15);
            TappableBox* messages = sheet->appRows().at(11);
            QTest::mouseClick(messages, Qt::LeftButton, {}, messages->rect().center());
            QTRY_VERIFY(pending->done);
            // The listed Messages row answers "sms:", although the same text typed into the field
            // is refused.
            QCOMPARE(*pending->value, (PickedAppTarget{"sms:", "Messages"}));
        }
        // The first sheet must be gone before the second opens, so shown finds the new one.
        QTRY_VERIFY(!w.window.findChild<AppPickerSheet*>());
        {
            auto pending = std::make_shared<test::Pending<std::optional<PickedAppTarget>>>();
            auto running = test::collect(AppPickerSheet::show(&w.window, w.icons), pending);
            auto* sheet = w.shown<AppPickerSheet>();
            QVERIFY(sheet);
            // The whole tap is the sheet's: nothing beneath it takes the release.
            const QString name = sheet->objectName();
            // A tap 3 pixels below the sheet's top edge at its horizontal centre: it must reach
            // only the sheet, and the sheet then answers with nothing.
            QCOMPARE(w.tap(sheet->mapTo(&w.window, QPoint(sheet->width() / 2, 3))), QStringList{name});
            QTRY_VERIFY(pending->done);
            QCOMPARE(*pending->value, std::nullopt);
        }
    }
};

QTEST_MAIN(TestAppPickerSheet)
#include "test_app_picker_sheet.moc"
