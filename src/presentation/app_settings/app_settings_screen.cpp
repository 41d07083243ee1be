/*
 * Builds the settings screen: an app bar over a stack that shows a loading bar, an error message
 * or the page, with the page built only when the first settings record arrives. Records from
 * UserSettingsState go through onRecord, which keeps the previous record in record_, fills the
 * profile fields once, pushes values into the rows, shows or hides session-dependent groups and
 * may open the live-preview card. The page and the preview card share pageArea_ without a layout,
 * and placePreviewCard sizes both on every resize, state or direction change. Writes run as
 * dropped coroutine tasks; the static ones hold the repository and a QPointer so they can finish
 * after the screen is gone. An application-wide event filter opens the card on presses in
 * registered rows, and the destructor flushes writes still pending.
 */
#include "presentation/app_settings/app_settings_screen.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "data/providers/user_settings_state.h"
#include "data/services/analytics_service.h"
#include "data/services/auth_service.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/app_settings/app_settings_store.h"
#include "presentation/app_settings/display_settings_preview.h"
#include "presentation/app_settings/settings_navigation.h"
#include "presentation/app_settings/settings_sliders.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/back_intercept.h"

namespace tovaka {

namespace {

// Alpha is written as an integer 0..255, the form Qt style sheets accept in rgba().
QString cssColor(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Whether a new record changes what the live preview shows, so that the card opens by itself.
bool changesPreview(const UserSettings& before, const UserSettings& after) {
    // Only these fields and the category colours count: changing, say, the speech rate never opens
    // the card by itself.
    if (before.preferredImageStyle != after.preferredImageStyle || before.userGender != after.userGender ||
        before.adultMode != after.adultMode || before.accessibleImages != after.accessibleImages ||
        before.highContrastMode != after.highContrastMode || before.pictogramScale != after.pictogramScale ||
        before.tileSpacingScale != after.tileSpacingScale)
        return true;
    // Equal sizes and every earlier category found with an equal override in the new record mean
    // the same colours; a single recoloured category makes find return a differing override and so
    // true.
    if (before.categoryColors.size() != after.categoryColors.size()) return true;
    for (const auto& [category, colors] : before.categoryColors) {
        const CategoryColorOverride* other = after.categoryColors.find(category);
        if (!other || !(*other == colors)) return true;
    }
    return false;
}

}  // namespace

AppSettingsScreen::AppSettingsScreen(AppSettingsServices services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      sectionContext_{
          .showPreview = [this] { showPreview(); },
          .changeGender = [this](UserGender gender) { changeGender(gender); },
          .controls = services_.controls,
      } {
    // autoFillBackground paints the screen's own palette background.
    setObjectName(QStringLiteral("app-settings-screen"));
    setAutoFillBackground(true);
    // A single-shot debounce: textChanged restarts it, and on timeout saveProfile writes the
    // profile once.
    profileTimer_.setSingleShot(true);
    profileTimer_.setInterval(kProfileSaveMs);
    connect(&profileTimer_, &QTimer::timeout, this, &AppSettingsScreen::saveProfile);

    buildFrame();
    // Back requests from the BackIntercept go home the same way as the back button.
    back_ = new BackIntercept(this, services_.guidedMode, services_.closeApplication, [this] { goHome(); });
    // Installed on the application so presses inside any child row, and resizes of pageArea_,
    // reach eventFilter; the destructor removes it.
    qApp->installEventFilter(this);

    // A change signal that leaves no current record is ignored.
    connect(&services_.settings, &UserSettingsState::changed, this, [this] {
        if (services_.settings.current()) onRecord(*services_.settings.current());
    });
    // Read failures go to onFailure, which replaces the spinner only before the page is first
    // shown.
    connect(&services_.settings, &UserSettingsState::failed, this, &AppSettingsScreen::onFailure);
    // Signing in or out reruns applySession, which shows or hides the remote group and the
    // admin-only toggle.
    if (services_.auth)
        services_.auth->watchSession(this, [this](const std::optional<AuthSession>&) { applySession(); });
    // A record already present is applied at once; otherwise the spinner stays until changed or
    // failed arrives.
    if (services_.settings.current()) onRecord(*services_.settings.current());
    retranslate();
}

AppSettingsScreen::~AppSettingsScreen() {
    // The filter goes first, so no event reaches the screen while its writes are flushed.
    qApp->removeEventFilter(this);
    flushPendingWrites();
}

void AppSettingsScreen::flushPendingWrites() {
    // The timer is running only when the description was edited after the last save.
    if (profileTimer_.isActive()) saveProfile();
    if (speechRate_) speechRate_->flush();
    if (buttonScale_) buttonScale_->flush();
}

void AppSettingsScreen::goHome() {
    if (services_.go) services_.go(QStringLiteral("/home"));
}

// ---------------------------------------------------------------------------------------------------------------
// Frame

void AppSettingsScreen::buildFrame() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The app bar holds back, the sections menu (phone portrait only) and the stretching title.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("settings-app-bar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    barRow->setSpacing(8);
    backButton_ = new QToolButton(bar);
    backButton_->setObjectName(QStringLiteral("settings-back"));
    backButton_->setAutoRaise(true);
    backButton_->setIconSize(QSize(24, 24));
    connect(backButton_, &QToolButton::clicked, this, &AppSettingsScreen::goHome);
    menuButton_ = new QToolButton(bar);
    menuButton_->setObjectName(QStringLiteral("settings-sections-menu"));
    menuButton_->setAutoRaise(true);
    menuButton_->setIconSize(QSize(24, 24));
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton_);
    menu->setObjectName(QStringLiteral("settings-sections-list"));
    // Rebuilt each time it opens from the groups visible then, so a hidden remote group is not
    // offered, and the active section is marked.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        std::vector<SettingsNavEntry> entries;
        const AppLocalizations& l10n = AppLocalizations::of(this);
        for (const Group& g : groups_)
            if (g.column && !g.column->isHidden()) entries.push_back({g.id, l10n.text(g.title), g.icon});
        SettingsNavigation::fillMenu(*menu, entries, activeSection_, services_.controls.icons,
                                     [this](const QString& id) { scrollToSection(id); });
    });
    menuButton_->setMenu(menu);
    // Hidden until refreshNavigation finds a phone-portrait window and a shown page.
    menuButton_->hide();
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("settings-title"));
    title_->setProperty("textRole", AppTheme::roleName(TextRole::titleLarge));
    barRow->addWidget(backButton_);
    barRow->addWidget(menuButton_);
    barRow->addWidget(title_, 1);
    column->addWidget(bar);
    auto* line = new QFrame(this);
    line->setProperty("role", QStringLiteral("divider"));
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    column->addWidget(line);

    // The stack holds spinner, error message and body, in that order; the spinner is shown first.
    auto* stackHost = new QWidget(this);
    stack_ = new QStackedLayout(stackHost);
    spinner_ = new QWidget(stackHost);
    spinner_->setObjectName(QStringLiteral("settings-loading"));
    auto* busy = new QProgressBar(spinner_);
    // A range of 0..0 makes the progress bar an indeterminate busy indicator.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(120);
    (new QVBoxLayout(spinner_))->addWidget(busy, 0, Qt::AlignCenter);
    stack_->addWidget(spinner_);
    message_ = new QLabel(stackHost);
    message_->setObjectName(QStringLiteral("settings-error"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // Plain text, so a failure message is never read as markup.
    message_->setTextFormat(Qt::PlainText);
    stack_->addWidget(message_);
    body_ = new QWidget(stackHost);
    body_->setObjectName(QStringLiteral("settings-body"));
    stack_->addWidget(body_);
    stack_->setCurrentWidget(spinner_);
    column->addWidget(stackHost, 1);
}

// Called once, from onRecord, while body_ still has no layout.
void AppSettingsScreen::buildPage() {
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    navigation_ = new SettingsNavigation(services_.controls.icons, [this](const QString& id) { scrollToSection(id); });
    // In a window shorter than the whole rail the rail scrolls (by wheel or keyboard; the page reaches every group
    // too) instead of making the window grow to its height.
    navigationScroll_ = new QScrollArea(body_);
    navigationScroll_->setObjectName(QStringLiteral("settings-rail"));
    navigationScroll_->setWidgetResizable(true);
    navigationScroll_->setFrameShape(QFrame::NoFrame);
    navigationScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    navigationScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    navigationScroll_->viewport()->setAutoFillBackground(false);
    navigationScroll_->setWidget(navigation_);
    // The rail's width is fixed to what the navigation needs; refreshNavigation fits it again when
    // it turns compact.
    navigationScroll_->setFixedWidth(navigation_->minimumWidth());
    row->addWidget(navigationScroll_);

    // The page and the preview card share this area without a layout: placePreviewCard gives each its place.
    pageArea_ = new QWidget(body_);
    pageArea_->setObjectName(QStringLiteral("settings-page-area"));
    pageArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(pageArea_, 1);

    scroll_ = new QScrollArea(pageArea_);
    scroll_->setObjectName(QStringLiteral("settings-page"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the vertical bar always shown, the page width does not jump as groups grow or shrink
    // past the viewport height.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(scroll_);
    content->setObjectName(QStringLiteral("settings-page-content"));
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(24, 24, 24, 24);
    centring->setSpacing(0);
    auto* pageColumnHost = new QWidget(content);
    pageColumnHost->setMaximumWidth(kPageMaxWidth);
    auto* pageColumn = new QVBoxLayout(pageColumnHost);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    // The zero-stretch spacers on both sides take whatever the page column leaves beyond
    // kPageMaxWidth, which centres the column in a wide window.
    centring->addStretch(0);
    centring->addWidget(pageColumnHost, 1);
    centring->addStretch(0);
    buildGroups(pageColumn);
    pageColumn->addStretch(1);
    scroll_->setWidget(content);

    // Animates the scroll bar's value property, so scrollToSection glides instead of jumping.
    scrollAnimation_ = new QPropertyAnimation(scroll_->verticalScrollBar(), "value", this);
    scrollAnimation_->setDuration(kScrollMs);
    scrollAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
    // Every scroll position re-evaluates which group the navigation marks as active.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &AppSettingsScreen::updateActiveSection);
    // A new range comes before the groups have their new places: look once the layout is done.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &AppSettingsScreen::updateActiveSection,
            Qt::QueuedConnection);

    // The live-preview card in the bottom end corner, beside or under the page, never over it.
    card_ = new QFrame(pageArea_);
    card_->setObjectName(QStringLiteral("display-preview-card"));
    auto* cardColumn = new QVBoxLayout(card_);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    cardHeader_ = new QToolButton(card_);
    cardHeader_->setObjectName(QStringLiteral("display-preview-toggle"));
    cardHeader_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cardHeader_->setAutoRaise(true);
    cardHeader_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cardHeader_->setIconSize(QSize(22, 22));
    // The header button toggles the card open and closed.
    connect(cardHeader_, &QToolButton::clicked, this, [this] { setPreviewExpanded(!previewExpanded_); });
    cardColumn->addWidget(cardHeader_);
    cardBody_ = new QScrollArea(card_);
    auto* bodyScroll = static_cast<QScrollArea*>(cardBody_);
    bodyScroll->setFrameShape(QFrame::NoFrame);
    bodyScroll->setWidgetResizable(true);
    bodyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* previewHost = new QWidget(bodyScroll);
    auto* previewMargin = new QVBoxLayout(previewHost);
    previewMargin->setContentsMargins(12, 12, 12, 12);
    preview_ = new DisplaySettingsPreview(services_.preview, previewHost);
    previewMargin->addWidget(preview_);
    bodyScroll->setWidget(previewHost);
    cardColumn->addWidget(cardBody_, 1);
    // The preview body stays hidden until setPreviewExpanded opens the card.
    cardBody_->hide();
    auto* shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    card_->setGraphicsEffect(shadow);
    // Raised above scroll_, its sibling in pageArea_, so the card is drawn on top.
    card_->raise();
    // Toasts stand above the card rather than on it.
    AppToast::keepClearOf(card_);
}

QWidget* AppSettingsScreen::section(const SettingsSectionFactory& factory, QWidget* parent) {
    // An empty factory yields null, which addRow then skips.
    return factory ? factory(sectionContext_, parent) : nullptr;
}

void AppSettingsScreen::addRow(QVBoxLayout* column, QWidget* row, int gapBefore) {
    if (!row) return;
    // No gap goes before the first row of a column: addRow(column, row, 24) on an empty column
    // adds only the row.
    if (column->count() > 0 && gapBefore > 0) column->addSpacing(gapBefore);
    column->addWidget(row);
}

// Hidden groups, such as the remote group when signed out, are left out.
QStringList AppSettingsScreen::sectionIds() const {
    QStringList ids;
    for (const Group& g : groups_)
        if (g.column && !g.column->isHidden()) ids << g.id;
    return ids;
}

// Returns only a visible group's column, so scrolling to a hidden group does nothing.
QWidget* AppSettingsScreen::group(const QString& id) const {
    for (const Group& g : groups_)
        if (g.id == id && g.column && !g.column->isHidden()) return g.column;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Navigation

void AppSettingsScreen::refreshNavigation() {
    if (!navigation_) return;
    // In phone portrait the menu button replaces the rail, and it shows only while the page is
    // shown.
    const ResponsiveContext responsive(static_cast<const QWidget*>(this));
    const bool menu = responsive.isPhonePortrait();
    navigation_->setVisible(!menu);
    navigationScroll_->setVisible(!menu);
    menuButton_->setVisible(menu && state_ == State::shown);
    // The rail turns compact below the phone breakpoint width.
    navigation_->setCompact(responsive.windowSize().width() < ResponsiveContext::phoneBreakpoint);
    // The compact rail needs less width, so the scroll area is fitted again.
    navigationScroll_->setFixedWidth(navigation_->minimumWidth());
    std::vector<SettingsNavEntry> entries;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    for (const Group& g : groups_)
        if (g.column && !g.column->isHidden()) entries.push_back({g.id, l10n.text(g.title), g.icon});
    navigation_->setEntries(std::move(entries), activeSection_);
}

void AppSettingsScreen::scrollToSection(const QString& id) {
    QWidget* column = group(id);
    if (!column || !scroll_) return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    // The target is the group's top within the page content, clamped to the scroll range, so a
    // last group whose top lies past the maximum ends at the maximum.
    const int target = std::clamp(column->mapTo(scroll_->widget(), QPoint(0, 0)).y(), bar->minimum(), bar->maximum());
    // Stopping first lets a new section restart from the current, possibly mid-animation,
    // position.
    scrollAnimation_->stop();
    scrollAnimation_->setStartValue(bar->value());
    scrollAnimation_->setEndValue(target);
    scrollAnimation_->start();
}

void AppSettingsScreen::updateActiveSection() {
    const QStringList ids = sectionIds();
    if (ids.isEmpty() || !scroll_) return;
    // The last group whose top in window coordinates is at or above kSpyLine wins; the first group
    // is the default.
    QString candidate = ids.first();
    QWidget* top = window();
    for (const QString& id : ids) {
        QWidget* column = group(id);
        if (column->mapTo(top, QPoint(0, 0)).y() <= kSpyLine) candidate = id;
    }
    const QScrollBar* bar = scroll_->verticalScrollBar();
    // Within 4 pixels of the bottom the last group is chosen, since a short last group may never
    // reach the line.
    if (bar->value() >= bar->maximum() - 4) candidate = ids.last();
    // The navigation is told only when the active group actually changes.
    if (candidate == activeSection_) return;
    activeSection_ = candidate;
    navigation_->setActive(candidate);
}

// ---------------------------------------------------------------------------------------------------------------
// Live preview card

void AppSettingsScreen::setPreviewExpanded(bool expanded) {
    // Nothing changes without a card or when the state is already the requested one.
    if (!card_ || expanded == previewExpanded_) return;
    previewExpanded_ = expanded;
    cardBody_->setVisible(expanded);
    // retranslate flips the header's chevron; placePreviewCard gives the card its new height.
    retranslate();
    placePreviewCard();
}

void AppSettingsScreen::refreshPreviewScales() {
    if (!preview_ || !record_) return;
    preview_->setScales(liveTileSpacing_.value_or(record_->tileSpacingScale),
                        livePictureScale_.value_or(record_->pictogramScale));
}

void AppSettingsScreen::placePreviewCard() {
    if (!card_) return;
    // The card is visible only while the page is shown.
    card_->setVisible(state_ == State::shown);
    const QSize window = ResponsiveContext(static_cast<const QWidget*>(this)).windowSize().toSize();
    const QSize area = pageArea_->size();
    const int margin = kPreviewMargin;
    // The width is the smallest of the window less margins, kPreviewMaxWidth and the area less
    // margins, and never below zero.
    const int width = std::max(0, std::min({window.width() - 2 * margin, kPreviewMaxWidth, area.width() - 2 * margin}));
    // Decided by the room alone, not by whether the card is open: opening it must not reflow the page under the
    // finger that opened it.
    previewBeside_ = area.width() - width - 2 * margin >= kMinPageBesidePreview;

    const int header = cardHeader_->sizeHint().height();
    int height = header;
    // An open card adds the preview's height at the width inside its 12-pixel margins on each
    // side, plus those 24 pixels vertically.
    if (previewExpanded_) height += preview_->heightForWidth(std::max(0, width - 24)) + 24;
    // The card takes at most 65% of the window height: 520 pixels in an 800-pixel window, and
    // min(520, 350) = 350 under the page in a 700-pixel area.
    int limit = static_cast<int>(window.height() * 0.65);
    // Under the page the card leaves the page at least half of the height; its own content scrolls.
    if (!previewBeside_) limit = std::min(limit, area.height() / 2);
    height = std::min(height, limit);
    // The card stays at least as tall as its header when the area has that much room, so a closed
    // card always shows its header.
    height = std::max(height, std::min(header, area.height() - 2 * margin));
    // Never taller than the area less its margins, and never negative.
    height = std::max(0, std::min(height, area.height() - 2 * margin));

    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // In right-to-left layouts the end corner is on the left, so the card moves there.
    const int x = rightToLeft ? margin : area.width() - margin - width;
    // The card's bottom sits one margin above the area's bottom.
    const QRect card(x, area.height() - margin - height, width, height);
    card_->setGeometry(card);
    card_->raise();

    QRect page(QPoint(0, 0), area);
    // Beside the card the page keeps the width the card leaves and, right to left, moves to the
    // right edge; under it the page ends one margin above the card.
    if (previewBeside_) {
        page.setWidth(area.width() - width - 2 * margin);
        if (rightToLeft) page.moveRight(area.width() - 1);
    } else {
        page.setHeight(std::max(0, card.top() - margin));
    }
    scroll_->setGeometry(page);
}

// ---------------------------------------------------------------------------------------------------------------
// Records

void AppSettingsScreen::onRecord(const UserSettings& settings) {
    // The previous record is kept for changesPreview; on the first record it is empty, so the card
    // does not open by itself.
    const std::optional<UserSettings> previous = std::exchange(record_, settings);
    if (state_ != State::shown) {
        state_ = State::shown;
        // The page is built on the first record only; later records find body_ already laid out.
        if (!body_->layout()) buildPage();
        stack_->setCurrentWidget(body_);
    }
    // Name and description are loaded from the first record only, so later records never overwrite
    // text being typed; the blocker keeps the load from starting the save timer, which is stopped
    // again after the resize.
    if (!filled_) {
        filled_ = true;
        nameText_ = settings.userName.value_or(QString());
        if (description_) {
            const QSignalBlocker quiet(description_);
            description_->setPlainText(settings.userDescription.value_or(QString()));
        }
        onDescriptionChanged();
        profileTimer_.stop();
    }
    applyRecord(settings);
    // applySession needs the page built, which is why it runs here after buildPage rather than
    // only from the session watch.
    applySession();
    if (previous && changesPreview(*previous, settings)) showPreview();
    retranslate();
    placePreviewCard();
}

void AppSettingsScreen::onFailure(const QString& message) {
    // Once the page is shown a failure is only logged and the page stays.
    if (state_ == State::shown) {
        qCWarning(lcSettings) << "The settings could not be read:" << message;
        return;
    }
    state_ = State::failed;
    failure_ = message;
    stack_->setCurrentWidget(message_);
    retranslate();
}

void AppSettingsScreen::applySession() {
    if (!navigation_) return;
    // The remote group and its separator are shown only with a session.
    const bool signedIn = services_.auth && services_.auth->session().has_value();
    for (Group& g : groups_) {
        if (g.id != QLatin1String("remote") || !g.column) continue;
        g.column->setVisible(signedIn);
        if (g.separator) g.separator->setVisible(signedIn);
    }
    // The toggle is shown only to an admin.
    if (arasaacToggle_) arasaacToggle_->setVisible(services_.auth && services_.auth->isAdmin());
    refreshNavigation();
    updateActiveSection();
}

// ---------------------------------------------------------------------------------------------------------------
// Writes

QCoro::Task<> AppSettingsScreen::storePictureScale(QPointer<AppSettingsScreen> self, UserSettingsRepository* repository,
                                                   double scale) {
    std::optional<UserSettings> stored;
    QString failure;
    // Any exception from the patch is caught and described, so a failed save still resets the
    // slider below.
    try {
        auto patching = repository->patchSettings({.pictogramScale = scale});
        stored = co_await patching;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (!failure.isEmpty()) qCWarning(lcSettings) << "The picture size was not saved:" << failure;
    // If the screen is gone, the failure has been logged and nothing else happens.
    if (!self) co_return;
    // Either way the slider and the preview show what is stored now, never a value that did not land.
    self->livePictureScale_.reset();
    // After a failure no record comes back and, with the live value cleared, the slider falls back
    // to record_.
    if (stored) self->onRecord(*stored);
    self->refreshPictureSize();
    self->refreshPreviewScales();
    if (!failure.isEmpty())
        AppToast::show(self, AppLocalizations::of(self).boardSettingsError(failure), ToastType::error);
}

QCoro::Task<> AppSettingsScreen::storeTileSpacing(QPointer<AppSettingsScreen> self, UserSettingsRepository* repository,
                                                  double scale) {
    auto patching = repository->patchSettings({.tileSpacingScale = scale});
    // The live spacing is cleared only once the repository returns the stored record, which then
    // drives the preview.
    const UserSettings stored = co_await patching;
    if (!self) co_return;
    self->liveTileSpacing_.reset();
    self->onRecord(stored);
    self->refreshPreviewScales();
}

void AppSettingsScreen::write(UserSettings::Changes changes) {
    // The task is dropped; the write runs on without being awaited.
    auto writing = storeSettingChanges(&services_.repository, std::move(changes));
    Q_UNUSED(writing);
}

void AppSettingsScreen::savePictureScale(double scale) {
    auto saving = storePictureScale(QPointer<AppSettingsScreen>(this), &services_.repository, scale);
    Q_UNUSED(saving);
}

void AppSettingsScreen::changeGender(UserGender gender) {
    auto saving = storeGender(ProfileWriteServices{&services_.repository, services_.analytics, services_.auth}, gender);
    Q_UNUSED(saving);
}

void AppSettingsScreen::saveProfile() {
    // Stopping the timer keeps a direct call, as from flushPendingWrites, from being followed by a
    // second save on timeout.
    profileTimer_.stop();
    // Nothing is saved before the first record arrives.
    if (!record_) return;
    // Name and description are written trimmed, together with the current record.
    const QString description = description_ ? description_->toPlainText() : QString();
    auto saving = storeProfile(ProfileWriteServices{&services_.repository, services_.analytics, services_.auth},
                               *record_, nameText_.trimmed(), description.trimmed());
    Q_UNUSED(saving);
}

void AppSettingsScreen::onDescriptionChanged() {
    if (!description_) return;
    const QString text = description_->toPlainText();
    // The field runs in the direction of what it holds, whatever the interface language.
    const bool rightToLeft = services_.preview.neutralText
                                 ? scriptDirectionOf(text, *services_.preview.neutralText) == Qt::RightToLeft
                                 : detectScript(text) != TextScript::latinOrOther;
    QTextOption option = description_->document()->defaultTextOption();
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeading);
    description_->document()->setDefaultTextOption(option);
    // One to four lines high, scrolling beyond.
    const QFontMetrics metrics(description_->font());
    // A plain-text document reports its height in lines, so six lines clamp to four: 4 ×
    // lineSpacing plus the margins, twice the document margin and 22 pixels.
    const int lines = std::clamp(static_cast<int>(description_->document()->size().height()), 1, 4);
    const QMargins margins = description_->contentsMargins();
    description_->setFixedHeight(lines * metrics.lineSpacing() + margins.top() + margins.bottom() +
                                 2 * static_cast<int>(description_->document()->documentMargin()) + 22);
}

// ---------------------------------------------------------------------------------------------------------------
// Events

bool AppSettingsScreen::eventFilter(QObject* watched, QEvent* event) {
    // The page and the card share their area by hand: both move whenever it gets its size.
    if (pageArea_ && watched == pageArea_ && event->type() == QEvent::Resize) placePreviewCard();
    // Only presses while the card is closed, on a registered row or anything inside one, open it.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) && !previewExpanded_ &&
        watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        for (const QPointer<QWidget>& row : previewRows_)
            if (row && (row == widget || row->isAncestorOf(widget))) {
                // The press goes on to the row as usual: one tap both opens the card and works the control.
                showPreview();
                keepPressedInView(widget);
                break;
            }
    }
    // A release after a press whose control was left out of view brings that control back.
    if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::TouchEnd) && keepInView_) {
        QPointer<QWidget> pressed = std::exchange(keepInView_, nullptr);
        // After the control has taken the release.
        QMetaObject::invokeMethod(
            this,
            [this, pressed] {
                // Queued so it runs after the control has handled the release.
                if (pressed && scroll_) scroll_->ensureWidgetVisible(pressed, 0, 16);
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void AppSettingsScreen::keepPressedInView(QWidget* pressed) {
    // Beside the page the card takes nothing from it. Under the page it takes the page's lower part, which may
    // hold the pressed control: the control stays where it is, so the press goes on working it, and comes back
    // into view. A slider at once (it follows the pointer only along its track); anything else once the press
    // ends, since a button moved away from under the pointer would lose its tap.
    if (previewBeside_ || !scroll_) return;
    // Both rectangles are in screen coordinates; a control wholly inside the viewport needs
    // nothing.
    const QRect view(scroll_->viewport()->mapTo(this, QPoint(0, 0)), scroll_->viewport()->size());
    const QRect control(pressed->mapTo(this, QPoint(0, 0)), pressed->size());
    if (view.contains(control)) return;
    if (qobject_cast<QAbstractSlider*>(pressed))
        scroll_->ensureWidgetVisible(pressed, 0, 16);
    else
        keepInView_ = pressed;
}

void AppSettingsScreen::opensPreviewOnPress(QWidget* row) {
    if (row) previewRows_.emplace_back(row);
}

void AppSettingsScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    title_->setText(l10n.homeSettings());
    backButton_->setToolTip(l10n.commonBack());
    menuButton_->setToolTip(l10n.text(MessageId::stSections));
    // The error text is set only in the failed state, in the current language.
    if (state_ == State::failed) message_->setText(l10n.boardSettingsError(failure_));
    const AppIcons* icons = services_.controls.icons;
    if (icons) {
        // The arrow points to the start side.
        const QString arrow =
            layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back");
        backButton_->setIcon(icons->icon(arrow, palette.textPrimary));
        menuButton_->setIcon(icons->icon(QStringLiteral("menu"), palette.textPrimary));
    } else {
        // Without an icon set the buttons fall back to text glyphs.
        backButton_->setText(QStringLiteral("←"));
        menuButton_->setText(QStringLiteral("≡"));
    }
    if (cardHeader_) {
        cardHeader_->setText(l10n.text(MessageId::stLivePreview));
        if (icons) cardHeader_->setIcon(icons->icon(QStringLiteral("visibility"), palette.primary));
        // The chevron shows where the card goes on a tap: up to open, down to close.
        QString chevron = previewExpanded_ ? QStringLiteral("▾") : QStringLiteral("▴");
        // The chevron is also kept as a property, apart from the header text.
        cardHeader_->setProperty("chevron", chevron);
        cardHeader_->setText(l10n.text(MessageId::stLivePreview) + QStringLiteral("   ") + chevron);
        // The card's background and rounded corners follow the current palette.
        card_->setStyleSheet(QStringLiteral("QFrame#display-preview-card { background: %1; border-radius: 12px; }")
                                 .arg(cssColor(palette.surface)));
    }
    if (scroll_) {
        // The page's scroll bar is themed with the palette's primary colour; its arrow buttons are
        // collapsed to zero height.
        scroll_->verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical { width: 12px; background: transparent; margin: 0; }"
                           "QScrollBar::handle:vertical { background: %1; border-radius: 6px; min-height: 32px; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }")
                .arg(cssColor(palette.primary)));
    }
    retranslateRows();
    refreshNavigation();
}

void AppSettingsScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Locale, palette and direction changes refresh texts, icons and colours, and place the card
    // again, since right to left moves it to the other side.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::LayoutDirectionChange) {
        retranslate();
        placePreviewCard();
    }
}

void AppSettingsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshNavigation();
    placePreviewCard();
    // Queued because the groups reach their new places only after the layout has run.
    QMetaObject::invokeMethod(this, &AppSettingsScreen::updateActiveSection, Qt::QueuedConnection);
}

}  // namespace tovaka
