/*
 * Tests the sign-in and sign-up form widgets through an AuthScreenFixture that supplies icons, a
 * language switch and a context, and shows the widget under test. It covers the sign-up target
 * address, as-you-type validation of the e-mail and password fields, and the password eye. It also
 * checks the direction of the eye and the edit menu in each language, the busy primary button and
 * the inline error line. The remaining tests cover the scaffold's language picker and what the
 * back key does with or without a back action. Field validation is checked against the pure
 * validator functions so field and rule agree.
 */
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "core/localization/app_localizations.h"
#include "presentation/auth/auth_choice_button.h"
#include "presentation/auth/auth_language_picker.h"
#include "presentation/auth/auth_scaffold.h"
#include "presentation/auth/auth_tab.h"
#include "presentation/auth/auth_tab_bar.h"
#include "presentation/auth/auth_text_field.h"
#include "presentation/auth/email_field.h"
#include "presentation/auth/inline_error_text.h"
#include "presentation/auth/password_field.h"
#include "presentation/auth/primary_button.h"
#include "presentation/widgets/back_intercept.h"
#include "support/auth_screen_fixture.h"
#include "support/await_task.h"

using namespace tovaka;
using tovaka::test::AuthScreenFixture;
using tovaka::test::awaitTask;

namespace {

// The English catalogue, used to compare a field's message with the validator's.
const AppLocalizations& english() { return AppLocalizations::forLanguage(AppLanguage::en); }

}  // namespace

class TestAuthFormWidgets : public QObject {
    Q_OBJECT

private slots:
    void registerTargetUriCarriesOnlyANonBlankAddress_data() {
        QTest::addColumn<AuthTab>("tab");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("location");
        // The address is trimmed, tab included, and percent-encoded, so + & = and @ become %2B %26
        // %3D %40. A blank or empty address adds no query, and the sign-in tab never carries one.
        QTest::newRow("sign-up with address") << AuthTab::registerAccount << "  ann@example.org \t"
                                              << "/register?email=ann%40example.org";
        QTest::newRow("address needing encoding") << AuthTab::registerAccount << "a+b&c=d@example.org"
                                                  << "/register?email=a%2Bb%26c%3Dd%40example.org";
        QTest::newRow("only blanks") << AuthTab::registerAccount << "   "
                                     << "/register";
        QTest::newRow("sign-up without address") << AuthTab::registerAccount << ""
                                                 << "/register";
        QTest::newRow("sign-in ignores the address") << AuthTab::login << "ann@example.org"
                                                     << "/login";
    }

    void registerTargetUriCarriesOnlyANonBlankAddress() {
        QFETCH(AuthTab, tab);
        QFETCH(QString, email);
        QFETCH(QString, location);
        QCOMPARE(registerTargetUri(tab, email), location);
    }

    void theFieldsValidateAsTyped_data() {
        QTest::addColumn<bool>("passwordField");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");  // empty: valid
        // The rows accept "@" alone and an untrimmed address, and call blanks invalid rather than
        // missing; passwords need six characters.
        QTest::newRow("empty email") << false << ""
                                     << "Email is required";
        QTest::newRow("no at sign") << false << "ann.example.org"
                                    << "Invalid email address";
        QTest::newRow("at sign alone") << false << "@"
                                       << "";
        QTest::newRow("untrimmed address") << false << " ann@example.org "
                                           << "";
        QTest::newRow("blank email") << false << "   "
                                     << "Invalid email address";
        QTest::newRow("no password") << true << ""
                                     << "At least 6 characters";
        QTest::newRow("five characters") << true << "12345"
                                         << "At least 6 characters";
        QTest::newRow("six characters") << true << "123456"
                                        << "";
    }

    void theFieldsValidateAsTyped() {
        QFETCH(bool, passwordField);
        QFETCH(QString, text);
        QFETCH(QString, error);
        AuthScreenFixture f;
        // Both field types are cast to their common base so one ternary can pick either.
        AuthTextField* field = passwordField ? static_cast<AuthTextField*>(new PasswordField(f.icons))
                                             : static_cast<AuthTextField*>(new EmailField);
        f.show(field);
        QTest::keyClicks(field->input(), text);

        // validate returns true exactly when no message is expected.
        QCOMPARE(field->validate(), error.isEmpty());

        QCOMPARE(field->errorText().value_or(QString()), error);
        // An error shows in three ways at once: the message, a visible authFieldError label and an
        // error property on the input.
        QCOMPARE(field->findChild<QLabel*>("authFieldError")->isVisible(), !error.isEmpty());
        QCOMPARE(field->input()->property("error").toBool(), !error.isEmpty());
        // The pure validator must give the same message for the same text.
        const auto validator = passwordField ? &passwordValidationError : &emailValidationError;
        QCOMPARE(validator(english(), text).value_or(QString()), error);
    }

    void thePasswordEyeShowsAndHidesTheCharacters() {
        AuthScreenFixture f;
        auto* field = new PasswordField(f.icons);
        f.show(field);
        QTest::keyClicks(field->input(), "secret-1");
        // A new password field starts obscured, with Password echo and a "Show" tooltip.
        QVERIFY(field->isObscured());
        QCOMPARE(field->input()->echoMode(), QLineEdit::Password);
        QCOMPARE(field->visibilityButton()->toolTip(), QStringLiteral("Show password"));

        QTest::mouseClick(field->visibilityButton(), Qt::LeftButton);

        QVERIFY(!field->isObscured());
        QCOMPARE(field->input()->echoMode(), QLineEdit::Normal);
        QCOMPARE(field->visibilityButton()->toolTip(), QStringLiteral("Hide password"));
        // Toggling the eye changes only how the text is drawn, not the text itself.
        QCOMPARE(field->text(), QStringLiteral("secret-1"));

        QTest::mouseClick(field->visibilityButton(), Qt::LeftButton);

        QVERIFY(field->isObscured());
        QCOMPARE(field->visibilityButton()->toolTip(), QStringLiteral("Show password"));
    }

    void theEyeSitsAtTheEndOfTheInterfaceDirection_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<bool>("atRight");
        // The eye sits at the right in English and at the left in Hebrew, while the input itself
        // stays left to right.
        QTest::newRow("English") << AppLanguage::en << true;
        QTest::newRow("Hebrew") << AppLanguage::he << false;
    }

    void theEyeSitsAtTheEndOfTheInterfaceDirection() {
        QFETCH(AppLanguage, language);
        QFETCH(bool, atRight);
        AuthScreenFixture f;
        f.setLanguage(language);
        auto* field = new PasswordField(f.icons);
        f.show(field);

        const QRect eye = field->visibilityButton()->geometry();
        // A centre past half the input's width means the eye sits at the right.
        QCOMPARE(eye.center().x() > field->input()->width() / 2, atRight);
        QCOMPARE(field->input()->layoutDirection(), Qt::LeftToRight);
    }

    void theInputMenuFollowsTheInterfaceDirection_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<bool>("passwordField");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("English e-mail") << AppLanguage::en << false << Qt::LeftToRight;
        QTest::newRow("Hebrew e-mail") << AppLanguage::he << false << Qt::RightToLeft;
        QTest::newRow("Arabic e-mail") << AppLanguage::ar << false << Qt::RightToLeft;
        QTest::newRow("Hebrew password") << AppLanguage::he << true << Qt::RightToLeft;
    }

    // The text reads left to right, but the edit menu speaks the interface's language: laid out left to right,
    // its Hebrew or Arabic labels run into the shortcut column.
    void theInputMenuFollowsTheInterfaceDirection() {
        QFETCH(AppLanguage, language);
        QFETCH(bool, passwordField);
        QFETCH(Qt::LayoutDirection, direction);
        AuthScreenFixture f;
        f.setLanguage(language);
        AuthTextField* field = passwordField ? static_cast<AuthTextField*>(new PasswordField(f.icons))
                                             : static_cast<AuthTextField*>(new EmailField);
        f.show(field);
        QLineEdit* input = field->input();
        QTest::keyClicks(input, "ann@example.org");

        // A mouse context-menu request 10 px in at mid height, sent straight to the input so the
        // menu opens from it.
        const QPoint at(10, input->height() / 2);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, input->mapToGlobal(at));
        QCoreApplication::sendEvent(input, &request);

        // The menu is read as the active popup; QPointer turns null once it is deleted.
        QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // At least five entries shows this is the full edit menu.
        QVERIFY(menu->actions().size() >= 5);
        QCOMPARE(menu->layoutDirection(), direction);
        QCOMPARE(input->layoutDirection(), Qt::LeftToRight);
        menu->close();
        // QTRY waits for the closed menu to be deleted, which the null QPointer shows.
        QTRY_VERIFY(!menu);
    }

    void aBusyPrimaryButtonIgnoresPresses() {
        AuthScreenFixture f;
        auto* button = new PrimaryButton;
        button->setText("Sign in");
        f.show(button);
        QSignalSpy clicks(button, &QAbstractButton::clicked);

        // While busy the button is disabled, so neither a click nor Space emits clicked, and its
        // height stays kHeight.
        button->setBusy(true);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicks.count(), 0);
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->height(), PrimaryButton::kHeight);

        button->setBusy(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);

        // A button that is not pressable ignores clicks even when it is not busy.
        button->setPressable(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    void theErrorLineTakesNoSpaceWithoutAMessage_data() {
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<bool>("visible");
        QTest::newRow("none") << std::optional<QString>() << false;
        // An empty message hides the line just as no message does.
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("message") << std::optional<QString>("Incorrect sign-in details") << true;
    }

    void theErrorLineTakesNoSpaceWithoutAMessage() {
        QFETCH(std::optional<QString>, message);
        QFETCH(bool, visible);
        AuthScreenFixture f;
        auto* holder = new QWidget;
        auto* line = new InlineErrorText(holder);
        f.show(holder);

        line->setMessage(message);

        QCOMPARE(line->isVisible(), visible);
        QCOMPARE(line->text(), visible ? *message : QString());
        // The text format is plain, so a message is never read as markup.
        QCOMPARE(line->textFormat(), Qt::PlainText);
    }

    void thePickerSwitchesTheLanguageAndTheHeadingFollows() {
        AuthScreenFixture f;
        // The fixture follows the stored language, so a pick reaches the scaffold.
        f.followStoredLanguage();
        auto* scaffold = new AuthScaffold(f.context);
        scaffold->setShowLanguagePicker(true);
        f.show(scaffold);
        AuthLanguagePicker* picker = scaffold->languagePicker();
        // In English the title uses the SuezOne family at 28 px.
        QCOMPARE(scaffold->titleLabel()->text(), QStringLiteral("Tovaka"));
        QCOMPARE(scaffold->titleLabel()->font().family(), QStringLiteral("SuezOne"));
        QCOMPARE(scaffold->titleLabel()->font().pixelSize(), 28);
        QVERIFY(picker->optionButton(AppLanguage::en)->isCurrent());
        QCOMPARE(picker->accessibleName(), QStringLiteral("Language"));

        QTest::mouseClick(picker->optionButton(AppLanguage::ar), Qt::LeftButton);

        // QTRY waits for the switch to finish. In Arabic the title becomes the Arabic text in the
        // Lalezar family, only the Arabic option is marked current, and the scaffold turns right
        // to left.
        QTRY_COMPARE(scaffold->titleLabel()->text(), QStringLiteral("طوفاكا"));
        QCOMPARE(scaffold->titleLabel()->font().family(), QStringLiteral("Lalezar"));
        QVERIFY(picker->optionButton(AppLanguage::ar)->isCurrent());
        QVERIFY(!picker->optionButton(AppLanguage::en)->isCurrent());
        QVERIFY(!picker->optionButton(AppLanguage::he)->isCurrent());
        QVERIFY(scaffold->isRightToLeft());

        QTest::mouseClick(picker->optionButton(AppLanguage::he), Qt::LeftButton);

        // Hebrew brings the Hebrew title and the SuezOne family back.
        QTRY_COMPARE(scaffold->titleLabel()->text(), QStringLiteral("טוֹבָקָה"));
        QCOMPARE(scaffold->titleLabel()->font().family(), QStringLiteral("SuezOne"));
    }

    void theCurrentLanguageOptionDoesNothing() {
        AuthScreenFixture f;
        auto* picker = new AuthLanguagePicker(f.languageSwitch, f.icons);
        f.show(picker);
        // fadeChanged is the signal this test treats as a language switch starting.
        QSignalSpy cover(&f.languageSwitch, &LanguageSwitch::fadeChanged);

        // Picking the language already in use starts no switch.
        QTest::mouseClick(picker->optionButton(AppLanguage::en), Qt::LeftButton);

        QCOMPARE(cover.count(), 0);
        // Each option is named in its own language, and the Arabic one is laid out right to left.
        QCOMPARE(picker->optionButton(AppLanguage::en)->text(), QStringLiteral("English"));
        QCOMPARE(picker->optionButton(AppLanguage::he)->text(), QStringLiteral("עברית"));
        QCOMPARE(picker->optionButton(AppLanguage::ar)->text(), QStringLiteral("العربية"));
        QCOMPARE(picker->optionButton(AppLanguage::ar)->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(picker->optionButton(AppLanguage::en)->layoutDirection(), Qt::LeftToRight);
    }

    void withoutABackActionTheBackKeyAsksToLeave() {
        AuthScreenFixture f;
        auto* scaffold = new AuthScaffold(f.context);
        f.show(scaffold);
        // Without setOnBack there is no back button and the top bar is hidden.
        QVERIFY(!scaffold->backButton());
        QVERIFY(!scaffold->findChild<QFrame*>("authTopBar")->isVisible());

        QTest::keyClick(scaffold, Qt::Key_Escape);

        // Escape then opens the back intercept's exit dialog.
        QVERIFY(scaffold->backIntercept()->exitDialog());
    }

    void aBackActionGetsAnArrowAndTheBackKey() {
        AuthScreenFixture f;
        auto* scaffold = new AuthScaffold(f.context);
        int backs = 0;
        scaffold->setOnBack([&backs] { ++backs; });
        scaffold->setTitle(QStringLiteral("Password recovery"));
        f.show(scaffold);
        QVERIFY(scaffold->backButton()->isVisible());
        QCOMPARE(scaffold->backButton()->accessibleName(), QStringLiteral("Back"));
        QCOMPARE(scaffold->titleLabel()->text(), QStringLiteral("Password recovery"));

        // The arrow and Escape each call the back action once, and no exit dialog opens.
        QTest::mouseClick(scaffold->backButton(), Qt::LeftButton);
        QTest::keyClick(scaffold, Qt::Key_Escape);

        QCOMPARE(backs, 2);
        QVERIFY(!scaffold->backIntercept()->exitDialog());
    }
};

QTEST_MAIN(TestAuthFormWidgets)
#include "test_auth_form_widgets.moc"
