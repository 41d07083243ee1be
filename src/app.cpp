/*
 * Builds the program's root widget: a router view filling it, a cover above that rises while the
 * language switch fades, and a toast host. Changed user settings reapply category colours,
 * language and theme. A failed language switch and lost speech become toasts, and losing the
 * session after startup sends the router to the login route.
 */
#include "app.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/localization/toolkit_translations.h"
#include "core/theme/app_palette.h"
#include "core/theme/app_theme.h"
#include "core/theme/category_colors.h"
#include "core/utils/neutral_text_language.h"
#include "data/providers/tts_service.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "presentation/navigation/app_lifecycle_sync_host.h"
#include "presentation/navigation/language_cover.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/language_switch.h"
#include "presentation/widgets/toast_host.h"

namespace tovaka {

namespace {

// Long enough to read a sentence that explains a silence.
constexpr std::chrono::milliseconds kSpeechNoticeDuration{8000};

}  // namespace

TovakaApp::TovakaApp(TovakaAppServices services, RouterView::ScreenFactory factory, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), toolkitTexts_(std::make_unique<ToolkitTranslations>()) {
    setObjectName(QStringLiteral("tovakaApp"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    routerView_ = new RouterView(s_.router, std::move(factory), this);
    layout->addWidget(routerView_);
    // Created after the router view, so as the later sibling it is drawn above it; resizeEvent
    // keeps it over the whole widget.
    cover_ = new LanguageCover(this);
    // Owned through its parent; no pointer is kept.
    new ToastHost(this);

    lifecycle_ = new AppLifecycleSyncHost(s_.auth, s_.clock, s_.syncAll, this);
    lifecycle_->watchApplication();

    UserSettingsState& settings = s_.userSettings;
    connect(&settings, &UserSettingsState::changed, this, &TovakaApp::applySettings);
    connect(&s_.languageSwitch, &LanguageSwitch::fadeChanged, cover_, &LanguageCover::setRaised);
    connect(&s_.languageSwitch, &LanguageSwitch::failed, this,
            [this] { AppToast::show(this, AppLocalizations::of(this).commonErrorTryAgain(), ToastType::error); });
    s_.auth.watchSession(this, [this](const std::optional<AuthSession>& s) { onSession(s); });
    if (s_.speech) connect(s_.speech, &TtsService::speechUnavailable, this, &TovakaApp::tellSpeechUnavailable);

    applyTheme();
    applyLanguage();
    // Started after every connection is made, so any changed signal it sends already reaches
    // applySettings.
    settings.start();
}

TovakaApp::~TovakaApp() = default;

void TovakaApp::applySettings() {
    s_.categoryColors.setOverrides(CategoryColors::fromUserOverrides(s_.userSettings.categoryColorOverrides()));
    applyLanguage();
    applyTheme();
}

void TovakaApp::applyLanguage() {
    const AppLanguage language = s_.userSettings.appLanguage();
    s_.neutralTextLanguage.setNeutralTextLanguage(languageCode(language));
    const QLocale locale = localeFor(language);
    // The toolkit's menus and dialogs speak the same language as the program's own texts.
    toolkitTexts_->apply(language);
    // Screens re-read their texts on the LocaleChange that setLocale sends down the tree.
    if (this->locale() != locale) setLocale(locale);
    const Qt::LayoutDirection direction = uiDirectionFor(language);
    if (layoutDirection() != direction) setLayoutDirection(direction);
    // When this widget sits inside another top-level window, that window gets the same locale and
    // direction, so its frame and dialogs match. Each setter runs only on a difference, which
    // avoids needless change events.
    if (QWidget* top = window(); top && top != this) {
        if (top->locale() != locale) top->setLocale(locale);
        if (top->layoutDirection() != direction) top->setLayoutDirection(direction);
    }
}

void TovakaApp::applyTheme() {
    const bool highContrast = s_.userSettings.highContrastMode();
    // The dynamic property marks the first call, when highContrast_ holds no applied value yet.
    // After that, only a flip of the mode (false to true, say) reaches AppTheme::apply and
    // recolours the cover.
    const bool first = !property("themeApplied").toBool();
    if (!first && highContrast == highContrast_) return;
    highContrast_ = highContrast;
    setProperty("themeApplied", true);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) AppTheme::apply(*app, highContrast);
    const AppPalette& palette = highContrast ? AppPalette::highContrast() : AppPalette::light();
    cover_->setColor(palette.background);
    update();
}

void TovakaApp::onSession(const std::optional<AuthSession>& session) {
    const bool had = hadSession_;
    hadSession_ = session.has_value();
    // Only a loss after startup navigates: there was a session and now there is none. Signing in,
    // or having no session while startup is still running, leaves the route alone.
    if (s_.startup.completed() && had && !session) s_.router.go(QStringLiteral("/login"));
}

void TovakaApp::tellSpeechUnavailable() {
    // Calm and passing: the user keeps tapping, and the tiles still work without a voice.
    AppToast::show(this, AppLocalizations::of(this).text(MessageId::speechUnavailable), kSpeechNoticeDuration,
                   ToastType::info);
}

void TovakaApp::resizeEvent(QResizeEvent* event) {
    cover_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void TovakaApp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The palette chosen by highContrast_, which applyTheme sets before calling update, fills the
    // area behind the children.
    p.fillRect(rect(), (highContrast_ ? AppPalette::highContrast() : AppPalette::light()).background);
}

}  // namespace tovaka
