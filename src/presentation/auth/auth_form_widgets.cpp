/*
 * Builds the shared pieces of the sign-in and registration screens: AuthScaffold lays out a top
 * bar, a centred scrolling column and a card that hosts a title, an optional AuthTabBar, a form
 * child and an optional AuthLanguagePicker below it. The tab bar and the picker are rows of
 * AuthChoiceButtons. A tab click asks the AppRouter to navigate, and a language click asks
 * LanguageSwitch. Neither one moves its own mark when clicked. The fields, the PrimaryButton and
 * InlineErrorText keep their state as flags, a rejected text or a message. Each widget redraws or
 * retranslates from that state on LocaleChange, PaletteChange or LayoutDirectionChange.
 */
#include "presentation/auth/auth_form_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/localization/brand.h"
#include "core/localization/l10n.h"
#include "core/theme/app_palette_context.h"
#include "core/utils/text_script.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/route_location.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/back_intercept.h"
#include "presentation/widgets/language_switch.h"

namespace tovaka {

namespace {

constexpr int kChoiceHeight = 44;
constexpr int kChoiceRadius = 8;
constexpr int kChoicePaddingX = 8;
constexpr int kPrimaryRadius = 8;
// Diameter of the busy spinner; paintEvent draws the arc in a square 2 pixels smaller, so the
// 2-pixel pen stays within 18.
constexpr int kRingSize = 18;
constexpr int kIconSize = 22;

// The fallback family supplies the glyphs that the text family lacks.
QFont controlFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setFamilies({QString(kTextFontFamily), QString(kFallbackFontFamily)});
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Sets only the text colour for the given selector, with alpha kept by the #AARRGGBB form; e.g.
// QLabel and opaque red give "QLabel { color: #ffff0000; }".
QString colorSheet(const char* type, QColor color) {
    return QStringLiteral("%1 { color: %2; }").arg(QLatin1String(type), color.name(QColor::HexArgb));
}

// Applies the style again so that a changed dynamic property, such as the input's error flag, is
// picked up by style sheet selectors that test it.
void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// The column of the scaffold: as wide as the room allows, up to the maximum width.
class MaxWidthColumn : public QWidget {
public:
    explicit MaxWidthColumn(QWidget* parent) : QWidget(parent) { setMaximumWidth(AuthScaffold::kMaxWidth); }
    // Asks for at least kMaxWidth, so the column takes the full maximum when there is room and
    // narrows only when the scaffold is narrower.
    QSize sizeHint() const override {
        QSize size = QWidget::sizeHint();
        size.setWidth(std::max(size.width(), AuthScaffold::kMaxWidth));
        return size;
    }
};

// The card around the form: the palette's card colour, corners 16, a faint shadow (a frame in high contrast).
class AuthCard : public QWidget {
public:
    explicit AuthCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& colors = AppPaletteContext::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset 1 on three sides and 2 at the bottom, which leaves room for the shadow copy drawn
        // 1 pixel lower.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
        // High contrast draws a 2-pixel border in place of the shadow and stops there.
        if (colors.isHighContrast) {
            painter.setPen(QPen(colors.border, 2));
            painter.setBrush(colors.card);
            painter.drawRoundedRect(box, 16, 16);
            return;
        }
        painter.setPen(Qt::NoPen);
        // Black at alpha 20, drawn 1 pixel lower and then covered by the card, so only a 1-pixel
        // sliver shows under the bottom edge.
        painter.setBrush(QColor(0, 0, 0, 20));
        painter.drawRoundedRect(box.translated(0, 1), 16, 16);
        painter.setBrush(colors.card);
        painter.drawRoundedRect(box, 16, 16);
    }
};

// A spacer widget rather than layout spacing, so that it can be hidden together with the control
// it separates; it passes mouse events through to whatever lies beneath.
QWidget* gap(int height, QWidget* parent) {
    auto* spacer = new QWidget(parent);
    spacer->setFixedHeight(height);
    spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
    return spacer;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Locations and validators

QString authTabLocation(AuthTab tab) {
    // Any tab other than login maps to /register.
    return tab == AuthTab::login ? QStringLiteral("/login") : QStringLiteral("/register");
}

QString registerTargetUri(AuthTab tab, const QString& email) {
    const QString trimmed = email.trimmed();
    if (tab != AuthTab::registerAccount || trimmed.isEmpty()) return authTabLocation(tab);
    return locationWithQuery(authTabLocation(tab), {{QStringLiteral("email"), trimmed}});
}

// Checks only for presence and an @ sign, without trimming; e.g. "" is required, "ab" and "   "
// are invalid, and "a@" passes.
std::optional<QString> emailValidationError(const AppLocalizations& l10n, const QString& text) {
    if (text.isEmpty()) return l10n.authEmailRequired();
    if (!text.contains(QLatin1Char('@'))) return l10n.authEmailInvalid();
    return std::nullopt;
}

std::optional<QString> passwordValidationError(const AppLocalizations& l10n, const QString& text) {
    // Counts UTF-16 code units: five characters fail and six pass.
    if (text.size() < 6) return l10n.authPasswordMinLength();
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------------------
// AuthChoiceButton

AuthChoiceButton::AuthChoiceButton(Idle idle, QWidget* parent) : QAbstractButton(parent), idle_(idle) {
    // Same setup as the standalone choice button: checkable for the current state, with a fixed
    // height and an expanding width.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AuthChoiceButton::setCurrent(bool current) {
    setChecked(current);
    update();
}

QSize AuthChoiceButton::sizeHint() const {
    const QFontMetrics metrics(controlFont(16, QFont::Bold));
    return {metrics.horizontalAdvance(text()) + 2 * kChoicePaddingX, kChoiceHeight};
}

QSize AuthChoiceButton::minimumSizeHint() const { return {2 * kChoicePaddingX, kChoiceHeight}; }

void AuthChoiceButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool current = isCurrent();
    if (current) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(auth_colors::kBrand));
        painter.drawRoundedRect(box, kChoiceRadius, kChoiceRadius);
    } else if (idle_ == Idle::framed) {
        painter.setPen(QPen(QColor::fromRgba(auth_colors::kFrame), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box, kChoiceRadius, kChoiceRadius);
    }
    if (isDown() && !current) {
        painter.setPen(Qt::NoPen);
        // Black at alpha 16 darkens the pressed button whatever lies under it.
        painter.setBrush(QColor(0, 0, 0, 16));
        painter.drawRoundedRect(box, kChoiceRadius, kChoiceRadius);
    }
    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgba(auth_colors::kBrand).darker(140), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kChoiceRadius, kChoiceRadius);
    }
    painter.setFont(controlFont(16, current ? QFont::Bold : QFont::Medium));
    // White text on the brand fill when current, secondary text otherwise.
    painter.setPen(current ? QColor(Qt::white) : QColor::fromRgba(auth_colors::kSecondaryText));
    const QRect textBox = rect().adjusted(kChoicePaddingX, 0, -kChoicePaddingX, 0);
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
}

// ---------------------------------------------------------------------------------------------------------------
// AuthTabBar

AuthTabBar::AuthTabBar(AuthTab tab, AppRouter& router, QWidget* parent)
    : QFrame(parent),
      tab_(tab),
      router_(router),
      login_(new AuthChoiceButton(AuthChoiceButton::Idle::transparent, this)),
      register_(new AuthChoiceButton(AuthChoiceButton::Idle::transparent, this)) {
    setObjectName(QStringLiteral("authTabBar"));
    login_->setObjectName(QStringLiteral("authTabLogin"));
    register_->setObjectName(QStringLiteral("authTabRegister"));
    auto* layout = new QHBoxLayout(this);
    // A 4-pixel inset keeps the buttons inside the rounded outline that paintEvent draws.
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    // Equal stretch splits the bar into two equal halves.
    layout->addWidget(login_, 1);
    layout->addWidget(register_, 1);
    // The mark is set once from the constructor's tab. A click does not move it, since the buttons
    // don't toggle; the bar only navigates.
    login_->setCurrent(tab == AuthTab::login);
    register_->setCurrent(tab == AuthTab::registerAccount);
    connect(login_, &QAbstractButton::clicked, this, [this] { choose(AuthTab::login); });
    connect(register_, &QAbstractButton::clicked, this, [this] { choose(AuthTab::registerAccount); });
    // Sets the labels now, so the buttons have text and size hints before they are first shown.
    retranslate();
}

// Any tab other than login returns the register button.
AuthChoiceButton* AuthTabBar::tabButton(AuthTab tab) const { return tab == AuthTab::login ? login_ : register_; }

void AuthTabBar::choose(AuthTab tab) {
    // A click on the tab already shown does nothing. Any other click navigates to that tab's
    // location built by registerTargetUri.
    if (tab == tab_) return;
    router_.go(registerTargetUri(tab));
}

void AuthTabBar::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    login_->setText(l10n.authSignIn());
    register_->setText(l10n.authSignUp());
}

void AuthTabBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) retranslate();
    QFrame::changeEvent(event);
}

// Draws an outlined pill with corner radius 12 on the screen background, behind the transparent
// tab buttons.
void AuthTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(auth_colors::kFrame), 1));
    painter.setBrush(QColor::fromRgba(auth_colors::kScreenBackground));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---------------------------------------------------------------------------------------------------------------
// AuthTextField

AuthTextField::AuthTextField(Validator validator, QWidget* parent)
    : QWidget(parent),
      validator_(std::move(validator)),
      label_(new QLabel(this)),
      input_(new QLineEdit(this)),
      error_(new QLabel(this)) {
    // Stacks label, input and error 4 pixels apart, with no outer margin.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    label_->setObjectName(QStringLiteral("authFieldLabel"));
    label_->setTextFormat(Qt::PlainText);
    input_->setObjectName(QStringLiteral("authFieldInput"));
    // Addresses and passwords read left to right whatever the interface language.
    input_->setLayoutDirection(Qt::LeftToRight);
    // The label's mnemonic moves focus to the input.
    label_->setBuddy(input_);
    error_->setObjectName(QStringLiteral("authFieldError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    // Stays hidden until validate records a rejected text.
    error_->hide();
    layout->addWidget(label_);
    layout->addWidget(input_);
    layout->addWidget(error_);
}

QString AuthTextField::text() const { return input_->text(); }

void AuthTextField::setText(const QString& text) { input_->setText(text); }

// Runs the validator on the current text. A failure stores the rejected text itself in
// validatedText_, and a pass clears it. showError redraws in both cases; e.g. password "abc"
// stores "abc" and returns false.
bool AuthTextField::validate() {
    const bool valid = !validator_(AppLocalizations::of(this), input_->text());
    validatedText_ = valid ? std::nullopt : std::optional<QString>(input_->text());
    showError();
    return valid;
}

// Runs the validator again on the stored text with the current localizations, so the message
// follows a language change. Editing the input leaves the message as it is until validate runs
// again.
std::optional<QString> AuthTextField::errorText() const {
    if (!validatedText_) return std::nullopt;
    return validator_(AppLocalizations::of(this), *validatedText_);
}

void AuthTextField::showError() {
    const std::optional<QString> message = errorText();
    error_->setText(message.value_or(QString()));
    // The colour is read from the palette on each call, so a PaletteChange that passes through
    // retranslate repaints the error in the new colour.
    error_->setStyleSheet(colorSheet("QLabel", AppPaletteContext::colors(this).error));
    error_->setVisible(message.has_value());
    // Sets the dynamic error property; repolish makes style sheet selectors on that property take
    // effect.
    input_->setProperty("error", message.has_value());
    repolish(input_);
}

// Label, accessible name and any shown error all come from the current localizations.
void AuthTextField::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    label_->setText(labelText(l10n));
    input_->setAccessibleName(labelText(l10n));
    showError();
}

void AuthTextField::changeEvent(QEvent* event) {
    // PaletteChange also retranslates, because showError takes the error colour from the palette.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
    QWidget::changeEvent(event);
}

// retranslate runs here, once the EmailField object exists, so labelText yields the email label.
EmailField::EmailField(QWidget* parent) : AuthTextField(&emailValidationError, parent) {
    input()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    retranslate();
}

QString EmailField::labelText(const AppLocalizations& l10n) const { return l10n.authEmailLabel(); }

// ---------------------------------------------------------------------------------------------------------------
// PasswordField

PasswordField::PasswordField(const AppIcons& icons, QWidget* parent)
    : AuthTextField(&passwordValidationError, parent), icons_(icons), toggle_(new QToolButton(input())) {
    input()->setEchoMode(QLineEdit::Password);
    input()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                 Qt::ImhNoAutoUppercase);
    toggle_->setObjectName(QStringLiteral("passwordVisibilityToggle"));
    toggle_->setAutoRaise(true);
    toggle_->setCursor(Qt::PointingHandCursor);
    toggle_->setFocusPolicy(Qt::TabFocus);
    toggle_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(toggle_, &QToolButton::clicked, this, &PasswordField::toggle);
    // Watches the edit's resizes so the eye follows its size.
    input()->installEventFilter(this);
    // Order matters: the label and the error come first, then the toggle's icon and tip, then its
    // geometry.
    retranslate();
    refreshToggle();
    placeToggle();
}

QString PasswordField::labelText(const AppLocalizations& l10n) const { return l10n.authPasswordLabel(); }

// Flips obscured_ and the echo mode together, then swaps the icon and the tip to match.
void PasswordField::toggle() {
    obscured_ = !obscured_;
    input()->setEchoMode(obscured_ ? QLineEdit::Password : QLineEdit::Normal);
    refreshToggle();
}

void PasswordField::refreshToggle() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // The tip names the action a click takes: while the text is hidden it offers to show it.
    const QString tip = obscured_ ? l10n.authShowPassword() : l10n.authHidePassword();
    toggle_->setToolTip(tip);
    toggle_->setAccessibleName(tip);
    toggle_->setIcon(icons_.icon(obscured_ ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                 AppPaletteContext::colors(this).textSecondary));
    toggle_->setIconSize(QSize(kIconSize, kIconSize));
}

void PasswordField::placeToggle() {
    QLineEdit* edit = input();
    // The eye is 4 pixels shorter than the edit, kept within 24 to 40. e.g. height 36 gives side
    // 32 and y 2, and height 50 gives side 40 and y 5.
    const int side = std::clamp(edit->height() - 4, 24, 40);
    const int y = (edit->height() - side) / 2;
    // The eye sits at the end of the interface direction, while the text itself stays left to right.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Left to right, the eye sits 4 from the right edge; e.g. width 300 and side 32 give x 264.
    const int x = rtl ? 4 : edit->width() - side - 4;
    toggle_->setGeometry(x, y, side, side);
    // Reserves side plus 4 pixels on the eye's side, e.g. 36 for side 32, so typed text never runs
    // under the eye.
    edit->setTextMargins(rtl ? side + 4 : 0, 0, rtl ? 0 : side + 4, 0);
}

void PasswordField::changeEvent(QEvent* event) {
    // The base handler runs first so that label and error are retranslated; then the eye's icon
    // and tip update, and a direction change moves the eye.
    AuthTextField::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) refreshToggle();
    if (event->type() == QEvent::LayoutDirectionChange) placeToggle();
}

bool PasswordField::eventFilter(QObject* watched, QEvent* event) {
    // Returns the base result, so the resize still reaches the edit.
    if (watched == input() && event->type() == QEvent::Resize) placeToggle();
    return AuthTextField::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------------
// PrimaryButton

PrimaryButton::PrimaryButton(QWidget* parent) : QAbstractButton(parent), spin_(new QVariantAnimation(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One turn from 0 to 360 degrees per second, with a loop count of -1 so it repeats until
    // stopped; each new value repaints.
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(1000);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

PrimaryButton::~PrimaryButton() = default;

void PrimaryButton::setBusy(bool busy) {
    // Repeated calls with the same state do nothing, so the spinner isn't restarted.
    if (busy_ == busy) return;
    busy_ = busy;
    if (busy_) {
        spin_->start();
    } else {
        spin_->stop();
    }
    // Busy disables the button, which blocks a second submit by click or keyboard.
    refreshEnabled();
    update();
}

void PrimaryButton::setPressable(bool pressable) {
    pressable_ = pressable;
    refreshEnabled();
}

void PrimaryButton::refreshEnabled() {
    // Enabled only when pressable and not busy; the cursor follows the enabled state.
    setEnabled(pressable_ && !busy_);
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize PrimaryButton::sizeHint() const {
    const QFontMetrics metrics(controlFont(16, QFont::DemiBold));
    // Adds 24 pixels on each side of the label at the fixed height kHeight.
    return {metrics.horizontalAdvance(text()) + 48, kHeight};
}

// A kHeight square, enough room for the busy spinner.
QSize PrimaryButton::minimumSizeHint() const { return {kHeight, kHeight}; }

void PrimaryButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Busy keeps the brand fill so that the white ring stays visible; a button with nothing to do is grey.
    QColor fill = QColor::fromRgba(auth_colors::kBrand);
    QColor ink = Qt::white;
    if (!pressable_) {
        // Only a button that isn't pressable turns grey, with translucent black fill and text.
        fill = QColor(0, 0, 0, 31);
        ink = QColor(0, 0, 0, 97);
    } else if (isDown()) {
        // A press darkens the brand fill to 112 percent darkness.
        fill = fill.darker(112);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kPrimaryRadius, kPrimaryRadius);
    // No focus ring while disabled, which includes busy.
    if (hasFocus() && isEnabled()) {
        painter.setPen(QPen(QColor::fromRgba(auth_colors::kBrand).darker(150), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kPrimaryRadius, kPrimaryRadius);
    }
    if (busy_) {
        // An 18-pixel square centred and inset by 1 on each side, so 16 by 16. e.g. 300 by 48
        // gives x 142, y 16.
        const QRectF ring(width() / 2.0 - kRingSize / 2.0 + 1, height() / 2.0 - kRingSize / 2.0 + 1, kRingSize - 2,
                          kRingSize - 2);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt takes arc angles in sixteenths of a degree. A negated start turns the arc clockwise
        // as the value grows; e.g. 90 degrees gives -1440. The 270-degree span leaves a quarter
        // gap.
        const int start = -static_cast<int>(spin_->currentValue().toDouble() * 16);
        painter.drawArc(ring, start, 270 * 16);
        // While busy, the label is not drawn.
        return;
    }
    painter.setPen(ink);
    painter.setFont(controlFont(16, QFont::DemiBold));
    // 12 pixels of padding on each side, with the text elided to fit.
    const QRect textBox = rect().adjusted(12, 0, -12, 0);
    painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
}

// ---------------------------------------------------------------------------------------------------------------
// InlineErrorText

InlineErrorText::InlineErrorText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(0, 8, 0, 0);
    setStyleSheet(colorSheet("QLabel", QColor::fromRgba(auth_colors::kError)));
    hide();
}

void InlineErrorText::setMessage(const std::optional<QString>& message) {
    // An empty string counts as no message, so the label is hidden.
    const bool shown = message && !message->isEmpty();
    setText(shown ? *message : QString());
    setVisible(shown);
}

// The message is read back from the label text, so an empty label gives nullopt.
std::optional<QString> InlineErrorText::message() const {
    if (text().isEmpty()) return std::nullopt;
    return text();
}

// ---------------------------------------------------------------------------------------------------------------
// AuthLanguagePicker

AuthLanguagePicker::AuthLanguagePicker(LanguageSwitch& languageSwitch, const AppIcons& icons, QWidget* parent)
    : QWidget(parent),
      languageSwitch_(languageSwitch),
      icons_(icons),
      globe_(new QLabel(this)),
      hebrew_(new AuthChoiceButton(AuthChoiceButton::Idle::framed, this)),
      arabic_(new AuthChoiceButton(AuthChoiceButton::Idle::framed, this)),
      english_(new AuthChoiceButton(AuthChoiceButton::Idle::framed, this)) {
    setObjectName(QStringLiteral("authLanguagePicker"));
    globe_->setObjectName(QStringLiteral("authLanguageGlobe"));
    globe_->setFixedSize(kIconSize, kIconSize);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The globe comes first, then the three options, each after 8 pixels of spacing and with equal
    // stretch.
    layout->addWidget(globe_, 0, Qt::AlignVCenter);
    const std::pair<AuthChoiceButton*, AppLanguage> options[] = {
        {hebrew_, AppLanguage::he}, {arabic_, AppLanguage::ar}, {english_, AppLanguage::en}};
    for (const auto& [button, language] : options) {
        // Each option shows its language's own name, which stays the same whatever the interface
        // language.
        const QString name = languageNativeName(language);
        button->setObjectName(QStringLiteral("authLanguage_") + languageCode(language));
        button->setText(name);
        button->setAccessibleName(name);
        // Each name reads in its own script's direction.
        button->setLayoutDirection(detectScript(name) == TextScript::latinOrOther ? Qt::LeftToRight : Qt::RightToLeft);
        layout->addSpacing(8);
        layout->addWidget(button, 1);
        // The language is captured by value, one copy per button.
        connect(button, &QAbstractButton::clicked, this, [this, language = language] { choose(language); });
    }
    refresh();
}

AuthChoiceButton* AuthLanguagePicker::optionButton(AppLanguage language) const {
    switch (language) {
        case AppLanguage::he:
            return hebrew_;
        case AppLanguage::ar:
            return arabic_;
        case AppLanguage::en:
            return english_;
    }
    // A value outside the three cases falls back to the Hebrew button.
    return hebrew_;
}

// Read from the widget on each call rather than stored, so refresh sees the language currently in
// effect.
AppLanguage AuthLanguagePicker::currentLanguage() const { return brandLanguageOf(this); }

void AuthLanguagePicker::refresh() {
    const AppLanguage current = currentLanguage();
    for (AppLanguage language : {AppLanguage::he, AppLanguage::ar, AppLanguage::en}) {
        AuthChoiceButton* button = optionButton(language);
        button->setCurrent(language == current);
        // The current option gets an arrow cursor, since choose ignores a click on it.
        button->setCursor(language == current ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
    setAccessibleName(AppLocalizations::of(this).authLanguageLabel());
    // The globe is rendered at the device pixel ratio, so it stays sharp on high-density screens.
    globe_->setPixmap(icons_.pixmap(QStringLiteral("language"), QColor::fromRgba(auth_colors::kSecondaryText),
                                    kIconSize, devicePixelRatioF()));
}

void AuthLanguagePicker::choose(AppLanguage language) {
    // Choosing the current language does nothing. Otherwise the switch is requested, and the
    // returned task is not awaited here. The marks are set by refresh on LocaleChange, not here.
    if (language == currentLanguage()) return;
    auto task = languageSwitch_.switchAppLanguage(language);
    Q_UNUSED(task);
}

void AuthLanguagePicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) refresh();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------------------------
// AuthScaffold

AuthScaffold::AuthScaffold(const AuthScreenContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      backIntercept_(new BackIntercept(this, context.guidedMode, context.closeApplication)),
      topBar_(new QFrame(this)),
      scroll_(new QScrollArea(this)),
      title_(new QLabel),
      subtitle_(new QLabel),
      subtitleGap_(nullptr),
      tabGap_(nullptr),
      pickerGap_(nullptr) {
    // The root stacks the top bar, hidden until a back action is set, above the scroll area that
    // takes all the remaining height.
    setObjectName(QStringLiteral("authScaffold"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    topBar_->setObjectName(QStringLiteral("authTopBar"));
    topBar_->setFixedHeight(56);
    auto* barLayout = new QHBoxLayout(topBar_);
    barLayout->setContentsMargins(4, 4, 4, 4);
    // The stretch keeps the back button, inserted at index 0, at the start of the bar.
    barLayout->addStretch(1);
    topBar_->hide();
    root->addWidget(topBar_);

    scroll_->setObjectName(QStringLiteral("authScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // With no horizontal scrolling, the column narrows with the window instead of overflowing
    // sideways.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without its own fill, the viewport lets the scaffold's paintEvent background show through.
    scroll_->viewport()->setAutoFillBackground(false);
    root->addWidget(scroll_, 1);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(24, 24, 24, 24);
    contentLayout->setSpacing(0);
    auto* column = new MaxWidthColumn(content);
    columnLayout_ = new QVBoxLayout(column);
    columnLayout_->setContentsMargins(0, 0, 0, 0);
    columnLayout_->setSpacing(0);
    // Side stretches rather than an alignment, so that wrapped texts in the column get their height for its
    // width.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(column);
    row->addStretch(1);
    // Stretches above and below centre the card vertically whenever the content is shorter than
    // the viewport.
    contentLayout->addStretch(1);
    contentLayout->addLayout(row);
    contentLayout->addStretch(1);

    card_ = new AuthCard(column);
    card_->setObjectName(QStringLiteral("authCard"));
    cardLayout_ = new QVBoxLayout(card_);
    // 28 pixels of padding inside the card on each side.
    cardLayout_->setContentsMargins(28, 28, 28, 28);
    cardLayout_->setSpacing(0);
    columnLayout_->addWidget(card_);

    title_->setParent(card_);
    title_->setObjectName(QStringLiteral("authTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setStyleSheet(colorSheet("QLabel", QColor::fromRgba(auth_colors::kBrand)));
    cardLayout_->addWidget(title_);

    // Card order: title 0, subtitle gap 1, subtitle 2, tab gap 3, then the 24 gap and the child.
    // Each gap hides together with what it spaces.
    subtitleGap_ = gap(8, card_);
    subtitle_->setParent(card_);
    subtitle_->setObjectName(QStringLiteral("authSubtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(colorSheet("QLabel", QColor::fromRgba(auth_colors::kSecondaryText)));
    cardLayout_->addWidget(subtitleGap_);
    cardLayout_->addWidget(subtitle_);
    subtitleGap_->hide();
    subtitle_->hide();

    tabGap_ = gap(24, card_);
    tabGap_->hide();
    cardLayout_->addWidget(tabGap_);
    // The tab bar goes here (index 4), the form after a gap of 24.
    cardLayout_->addWidget(gap(24, card_));

    // The picker gap sits under the card in the column; setShowLanguagePicker appends the picker
    // after it.
    pickerGap_ = gap(16, column);
    pickerGap_->hide();
    columnLayout_->addWidget(pickerGap_);

    scroll_->setWidget(content);
    // setWidget turns the fill on; the screen's own background shows through.
    content->setAutoFillBackground(false);
    // With no title set, the title shows the brand name in the current language.
    refreshTitle();
}

void AuthScaffold::setTitle(const std::optional<QString>& title) {
    titleText_ = title;
    refreshTitle();
}

void AuthScaffold::setSubtitle(const std::optional<QString>& subtitle) {
    // nullopt hides both subtitle and gap, while an empty string keeps them shown with no text.
    subtitle_->setText(subtitle.value_or(QString()));
    subtitle_->setVisible(subtitle.has_value());
    subtitleGap_->setVisible(subtitle.has_value());
}

void AuthScaffold::setTab(std::optional<AuthTab> tab) {
    // A bar for another tab, or any bar when the tab is cleared, is destroyed; a bar for the same
    // tab is kept.
    if (tabBar_ && (!tab || tabBar_->tab() != *tab)) {
        cardLayout_->removeWidget(tabBar_);
        delete tabBar_;
        tabBar_ = nullptr;
    }
    if (tab && !tabBar_) {
        tabBar_ = new AuthTabBar(*tab, context_.router, card_);
        // Inserted right after the tab gap, ahead of the fixed 24 gap and the form child.
        cardLayout_->insertWidget(cardLayout_->indexOf(tabGap_) + 1, tabBar_);
    }
    tabGap_->setVisible(tab.has_value());
}

void AuthScaffold::setShowLanguagePicker(bool show) {
    if (show && !picker_) {
        // The picker is parented to the column and appended at the end of the column layout, after
        // its gap.
        picker_ = new AuthLanguagePicker(context_.languageSwitch, context_.icons, pickerGap_->parentWidget());
        columnLayout_->addWidget(picker_);
    } else if (!show && picker_) {
        columnLayout_->removeWidget(picker_);
        delete picker_;
        picker_ = nullptr;
    }
    pickerGap_->setVisible(show);
}

// The callback is shared with BackIntercept. The back button is created on the first non-empty
// callback and then kept; an empty callback only hides the top bar.
void AuthScaffold::setOnBack(std::function<void()> onBack) {
    onBack_ = std::move(onBack);
    backIntercept_->setOnBack(onBack_);
    if (onBack_ && !backButton_) {
        backButton_ = new QToolButton(topBar_);
        backButton_->setObjectName(QStringLiteral("authBack"));
        backButton_->setAutoRaise(true);
        backButton_->setIconSize(QSize(24, 24));
        backButton_->setFixedSize(48, 48);
        backButton_->setCursor(Qt::PointingHandCursor);
        static_cast<QHBoxLayout*>(topBar_->layout())->insertWidget(0, backButton_);
        // Reads onBack_ at click time, so a later setOnBack changes the action without
        // reconnecting.
        connect(backButton_, &QToolButton::clicked, this, [this] {
            if (onBack_) onBack_();
        });
    }
    topBar_->setVisible(static_cast<bool>(onBack_));
    refreshBackButton();
}

void AuthScaffold::setChild(QWidget* child) {
    // Passing the current child does nothing. The old child is removed and destroyed later through
    // deleteLater, so a call made from within the old child's handler returns into a live object.
    if (child_ == child) return;
    if (child_) {
        cardLayout_->removeWidget(child_);
        child_->deleteLater();
    }
    child_ = child;
    if (child_) {
        // The child is appended after the fixed gap. show is needed because a reparented widget
        // starts hidden.
        child_->setParent(card_);
        cardLayout_->addWidget(child_);
        child_->show();
    }
}

void AuthScaffold::refreshTitle() {
    // The title font and the default text both follow the brand for the current language.
    const AppLanguage language = brandLanguageOf(this);
    QFont font;
    font.setFamilies(brandFontFamilies(language));
    font.setPixelSize(kTitlePixelSize);
    title_->setFont(font);
    title_->setText(titleText_.value_or(brandName(language)));
}

void AuthScaffold::refreshBackButton() {
    if (!backButton_) return;
    const QString tip = AppLocalizations::of(this).commonBack();
    backButton_->setToolTip(tip);
    backButton_->setAccessibleName(tip);
    // In right-to-left layouts, back points to the right, so the forward arrow is used.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    backButton_->setIcon(context_.icons.icon(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"),
                                             AppPaletteContext::colors(this).textPrimary));
}

void AuthScaffold::changeEvent(QEvent* event) {
    // A language change updates the title and the back tip; a direction or palette change affects
    // only the back icon.
    switch (event->type()) {
        case QEvent::LocaleChange:
            refreshTitle();
            refreshBackButton();
            break;
        case QEvent::LayoutDirectionChange:
        case QEvent::PaletteChange:
            refreshBackButton();
            break;
        default:
            break;
    }
    QWidget::changeEvent(event);
}

void AuthScaffold::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Always the fixed light screen background, whatever the palette.
    painter.fillRect(rect(), QColor::fromRgba(auth_colors::kScreenBackground));
}

// Stacks the text 24 pixels above a primary button; the text's object name is the view's name plus
// "Text".
AuthMessageView::AuthMessageView(const QString& name, const QString& buttonName, QWidget* parent)
    : QWidget(parent), text_(new QLabel(this)), button_(new PrimaryButton(this)) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    text_->setObjectName(name + QStringLiteral("Text"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    button_->setObjectName(buttonName);
    layout->addWidget(text_);
    layout->addWidget(button_);
}

}  // namespace tovaka
