/*
 * Drives the settings screen end to end, through the program's own routing, providers and screen
 * factory, against a database and the FakeBackend HTTP server, and checks each settings section:
 * category colours, remote controllers, opening board, account deletion, lock code, sign-out,
 * portal block and data refresh. Each test builds a Page, which optionally stores a session, runs
 * a hook that seeds the backend or preferences before the providers are built, and waits until the
 * settings screen is shown. Tests act through widgets found by object name and read results from
 * three places: the stored user settings, the backend's request log and accounts, and the toasts
 * found among all application widgets.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include "core/localization/app_localizations.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "data/services/tovaka_api_client.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/app_settings/account_sections.h"
#include "presentation/app_settings/app_settings_screen.h"
#include "presentation/app_settings/category_colors_section.h"
#include "presentation/app_settings/lock_code_section.h"
#include "presentation/app_settings/opening_board_setting.h"
#include "presentation/app_settings/refresh_data_section.h"
#include "presentation/app_settings/remote_controllers_section.h"
#include "presentation/app_settings/set_pin_dialog.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/router_view.h"
#include "presentation/widgets/pin_pad.h"
#include "presentation/widgets/pin_unlock_dialog.h"
#include "presentation/widgets/stored_pin_lock.h"
#include "presentation/widgets/toast_view.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"

// Registers the optional message id with the meta-type system, which QTest::addColumn and QFETCH
// need to carry it as a column of the data-driven tests.
Q_DECLARE_METATYPE(std::optional<tovaka::MessageId>)

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

// Address of the signed-in account; it is the session owner, the deletion dialog's placeholder and
// the "own address" a controller may not be.
const QString kEmail = QStringLiteral("ann@example.org");
// Typed into the recovery and deletion forms; the successful deletion row shows the backend
// accepts it for kEmail.
const QString kPassword = QStringLiteral("secret1");  // the harness's stand-in password

// Deletes at once rather than with deleteLater, so a toasts() call right after finds nothing left
// from earlier steps.
void closeToasts() {
    for (QWidget* widget : QApplication::allWidgets())
        if (qobject_cast<ToastView*>(widget)) delete widget;
}

// Tests compare this list for exact equality, so any toast still alive from setup or an earlier
// step would make such a comparison fail.
QStringList toasts() {
    QStringList out;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* toast = qobject_cast<ToastView*>(widget)) out << toast->message();
    return out;
}

// The counted paths carry an /api prefix, while the route hooks given to the backend below use the
// shorter form.
int requestsTo(FakeBackend& backend, const QByteArray& method, const QString& path) {
    int n = 0;
    for (const FakeHttpRequest& request : backend.server().requests())
        n += request.method == method && request.path() == path ? 1 : 0;
    return n;
}

// Types a code on a lock-code keypad and waits until the keypad has taken it.
void typeCode(PinPad* pad, const QString& code) {
    // A failing QVERIFY returns only from this helper; the failure is still recorded for the
    // calling test.
    QVERIFY(pad);
    // The spy exists before the first click so that a completion emitted during the last key press
    // is still caught.
    QSignalSpy completed(pad, &PinPad::completed);
    for (const QChar digit : code)
        QTest::mouseClick(pad->findChild<QAbstractButton*>(QStringLiteral("pinKey") + digit), Qt::LeftButton);
    // Waits up to one second for the pad to report the full code.
    QVERIFY(completed.wait(1000));
}

// Lock-code dialogs still open over the window.
template <typename T>
QList<T*> openDialogs(QWidget* window) {
    QList<T*> open;
    // Closed dialogs can remain children of the window until deleted; only those not yet finished
    // count as open.
    for (T* dialog : window->findChildren<T*>())
        if (!dialog->isFinished()) open.append(dialog);
    return open;
}

// The settings page as the program routes and builds it, over a real database and the stand-in backend.
struct Page {
    // The order matters: the session is stored before the hook and the build so auth bootstrap
    // finds it, the hook runs before build so its routes, accounts and preferences are in place
    // when providers start, and the route is set before the view exists so the view's first screen
    // is the settings page.
    explicit Page(bool signedIn, const std::function<void(AppHarness&)>& beforeBuild = {}) {
        if (signedIn) h.storeSession(kEmail, 3600);
        if (beforeBuild) beforeBuild(h);
        AppProviders& p = h.build();
        p.startup().markCompleted();
        p.userSettings().start();
        awaitTask(p.auth().bootstrap());
        p.router().go(QStringLiteral("/settings"));
        view = std::make_unique<RouterView>(p.router(), makeAppScreenFactory(p));
        // A fixed window size gives the sections room to lay out before visibility checks.
        view->resize(1100, 800);
        view->show();
        // Waits until the routed screen is an AppSettingsScreen in its shown state, so later find
        // calls see its sections.
        QTRY_VERIFY(screen() && screen()->state() == AppSettingsScreen::State::shown);
    }

    AppProviders& p() { return h.providers(); }
    // The reference dynamic_cast throws std::bad_cast if the providers' pin lock is not a
    // StoredPinLock.
    PinLockNotifier& lock() { return dynamic_cast<StoredPinLock&>(p().pinLock()).notifier(); }
    QWidget* window() const { return view->window(); }
    // The unlock dialog over the page, once it is there.
    PinUnlockDialog* unlockDialog() { return waitFor<PinUnlockDialog>(QStringLiteral("pinUnlockDialog")); }
    // Forgot the code? The account signed in on the device signs in again in the open unlock dialog.
    void recoverInUnlockDialog() {
        // The dialog is left open in its confirmed view, where the tests then look for the
        // change-code or unlock buttons.
        PinUnlockDialog* dialog = unlockDialog();
        QVERIFY(dialog);
        auto* forgot = dialog->findChild<QPushButton*>(QStringLiteral("pinForgotButton"));
        QVERIFY(forgot);
        // The forgot button may be present but hidden at first, so the test waits until it shows
        // before clicking.
        QTRY_VERIFY(forgot->isVisible());
        forgot->click();
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("pinRecoveryPassword"));
        QVERIFY(password);
        QTest::keyClicks(password, kPassword);
        QTest::keyClick(password, Qt::Key_Return);
        // Confirmed means the password recovery succeeded for the account on the device.
        QTRY_COMPARE(dialog->view(), PinUnlockDialog::View::confirmed);
    }
    // Null whenever the router shows another screen, for example after a sign-out has moved to
    // /login.
    AppSettingsScreen* screen() const { return qobject_cast<AppSettingsScreen*>(view->currentScreen()); }
    // Reads through the repository on every call, so QTRY loops observe writes as they land.
    UserSettings stored() { return awaitTask(p().userSettingsRepository().getSettings()); }
    QString text(MessageId id, std::initializer_list<QString> args = {}) {
        // Resolved against the view so expectations match the strings actually displayed, whatever
        // the locale.
        return AppLocalizations::of(view.get()).text(id, args);
    }

    template <typename T>
    T* find(const QString& name = QString()) {
        // Looks only inside the settings screen and gives null while another screen is shown.
        return screen() ? screen()->findChild<T*>(name) : nullptr;
    }
    template <typename T>
    T* waitFor(const QString& name) {
        T* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = view->window()->findChild<T*>(name)) != nullptr; }, 5000);
        return found;
    }

    // Declared before view, so view is destroyed first and the providers outlive the RouterView
    // and every screen built from them.
    AppHarness h;
    // Held by pointer so a test can reset it and tear down the screen while the providers live on.
    std::unique_ptr<RouterView> view;
};

}  // namespace

// Qt Test runs initTestCase once, then each private slot in order, once per data row for those
// with a _data slot, and cleanup after each run.
class TestSettingsSections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Points standard locations at test directories, so the database and settings the harness
    // opens do not touch the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Toasts left by a test are scheduled for deletion, and processEvents carries out those
    // deletions before the next test starts.
    void cleanup() {
        for (QWidget* widget : QApplication::allWidgets())
            if (qobject_cast<ToastView*>(widget)) widget->deleteLater();
        QCoreApplication::processEvents();
    }

    // One channel chosen for a category without an override takes the other two from the category's defaults.
    void overridingACategoryColour() {
        // Signed out: the colour section works without an account.
        Page page(false);
        auto* colors = page.find<CategoryColorsSection>();
        // The section starts collapsed and expands through its toggle button.
        QVERIFY(colors && !colors->isExpanded());
        colors->findChild<QToolButton*>(QStringLiteral("category-colors-toggle"))->click();
        QVERIFY(colors->isExpanded());
        QWidget* noun = colors->findChild<QWidget*>(QStringLiteral("category-row-noun"));
        QVERIFY(noun);
        // Reset stays disabled while the noun category has no override.
        QVERIFY(!noun->findChild<QToolButton*>(QStringLiteral("category-reset"))->isEnabled());

        // Cancel changes nothing.
        noun->findChild<QToolButton*>(QStringLiteral("channel-border"))->click();
        auto* cancel = page.waitFor<QPushButton>(QStringLiteral("picker-cancel"));
        QVERIFY(cancel);
        // The stored default is the marked swatch.
        auto* marked = page.view->window()->findChild<QToolButton*>(QStringLiteral("swatch-#FB8C00"));
        QVERIFY(marked && marked->isChecked());
        cancel->click();
        // A short wait gives any write time to land before asserting that nothing was stored.
        QTest::qWait(50);
        // The stored map stays empty, not even an entry of defaults, after a cancel.
        QVERIFY(page.stored().categoryColors.isEmpty());

        noun->findChild<QToolButton*>(QStringLiteral("channel-bg"))->click();
        auto* swatch = page.waitFor<QToolButton>(QStringLiteral("swatch-#FFF8E1"));
        QVERIFY(swatch);
        swatch->click();
        QTRY_VERIFY(page.stored().categoryColors.contains(WordCategory::noun));
        // Background is the chosen swatch; border and text are the noun defaults filled in, the
        // border being the swatch marked earlier.
        const CategoryColorOverride expected{QStringLiteral("#FFF8E1"), QStringLiteral("#FB8C00"),
                                             QStringLiteral("#E65100")};
        QCOMPARE(*page.stored().categoryColors.find(WordCategory::noun), expected);
        QCOMPARE(page.stored().categoryColors.size(), 1);
        QTRY_VERIFY(noun->findChild<QToolButton*>(QStringLiteral("category-reset"))->isEnabled());
        // QColor::name gives lower-case #rrggbb, hence the lower-case comparison.
        QCOMPARE(colors->shownColor(WordCategory::noun, CategoryColorsSection::Channel::background).name(),
                 QStringLiteral("#fff8e1"));

        // "Reset all" also takes overrides of categories the section does not list.
        colors->saveChannel(WordCategory::verb, CategoryColorsSection::Channel::text, QStringLiteral("#000000"));
        QTRY_COMPARE(page.stored().categoryColors.size(), 2);
        // The per-category reset removes the noun entry only, taking the count from two to one and
        // leaving the verb entry.
        noun->findChild<QToolButton*>(QStringLiteral("category-reset"))->click();
        QTRY_COMPARE(page.stored().categoryColors.size(), 1);
        QVERIFY(!page.stored().categoryColors.contains(WordCategory::noun));
        // Writes the remaining map back through the repository directly before looking for the
        // reset-all button.
        awaitTask(page.p().userSettingsRepository().patchSettings({.categoryColors = page.stored().categoryColors}));
        auto* resetAll = colors->findChild<QPushButton*>(QStringLiteral("category-reset-all"));
        // Reset-all is shown only while some override is stored and hides once the map is empty.
        QTRY_VERIFY(resetAll->isVisible());
        resetAll->click();
        QTRY_VERIFY(page.stored().categoryColors.isEmpty());
        QTRY_VERIFY(!resetAll->isVisible());
    }

    // Each row gives the typed text, the expected error if any, and whether a POST reached the
    // backend: malformed addresses are refused before sending, while an unknown user or the
    // account's own address is refused only after the request.
    void addingAController_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<MessageId>>("error");
        QTest::addColumn<bool>("sent");
        QTest::newRow("no account") << "nobody@example.org" << std::optional(MessageId::stNoSuchUser) << true;
        QTest::newRow("own address") << kEmail << std::optional(MessageId::stOwnAddress) << true;
        QTest::newRow("two at signs") << "a@b@example.org" << std::optional(MessageId::stInvalidEmail) << false;
        QTest::newRow("no dot") << "tess@example" << std::optional(MessageId::stInvalidEmail) << false;
        QTest::newRow("inner space") << "te ss@example.org" << std::optional(MessageId::stInvalidEmail) << false;
        // Surrounding spaces are trimmed, so this row adds the seeded account with no error.
        QTest::newRow("spaces around") << "  tess@example.org " << std::optional<MessageId>() << true;
    }

    void addingAController() {
        QFETCH(QString, typed);
        QFETCH(std::optional<MessageId>, error);
        QFETCH(bool, sent);
        // The hook creates the account that the successful rows add as a controller.
        Page page(true, [](AppHarness& h) { h.backend.addAccount(QStringLiteral("tess@example.org"), "pw1234"); });
        auto* section = page.find<RemoteControllersSection>();
        QVERIFY(section);
        // Waiting for the empty-list label ensures the first list load has finished before
        // anything is typed.
        QTRY_VERIFY(section->findChild<QLabel*>(QStringLiteral("remote-controllers-empty")));
        const QString path = QStringLiteral("/api/remote-control/controllers");
        // Baseline of manifest fetches, so a sync started by the addition shows up as a higher
        // count.
        const int manifests = requestsTo(page.h.backend, "GET", QStringLiteral("/api/sync/boards"));
        section->emailField()->setText(typed);
        QTest::keyClick(section->emailField(), Qt::Key_Return);
        if (error) {
            QTRY_COMPARE(section->errorLabel()->text(), page.text(*error));
            QVERIFY(!section->isBusy());
            QCOMPARE(section->emailField()->text(), typed);  // kept for a correction
            // One POST for the rows the backend judged, none for those refused locally.
            QCOMPARE(requestsTo(page.h.backend, "POST", path), sent ? 1 : 0);
            // Typing clears the error.
            QTest::keyClick(section->emailField(), Qt::Key_A);
            // Checked without waiting, so the error is hidden synchronously on the key press.
            QVERIFY(section->errorLabel()->isHidden());
            return;
        }
        // A successful addition empties the field and leaves no error shown.
        QTRY_VERIFY(section->emailField()->text().isEmpty());
        QVERIFY(section->errorLabel()->isHidden());
        const auto listed = [section] {
            auto* row = section->findChild<QLabel*>(QStringLiteral("remote-controller-email-text"));
            return row ? row->text() : QString();
        };
        // The listed row shows the address trimmed of the typed spaces.
        QTRY_COMPARE(listed(), QStringLiteral("tess@example.org"));
        // The received boards follow: a full sync has started.
        QTRY_VERIFY(requestsTo(page.h.backend, "GET", QStringLiteral("/api/sync/boards")) > manifests);
    }

    // A list that could not be loaded is not the same as nobody: it says so and offers to load it again.
    void aFailedControllerListIsShownAsAFailure() {
        Page page(true, [](AppHarness& h) {
            // Every list request fails with a server error, so the section never receives a list.
            h.backend.route("GET", "/remote-control/controllers",
                            [](const FakeHttpRequest&) { return FakeHttpResponse::json(500, R"({"detail":"down"})"); });
        });
        auto* section = page.find<RemoteControllersSection>();
        // The failure view appears instead of the empty label, together with a retry button.
        QTRY_VERIFY(section->findChild<QWidget*>(QStringLiteral("remote-controllers-failed")));
        QVERIFY(!section->findChild<QLabel*>(QStringLiteral("remote-controllers-empty")));
        QVERIFY(section->findChild<QPushButton*>(QStringLiteral("remote-controllers-retry")));
    }

    void choosingTheOpeningBoard() {
        Page page(true);
        // Timestamps come from the environment's clock so both boards share the same creation
        // time.
        const Timestamp now = page.p().environment().clock->now();
        awaitTask(page.p().boards().createBoard(BoardEntity{
            .id = QStringLiteral("b-cats"), .name = QStringLiteral("My CATS"), .createdAt = now, .updatedAt = now}));
        // A folder whose name also matches "Cat" proves that the picker leaves folders out even
        // when searched for.
        awaitTask(page.p().boards().createBoard(BoardEntity{.id = QStringLiteral("f-1"),
                                                            .name = QStringLiteral("Cat folder"),
                                                            .isFolder = true,
                                                            .createdAt = now,
                                                            .updatedAt = now}));
        auto* setting = page.find<OpeningBoardSetting>();
        QVERIFY(setting);
        // With no default board stored, the home card is the selected one.
        QVERIFY(setting->homeCard()->property("selected").toBool());
        // No opening board: the home card neither writes nor says anything.
        setting->chooseHome();
        QTest::qWait(50);
        QVERIFY(toasts().isEmpty());

        setting->chooseBoard();
        auto* picker = page.waitFor<OpeningBoardPicker>(QStringLiteral("opening-board-picker"));
        QVERIFY(picker);
        // Picker rows are strings tagged by kind: "board:" plus an id, "section:" plus a title, or
        // "empty".
        QTRY_VERIFY(picker->rows().contains(QStringLiteral("board:b-cats")));
        QVERIFY(!picker->rows().contains(QStringLiteral("board:f-1")));  // folders never
        // Mixed case with spaces around still matches the board named "My CATS", so the search
        // trims and ignores case; the folder stays out.
        picker->searchField()->setText(QStringLiteral("  Cat "));
        QTRY_COMPARE(picker->rows(), (QStringList{QStringLiteral("section:") + page.text(MessageId::homeMyBoardsTitle),
                                                  QStringLiteral("board:b-cats")}));
        picker->searchField()->setText(QStringLiteral("zebra"));
        // Compared without waiting: filtering is synchronous, and no match leaves a single "empty"
        // row.
        QCOMPARE(picker->rows(), QStringList{QStringLiteral("empty")});
        picker->choose(QStringLiteral("b-cats"));
        // The chosen id is stored as the default board and one toast announces it.
        QTRY_COMPARE(page.stored().defaultBoardId, std::optional<QString>(QStringLiteral("b-cats")));
        QTRY_COMPARE(toasts(), QStringList{page.text(MessageId::stBoardOpensAtStart)});
        QTRY_VERIFY(setting->boardCard()->property("selected").toBool());
        // The board card now shows the chosen board by its name.
        QCOMPARE(setting->shownBoard()->name, QStringLiteral("My CATS"));

        // Back to home clears the stored id; contains is used because the earlier toast may still
        // be alive.
        setting->chooseHome();
        QTRY_VERIFY(!page.stored().defaultBoardId);
        QTRY_VERIFY(toasts().contains(page.text(MessageId::stOpeningBoardRemoved)));
        QTRY_VERIFY(setting->homeCard()->property("selected").toBool());
    }

    // Rows give what is typed in the dialog and the expected error; a null error means the
    // deletion goes through.
    void deletingTheAccount_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<std::optional<MessageId>>("error");
        QTest::newRow("wrong password") << kEmail << "wrong" << std::optional(MessageId::stWrongPassword);
        QTest::newRow("other account") << "bob@example.org" << kPassword << std::optional(MessageId::stEmailMismatch);
        // The password goes as typed; the e-mail trimmed.
        QTest::newRow("deleted") << "  ann@example.org " << kPassword << std::optional<MessageId>();
    }

    void deletingTheAccount() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(std::optional<MessageId>, error);
        Page page(true);
        auto* section = page.find<DeleteAccountSection>();
        QVERIFY(section);
        section->openButton()->click();
        // The dialog is looked for in the whole window, as it is not a child of the section.
        auto* dialog = page.waitFor<DeleteAccountDialog>(QStringLiteral("delete-account-dialog"));
        QVERIFY(dialog);
        // The e-mail starts empty, with the account's address only as placeholder, so the user
        // must type it.
        QVERIFY(dialog->emailField()->text().isEmpty());
        QCOMPARE(dialog->emailField()->placeholderText(), kEmail);
        dialog->emailField()->setText(email);
        dialog->passwordField()->setText(password);
        QVERIFY(!dialog->deleteButton()->isEnabled());  // not yet confirmed
        dialog->confirmBox()->click();
        // Ticking the confirmation box is the only step that enables the delete button here.
        QVERIFY(dialog->deleteButton()->isEnabled());
        dialog->deleteButton()->click();
        if (error) {
            QTRY_COMPARE(dialog->errorLabel()->text(), page.text(*error));
            // After a refusal the button works again, the typed password stays, and both the
            // session and the backend account remain.
            QVERIFY(dialog->deleteButton()->isEnabled());
            QCOMPARE(dialog->passwordField()->text(), password);
            QVERIFY(page.p().auth().session());
            QVERIFY(page.h.backend.account(kEmail));
            return;
        }
        // Success clears the session, removes the backend account, routes to /login and toasts the
        // deletion.
        QTRY_VERIFY(!page.p().auth().session());
        QVERIFY(!page.h.backend.account(kEmail));
        QTRY_COMPARE(page.p().router().location().path, QStringLiteral("/login"));
        QTRY_VERIFY(toasts().contains(page.text(MessageId::stAccountDeleted)));
    }

    // The account is gone on the backend: the device signs out even when the settings went away meanwhile.
    void aDeletionSignsOutAlsoWhenTheScreenHasGone() {
        // A reply with a body, so that holding it keeps the request open (an empty 204 would end at its headers).
        Page page(true, [](AppHarness& h) {
            // A route with a JSON body replaces the default reply for this request.
            h.backend.route("DELETE", "/users/me",
                            [](const FakeHttpRequest&) { return FakeHttpResponse::json(200, R"({"deleted":true})"); });
        });
        page.find<DeleteAccountSection>()->openButton()->click();
        QPointer<DeleteAccountDialog> dialog =
            page.waitFor<DeleteAccountDialog>(QStringLiteral("delete-account-dialog"));
        QVERIFY(dialog);
        dialog->emailField()->setText(kEmail);
        dialog->passwordField()->setText(kPassword);
        dialog->confirmBox()->click();
        // Set after the form is filled and just before the click, so only the deletion's reply is
        // held back.
        page.h.backend.holdReplies(QStringLiteral("/users/me"));
        dialog->deleteButton()->click();
        // One held reply shows the request reached the backend.
        QTRY_COMPARE(page.h.backend.heldReplyCount(), 1);
        QVERIFY(dialog && dialog->isBusy());
        // Destroying the view takes the screen, section and dialog down while the request is still
        // waiting.
        page.view.reset();  // the settings screen, its section and the dialog go
        // The QPointer has nulled itself, which proves the dialog died with the view.
        QVERIFY(!dialog);
        // The session is still there because the reply has not arrived yet.
        QVERIFY(page.p().auth().session());
        // Baseline of token refreshes before the reply is released.
        const int refreshes = page.h.backend.refreshCount();
        page.h.backend.releaseHeldReplies();
        QTRY_VERIFY(!page.p().auth().session());
        // Signed out by the deletion itself, not later by a refresh the deleted account's token was refused.
        QCOMPARE(page.h.backend.refreshCount(), refreshes);
    }

    // The code asked for before a change is recovered instead, and a new code chosen there: that is the change, and
    // the section asks for no second one.
    void changingTheCodeAfterARecoveryAsksForTheNewCodeOnce() {
        Page page(true);
        // The code is set directly through the notifier, so the section shows its change and
        // remove buttons.
        QVERIFY(awaitTask(page.lock().setPin(QStringLiteral("2468"))));
        auto* section = page.find<LockCodeSection>();
        QVERIFY(section);
        QTRY_VERIFY(section->changeButton()->isVisible());
        section->changeButton()->click();
        // Changing asks for the current code first; recovery with the account password answers
        // that request instead.
        page.recoverInUnlockDialog();
        PinUnlockDialog* unlock = page.unlockDialog();
        auto* change = unlock->findChild<QPushButton*>(QStringLiteral("pinChangeCodeButton"));
        QVERIFY(change);
        QTRY_VERIFY(change->isVisible());
        change->click();
        QPointer<SetPinDialog> chooser;
        // The assignment sits in extra parentheses inside QTRY_VERIFY, which repeats the lookup
        // until the chooser exists.
        QTRY_VERIFY((chooser = page.window()->findChild<SetPinDialog*>(QStringLiteral("setPinDialog"))));
        // Typed twice: once to choose the new code and once to confirm it.
        typeCode(chooser->pad(), QStringLiteral("1357"));
        typeCode(chooser->pad(), QStringLiteral("1357"));
        // The section is done once its buttons work again; nothing else asks for a code by then.
        QTRY_VERIFY(section->changeButton()->isEnabled());
        QVERIFY(openDialogs<SetPinDialog>(page.window()).isEmpty());
        QVERIFY(openDialogs<PinUnlockDialog>(page.window()).isEmpty());
        // The new code is in force in the notifier and also written to the secure store under its
        // storage key.
        QCOMPARE(page.lock().code(), std::optional<QString>(QStringLiteral("1357")));
        QCOMPARE(page.h.secureStore.values.value(QString::fromLatin1(PinLockNotifier::kStorageKey)),
                 QStringLiteral("1357"));
        // Exactly one toast, so the change did not also save or announce twice.
        QTRY_COMPARE(toasts(), QStringList{page.text(MessageId::stCodeSaved)});
    }

    // Asked for before a removal, a recovery offers no new code: it would be stored only to be removed.
    void removingTheCodeAfterARecoveryOffersNoNewCode() {
        Page page(true);
        QVERIFY(awaitTask(page.lock().setPin(QStringLiteral("2468"))));
        auto* section = page.find<LockCodeSection>();
        // Remove is visible only while a code is set.
        QTRY_VERIFY(section->removeButton()->isVisible());
        section->removeButton()->click();
        QPushButton* yes = nullptr;
        // Removal asks for confirmation before asking for the code.
        QTRY_VERIFY((yes = page.window()->findChild<QPushButton*>(QStringLiteral("confirm-yes"))));
        yes->click();
        page.recoverInUnlockDialog();
        PinUnlockDialog* unlock = page.unlockDialog();
        // The removal's unlock dialog offers only to unlock, with no change-code button.
        QVERIFY(!unlock->findChild<QPushButton*>(QStringLiteral("pinChangeCodeButton")));
        auto* open = unlock->findChild<QPushButton*>(QStringLiteral("pinUnlockButton"));
        QVERIFY(open);
        QTRY_VERIFY(open->isVisible());
        open->click();
        // Unlocking after recovery completes the removal: unlocked, and nothing left in the secure
        // store.
        QTRY_VERIFY(!page.lock().isLocked());
        QVERIFY(!page.h.secureStore.values.contains(QString::fromLatin1(PinLockNotifier::kStorageKey)));
        // With no code left the section offers to set one again.
        QTRY_VERIFY(section->setButton()->isVisible());
        QTRY_COMPARE(toasts(), QStringList{page.text(MessageId::stCodeRemoved)});
    }

    // A professional added here may change every board of the account: while a code is set, adding one asks for it.
    void addingAControllerAsksForTheLockCode_data() {
        // An empty entry means the dialog is dismissed without typing; the sent column says
        // whether the POST should reach the backend.
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("sent");
        QTest::newRow("dismissed") << QString() << false;
        QTest::newRow("wrong code, then dismissed") << QStringLiteral("0000") << false;
        QTest::newRow("the code") << QStringLiteral("2468") << true;
    }

    void addingAControllerAsksForTheLockCode() {
        QFETCH(QString, entered);
        QFETCH(bool, sent);
        Page page(true, [](AppHarness& h) { h.backend.addAccount(QStringLiteral("tess@example.org"), "pw1234"); });
        // With a code set, adding a controller has to pass the unlock dialog first.
        QVERIFY(awaitTask(page.lock().setPin(QStringLiteral("2468"))));
        auto* section = page.find<RemoteControllersSection>();
        QTRY_VERIFY(section->findChild<QLabel*>(QStringLiteral("remote-controllers-empty")));
        const QString path = QStringLiteral("/api/remote-control/controllers");
        section->emailField()->setText(QStringLiteral("tess@example.org"));
        QTest::keyClick(section->emailField(), Qt::Key_Return);
        PinUnlockDialog* unlock = page.unlockDialog();
        QVERIFY(unlock);
        // The dialog is up and no request has gone out yet.
        QCOMPARE(requestsTo(page.h.backend, "POST", path), 0);
        if (!entered.isEmpty()) typeCode(unlock->pad(), entered);
        if (!sent) {
            // A wrong code shows an error on the pad before the dialog is dismissed.
            if (!entered.isEmpty()) QTRY_VERIFY(unlock->pad()->errorText().has_value());
            // Escape dismisses the unlock dialog, which must cancel the addition.
            QTest::keyClick(unlock, Qt::Key_Escape);
            QTRY_VERIFY(!section->isBusy());
            QCOMPARE(requestsTo(page.h.backend, "POST", path), 0);
            // Kept for another try, with no error under it.
            QCOMPARE(section->emailField()->text(), QStringLiteral("tess@example.org"));
            QVERIFY(section->errorLabel()->isHidden());
            return;
        }
        // The right code lets the addition go on: field cleared, one POST, and the new row listed.
        QTRY_VERIFY(section->emailField()->text().isEmpty());
        QCOMPARE(requestsTo(page.h.backend, "POST", path), 1);
        QTRY_VERIFY(section->findChild<QLabel*>(QStringLiteral("remote-controller-email-text")));
    }

    // Removing a professional asks first; once removed the list is fetched again and a full sync takes the boards
    // it made away. A removal that fails says so and leaves the list as it was.
    void removingAController_data() {
        // Rows choose whether the confirmation is accepted and whether the backend refuses the
        // deletion.
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("fails");
        QTest::newRow("cancelled") << false << false;
        QTest::newRow("removed") << true << false;
        QTest::newRow("refused by the backend") << true << true;
    }

    void removingAController() {
        QFETCH(bool, confirmed);
        QFETCH(bool, fails);
        Page page(true, [fails](AppHarness& h) {
            h.backend.addAccount(QStringLiteral("tess@example.org"), "pw1234");
            if (fails)
                h.backend.routePrefix("DELETE", "/remote-control/controllers/", [](const FakeHttpRequest&) {
                    return FakeHttpResponse::json(500, R"({"detail":"down"})");
                });
        });
        auto* section = page.find<RemoteControllersSection>();
        QTRY_VERIFY(section->findChild<QLabel*>(QStringLiteral("remote-controllers-empty")));
        section->emailField()->setText(QStringLiteral("tess@example.org"));
        QTest::keyClick(section->emailField(), Qt::Key_Return);
        QToolButton* remove = nullptr;
        // The remove button appears once the added controller is listed.
        QTRY_VERIFY((remove = section->findChild<QToolButton*>(QStringLiteral("remote-controller-remove"))));
        // The sync the addition started has ended, so that the removal's is a new one.
        QTRY_VERIFY(requestsTo(page.h.backend, "GET", QStringLiteral("/api/sync/boards")) > 0);
        // Waiting for idle means the addition's sync has finished, so the removal's sync counts as
        // a new request.
        QTRY_COMPARE(page.p().syncStatus().status(), SyncStatus::idle);
        const int manifests = requestsTo(page.h.backend, "GET", QStringLiteral("/api/sync/boards"));
        const int lists = requestsTo(page.h.backend, "GET", QStringLiteral("/api/remote-control/controllers"));
        // Toasts from the addition are dropped so the checks below see only what the removal
        // shows.
        closeToasts();

        remove->click();
        QPushButton* answer = nullptr;
        // Cancel or yes decides which row of the confirmation is clicked.
        const QString button = confirmed ? QStringLiteral("confirm-yes") : QStringLiteral("confirm-cancel");
        QTRY_VERIFY((answer = page.window()->findChild<QPushButton*>(button)));
        answer->click();
        // Counts by prefix, since the controller id in the path is not known to the test.
        const auto deletions = [&page] {
            int n = 0;
            for (const FakeHttpRequest& request : page.h.backend.server().requests())
                n += request.method == "DELETE" &&
                             request.path().startsWith(QLatin1String("/api/remote-control/controllers/"))
                         ? 1
                         : 0;
            return n;
        };
        const auto listed = [section] {
            return section->findChild<QLabel*>(QStringLiteral("remote-controller-email-text")) != nullptr;
        };
        if (!confirmed) {
            // A short wait lets any stray request or toast appear before asserting none did.
            QTest::qWait(50);
            QCOMPARE(deletions(), 0);
            QVERIFY(listed());
            QVERIFY(toasts().isEmpty());
            return;
        }
        QTRY_COMPARE(deletions(), 1);
        if (fails) {
            // A refused deletion shows one error toast, keeps the row, and does not fetch the list
            // again.
            QTRY_COMPARE(toasts(), QStringList{page.text(MessageId::stRemoteError)});
            QVERIFY(listed());
            QCOMPARE(requestsTo(page.h.backend, "GET", QStringLiteral("/api/remote-control/controllers")), lists);
            return;
        }
        // A successful removal empties the list, fetches it anew, starts a sync and shows no
        // toast.
        QTRY_VERIFY(section->findChild<QLabel*>(QStringLiteral("remote-controllers-empty")));
        QVERIFY(!listed());
        QVERIFY(requestsTo(page.h.backend, "GET", QStringLiteral("/api/remote-control/controllers")) > lists);
        QTRY_VERIFY(requestsTo(page.h.backend, "GET", QStringLiteral("/api/sync/boards")) > manifests);
        QVERIFY(toasts().isEmpty());
    }

    // Signing out forgets the session, here and in the secure store, and leads to the sign-in screen.
    void signingOut() {
        Page page(true);
        auto* section = page.find<AccountSection>();
        QVERIFY(section);
        auto* email = section->findChild<QLabel*>(QStringLiteral("account-email"));
        QTRY_VERIFY(email->isVisible());
        QCOMPARE(email->text(), kEmail);
        // A real mouse click rather than click(), so it goes through the button's event handling.
        QTest::mouseClick(section->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(!page.p().auth().session());
        // The session is forgotten in three places: auth service, secure store key, and the API
        // client's access token.
        QVERIFY(!page.h.secureStore.values.contains(QString::fromLatin1(AuthService::kSessionKey)));
        QVERIFY(!page.p().apiClient().tokenStore().accessToken);
        QTRY_COMPARE(page.p().router().location().path, QStringLiteral("/login"));
    }

    // The remote-management block is there only for an account with patients, and goes when the list empties or
    // the account signs out.
    void thePortalBlockFollowsThePatients() {
        QString annId;
        QString patientId;
        Page page(true, [&](AppHarness& h) {
            // The hook runs after storeSession, so the signed-in account already exists on the
            // backend and its id can be read.
            annId = h.backend.account(kEmail)->id;
            patientId = h.backend.addAccount(QStringLiteral("pat@example.org"), "pw1234");
            // The link makes the signed-in account the controller of the new patient account.
            h.backend.store().insertControllerLink(
                {.id = QStringLiteral("link-1"), .patientId = patientId, .controllerId = annId, .createdAt = 1});
        });
        auto* section = page.find<AccountSection>();
        QVERIFY(section);
        QTRY_VERIFY(section->portalBlock()->isVisible());
        auto* text = section->findChild<QLabel*>(QStringLiteral("account-portal-text"));
        // The block's body is the localized message filled with the portal host.
        QCOMPARE(text->text(), page.text(MessageId::stRemoteAppBody, {QStringLiteral("portal.tovaka.app")}));
        QVERIFY(section->portalButton()->isEnabled());

        // Removed in the backend store directly, so the app only learns of it when the patient
        // list is refreshed.
        page.h.backend.store().removeControllerLink(QStringLiteral("link-1"));
        page.p().patients().refresh();
        QTRY_VERIFY(!section->portalBlock()->isVisible());

        page.h.backend.store().insertControllerLink(
            {.id = QStringLiteral("link-2"), .patientId = patientId, .controllerId = annId, .createdAt = 2});
        page.p().patients().refresh();
        QTRY_VERIFY(section->portalBlock()->isVisible());
        // Signing out hides the block even though the patient link still exists.
        awaitTask(page.p().auth().logout());
        QTRY_VERIFY(!section->portalBlock()->isVisible());
    }

    void aSignedOutAccountHasNoPortalBlock() {
        Page page(false);
        auto* section = page.find<AccountSection>();
        QVERIFY(section);
        // Signed out, the e-mail label and the portal block both stay hidden.
        QVERIFY(!section->findChild<QLabel*>(QStringLiteral("account-email"))->isVisible());
        QVERIFY(!section->portalBlock()->isVisible());
    }

    // The account that set the lock code is deleted with its address and password checked: nobody could recover
    // the code any more, so it goes too. A code that nobody set keeps locking.
    void deletingTheSettersAccountTakesTheCodeAlong_data() {
        // Chooses whether the code was set by the signed-in account or stored in preferences
        // without naming one.
        QTest::addColumn<bool>("setBySignedIn");
        QTest::newRow("set by the deleted account") << true;
        QTest::newRow("set by nobody") << false;
    }

    void deletingTheSettersAccountTakesTheCodeAlong() {
        QFETCH(bool, setBySignedIn);
        Page page(true, [setBySignedIn](AppHarness& h) {
            // A code of an earlier version, which named no account.
            if (!setBySignedIn)
                h.preferences.setString(QString::fromLatin1(PinLockNotifier::kStorageKey), QStringLiteral("2468"));
        });
        // Set through the notifier, the code is tied to the signed-in account.
        if (setBySignedIn) QVERIFY(awaitTask(page.lock().setPin(QStringLiteral("2468"))));
        // Either way the notifier loads the same code before the deletion.
        QCOMPARE(awaitTask(page.lock().ensureLoaded()), std::optional<QString>(QStringLiteral("2468")));
        // Earlier toasts are dropped so the code-removed check sees only what the deletion caused.
        closeToasts();
        page.find<DeleteAccountSection>()->openButton()->click();
        auto* dialog = page.waitFor<DeleteAccountDialog>(QStringLiteral("delete-account-dialog"));
        QVERIFY(dialog);
        dialog->emailField()->setText(kEmail);
        dialog->passwordField()->setText(kPassword);
        dialog->confirmBox()->click();
        dialog->deleteButton()->click();
        QTRY_VERIFY(!page.p().auth().session());
        QTRY_VERIFY(toasts().contains(page.text(MessageId::stAccountDeleted)));
        // Only a code that nobody set keeps locking after the account goes.
        QCOMPARE(page.lock().isLocked(), !setBySignedIn);
        QCOMPARE(page.h.secureStore.values.contains(QString::fromLatin1(PinLockNotifier::kStorageKey)), !setBySignedIn);
        // The removal toast appears only when the code went with the account.
        QCOMPARE(toasts().contains(page.text(MessageId::stCodeRemoved)), setBySignedIn);
    }

    // A sync whose manifest could not be fetched reports no failed entry; the refresh must still say it failed.
    void aRefreshWithAFailedSyncSaysSo() {
        Page page(true, [](AppHarness& h) {
            // Every manifest request fails, so the sync cannot fetch its board list at all.
            h.backend.route("GET", "/sync/boards",
                            [](const FakeHttpRequest&) { return FakeHttpResponse::json(500, R"({"detail":"down"})"); });
        });
        auto* section = page.find<RefreshDataSection>();
        QVERIFY(section);
        section->button()->click();
        // Checked at once: the section turns busy and disables its button synchronously on click.
        QVERIFY(section->isBusy());
        QVERIFY(!section->button()->isEnabled());
        QTRY_VERIFY(!section->isBusy());
        // Exactly the partial-refresh toast, not the done one.
        QCOMPARE(toasts(), QStringList{page.text(MessageId::stRefreshPartial)});
    }

    void aRefreshThatWentThroughSaysSo_data() {
        QTest::addColumn<bool>("signedIn");
        // Signed out, a refresh still reports done without syncing.
        QTest::newRow("signed out: no sync") << false;
        QTest::newRow("signed in") << true;
    }

    void aRefreshThatWentThroughSaysSo() {
        QFETCH(bool, signedIn);
        Page page(signedIn);
        const int manifests = requestsTo(page.h.backend, "GET", QStringLiteral("/api/sync/boards"));
        auto* section = page.find<RefreshDataSection>();
        section->button()->click();
        QTRY_VERIFY(!section->isBusy());
        QCOMPARE(toasts(), QStringList{page.text(MessageId::stRefreshDone)});
        // A new manifest request appears only when signed in, and none signed out.
        QCOMPARE(requestsTo(page.h.backend, "GET", QStringLiteral("/api/sync/boards")) > manifests, signedIn);
    }
};

}  // namespace tovaka

// Builds the QApplication the widget tests need and runs the slots; the .moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(tovaka::TestSettingsSections)
#include "test_settings_sections.moc"
