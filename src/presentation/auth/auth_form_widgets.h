#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "domain/entities/enums.h"
#include "presentation/auth/auth_screen_context.h"

class QLineEdit;
class QScrollArea;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace tovaka {

class AppLocalizations;
class BackIntercept;

// The fixed colours of the account screens' controls (the rest follows the theme).
namespace auth_colors {
inline constexpr QRgb kBrand = 0xFF7CB67C;
inline constexpr QRgb kScreenBackground = 0xFFFAF8F5;
inline constexpr QRgb kFrame = 0xFFE0E0E0;
inline constexpr QRgb kSecondaryText = 0xFF636E72;
inline constexpr QRgb kError = 0xFFEF5350;
}  // namespace auth_colors

enum class AuthTab { login, registerAccount };

// "/login" or "/register".
QString authTabLocation(AuthTab tab);

// For the sign-up tab with an address that is not blank: "/register?email=<trimmed address>"; otherwise the
// tab's own location.
QString registerTargetUri(AuthTab tab, const QString& email = {});

// The e-mail rule: required, and it must contain "@" (the text is tested as typed, not trimmed).
std::optional<QString> emailValidationError(const AppLocalizations& l10n, const QString& text);
// The password rule of sign-in and sign-up alike: at least 6 characters.
std::optional<QString> passwordValidationError(const AppLocalizations& l10n, const QString& text);

// A painted option button: filled with the brand colour when current, else framed or plain. The tabs and the
// language options.
class AuthChoiceButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Idle { framed, transparent };

    AuthChoiceButton(Idle idle, QWidget* parent = nullptr);

    void setCurrent(bool current);
    bool isCurrent() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    Idle idle_;
};

// The sign-in / sign-up switch. A tap on the other tab replaces the location with that tab's; the current tab
// does nothing.
class AuthTabBar : public QFrame {
    Q_OBJECT
public:
    AuthTabBar(AuthTab tab, AppRouter& router, QWidget* parent = nullptr);

    AuthTab tab() const { return tab_; }
    AuthChoiceButton* tabButton(AuthTab tab) const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void choose(AuthTab tab);

    AuthTab tab_;
    AppRouter& router_;
    AuthChoiceButton* login_;
    AuthChoiceButton* register_;
};

// A labelled one-line input with a validator. The error under it shows from validate() until the next
// validate(), and follows a change of the UI language. The text is always laid out left to right.
class AuthTextField : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const AppLocalizations&, const QString&)>;

    QLineEdit* input() const { return input_; }
    QString text() const;
    void setText(const QString& text);

    // Runs the validator on the current text and shows its message; true when valid.
    bool validate();
    // The message shown under the field, if any.
    std::optional<QString> errorText() const;

protected:
    AuthTextField(Validator validator, QWidget* parent);
    void changeEvent(QEvent* event) override;
    virtual QString labelText(const AppLocalizations& l10n) const = 0;
    void retranslate();

private:
    void showError();

    Validator validator_;
    QLabel* label_;
    QLineEdit* input_;
    QLabel* error_;
    std::optional<QString> validatedText_;  // set while a validation failure is shown
};

class EmailField : public AuthTextField {
    Q_OBJECT
public:
    explicit EmailField(QWidget* parent = nullptr);

protected:
    QString labelText(const AppLocalizations& l10n) const override;
};

// Hidden characters at first; the eye button at the field's end shows and hides them again.
class PasswordField : public AuthTextField {
    Q_OBJECT
public:
    PasswordField(const AppIcons& icons, QWidget* parent = nullptr);

    bool isObscured() const { return obscured_; }
    QToolButton* visibilityButton() const { return toggle_; }

protected:
    QString labelText(const AppLocalizations& l10n) const override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle();
    void refreshToggle();
    void placeToggle();

    const AppIcons& icons_;
    QToolButton* toggle_;
    bool obscured_ = true;
};

// The form's main action: 48 high, brand filled. While busy it ignores presses and shows a white ring instead
// of its label.
class PrimaryButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    explicit PrimaryButton(QWidget* parent = nullptr);
    ~PrimaryButton() override;

    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // False: disabled regardless of busy (e.g. nothing to act on).
    void setPressable(bool pressable);
    bool isPressable() const { return pressable_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshEnabled();

    bool busy_ = false;
    bool pressable_ = true;
    QVariantAnimation* spin_;
};

// The error line under a form: takes no space without a message.
class InlineErrorText : public QLabel {
    Q_OBJECT
public:
    explicit InlineErrorText(QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
    std::optional<QString> message() const;
};

// Hebrew, Arabic and English, each under its own name; a tap on another language switches the UI language.
class AuthLanguagePicker : public QWidget {
    Q_OBJECT
public:
    AuthLanguagePicker(LanguageSwitch& languageSwitch, const AppIcons& icons, QWidget* parent = nullptr);

    AuthChoiceButton* optionButton(AppLanguage language) const;
    AppLanguage currentLanguage() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void choose(AppLanguage language);

    LanguageSwitch& languageSwitch_;
    const AppIcons& icons_;
    QLabel* globe_;
    AuthChoiceButton* hebrew_;
    AuthChoiceButton* arabic_;
    AuthChoiceButton* english_;
};

// The frame of every account screen: a centred card with the title (the brand name unless a title is set),
// the optional subtitle and tabs, and the form; the optional language picker under it. Without a back action
// there is no top bar and the system back action asks whether to leave the app.
class AuthScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kTitlePixelSize = 28;

    AuthScaffold(const AuthScreenContext& context, QWidget* parent = nullptr);

    // Nothing: the brand name of the UI language.
    void setTitle(const std::optional<QString>& title);
    void setSubtitle(const std::optional<QString>& subtitle);
    void setTab(std::optional<AuthTab> tab);
    void setShowLanguagePicker(bool show);
    void setOnBack(std::function<void()> onBack);
    // Takes the form; a previous one is deleted.
    void setChild(QWidget* child);

    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    // Null without a tab.
    AuthTabBar* tabBar() const { return tabBar_; }
    // Null without the picker.
    AuthLanguagePicker* languagePicker() const { return picker_; }
    // Null without a back action.
    QToolButton* backButton() const { return backButton_; }
    BackIntercept* backIntercept() const { return backIntercept_; }
    QWidget* child() const { return child_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshTitle();
    void refreshBackButton();

    AuthScreenContext context_;
    std::optional<QString> titleText_;
    std::function<void()> onBack_;
    BackIntercept* backIntercept_;
    QFrame* topBar_;
    QToolButton* backButton_ = nullptr;
    QScrollArea* scroll_;
    QWidget* card_;
    QVBoxLayout* cardLayout_;
    QVBoxLayout* columnLayout_;
    QLabel* title_;
    QLabel* subtitle_;
    QWidget* subtitleGap_;
    QWidget* tabGap_;
    AuthTabBar* tabBar_ = nullptr;
    QPointer<QWidget> child_;
    QWidget* pickerGap_;
    AuthLanguagePicker* picker_ = nullptr;
};

// A centred plain-text message with one primary button under it: what a form turns into once it is sent.
class AuthMessageView : public QWidget {
    Q_OBJECT
public:
    // `name` names the view; its text and button are "<name>Text" and the given button name.
    AuthMessageView(const QString& name, const QString& buttonName, QWidget* parent = nullptr);

    QLabel* text() const { return text_; }
    PrimaryButton* button() const { return button_; }

private:
    QLabel* text_;
    PrimaryButton* button_;
};

}  // namespace tovaka
