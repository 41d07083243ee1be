/*
 * Builds the home screen: an app bar (title, optional local-only indicator, developer tools, lock,
 * broadcast, patients and settings), a scroll body with the update banner, heading, search bar and
 * the sections widget made by the services, and a selection bar at the bottom. HomeAccountStatus
 * mirrors the auth session and the patient list and emits changed only on a real change. The
 * screen reacts to the ui state, the lock, the account and the open folders through refresh
 * methods, which the constructor also calls once so the first state shows. Deleting, sending and
 * refreshing the broadcast run as coroutines that hold a QPointer to the screen and check it after
 * each await.
 */
#include "presentation/home/home_screen.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/app_status_state.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_state.h"
#include "data/services/auth_service.h"
#include "data/services/default_board_service.h"
#include "presentation/board_settings/board_settings_panel.h"
#include "presentation/home/collection_actions.h"
#include "presentation/home/home_lock_button.h"
#include "presentation/home/home_screen_widgets.h"
#include "presentation/home/patient_propagation.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/back_intercept.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// How long the "developer mode off" toast stays.
constexpr std::chrono::seconds kDeveloperModeToast{2};

// The collection keys of the home of this account: "home:<account id or null>:".
QString homeKeyPrefix(const std::optional<QString>& accountId) {
    // Account "a1" gives "home:a1:"; no account gives "home:null:". This matches the home's
    // collection keys, so a startsWith test finds the folders of this account's home only.
    return QStringLiteral("home:") + accountId.value_or(QStringLiteral("null")) + QLatin1Char(':');
}

// A flat app bar button with 24 px icons; retranslate sets its text and icon.
QToolButton* appBarButton(QWidget* parent, const char* objectName) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    return button;
}

// "Delete boards" with Cancel and Delete; true only for Delete. Window-modal and owned by the screen: when the
// screen goes while it is open, the answer is no.
QCoro::Task<bool> confirmDelete(QWidget* screen, int count) {
    const AppLocalizations& l10n = AppLocalizations::of(screen);
    const AppPalette& palette = AppPaletteContext::colors(screen);
    auto* box = new QMessageBox(QMessageBox::Question, l10n.homeDeleteBoardsTitle(),
                                l10n.homeDeleteBoardsConfirm(count), QMessageBox::NoButton, screen);
    box->setObjectName(QStringLiteral("delete-boards-dialog"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setLayoutDirection(screen->layoutDirection());
    box->addButton(l10n.commonCancel(), QMessageBox::RejectRole)->setObjectName(QStringLiteral("delete-boards-cancel"));
    QPushButton* remove = box->addButton(l10n.commonDelete(), QMessageBox::AcceptRole);
    remove->setObjectName(QStringLiteral("delete-boards-confirm"));
    // The destructive choice is drawn in the palette's error colour.
    remove->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                              .arg(palette.error.name(), palette.onPrimary.name()));
    // Shared so the click handler and the coroutine both reach it; the box deletes itself on
    // close, but the flag stays.
    auto confirmed = std::make_shared<bool>(false);
    QPointer<QAbstractButton> removeButton(remove);
    // Only a click on Delete makes the answer yes; Cancel or any other button makes it no, and
    // closing without a click leaves it false.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [confirmed, removeButton](QAbstractButton* clicked) {
        *confirmed = removeButton && clicked == removeButton;
    });
    auto closed = openUntilGone(box);
    co_await closed;
    // Read after the box is gone, from the shared flag.
    co_return *confirmed;
}

}  // namespace

// --- account ---

bool HomeAccountStatus::hasPatientsToSendTo() const {
    // Built-in patients do not count as ones to send to.
    return std::any_of(patients_.begin(), patients_.end(), [](const Patient& p) { return !p.isBuiltin; });
}

void HomeAccountStatus::setSignedIn(bool signedIn) {
    // changed fires only on a real change, so listeners do not refresh for nothing.
    if (signedIn_ == signedIn) return;
    signedIn_ = signedIn;
    emit changed();
}

void HomeAccountStatus::setPatients(QList<Patient> patients) {
    if (patients_ == patients) return;
    patients_ = std::move(patients);
    emit changed();
}

void HomeAccountStatus::follow(AuthService& auth, PatientsState& patients) {
    // Signed in means a session exists.
    auth.watchSession(this, [this](const std::optional<AuthSession>& session) { setSignedIn(session.has_value()); });
    connect(&patients, &PatientsState::changed, this, [this, &patients] { setPatients(patients.patients()); });
    // Takes the current list at once; changed only reports later edits.
    setPatients(patients.patients());
}

// --- screen ---

HomeScreen::HomeScreen(const HomeScreenServices& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      devSwitch_(DeveloperModeServices{services.home.ui(), services.clock, services.developerModePassword,
                                       services.developerPasswordThrottle}) {
    setObjectName(QStringLiteral("home-screen"));
    HomeUiState& ui = services_.home.ui();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("home-app-bar"));
    bar->setProperty("role", QStringLiteral("appBar"));
    buildAppBar(bar);
    column->addWidget(bar);
    auto* divider = new QFrame(this);
    divider->setProperty("role", QStringLiteral("divider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);

    body_ = new QScrollArea(this);
    body_->setObjectName(QStringLiteral("home-body"));
    // The content follows the area's width; with horizontal scrolling off, only vertical scrolling
    // remains.
    body_->setWidgetResizable(true);
    body_->setFrameShape(QFrame::NoFrame);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(body_);
    content->setObjectName(QStringLiteral("home-body-content"));
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 24);
    list->setSpacing(16);
    banner_ = new UpdateBanner(services_.appStatus, services_.urls, services_.icons, content);
    list->addWidget(banner_);
    heading_ = new QLabel(content);
    heading_->setObjectName(QStringLiteral("home-heading"));
    heading_->setProperty("textRole", QStringLiteral("displayLarge"));
    list->addWidget(heading_);
    search_ = new BoardSearchBar(ui, services_.neutralText, services_.icons, content);
    list->addWidget(search_);
    // The factory is optional and may return null; it also gets the scroll area, which the
    // sections can use.
    if (services_.makeSections) {
        if (QWidget* sections = services_.makeSections(body_, content)) list->addWidget(sections);
    }
    // Keeps the content at the top when it is shorter than the area.
    list->addStretch(1);
    body_->setWidget(content);
    column->addWidget(body_, 1);

    // Sending is offered only when propagation exists.
    selectionBar_ = new SelectionBar(ui, services_.home.lists().userBoards(), services_.account,
                                     services_.propagation != nullptr, services_.icons,
                                     SelectionBar::Actions{
                                         .cancel = [this] { exitSelectionMode(); },
                                         .send = [this] { sendSelected(); },
                                         .remove = [this] { deleteSelected(); },
                                     },
                                     this);
    column->addWidget(selectionBar_);

    back_ = new BackIntercept(this, services_.guidedMode, services_.closeApplication);

    // Start-up, in this order: the kept scroll offset, the version, the broadcast, then following the scroll.
    pendingOffset_ = ui.scrollOffset();
    QScrollBar* scroll = body_->verticalScrollBar();
    // Each growth of the content retries the restore, until the kept offset fits or the user
    // scrolls.
    connect(scroll, &QScrollBar::rangeChanged, this, &HomeScreen::restoreScroll);
    restoreScroll();
    if (services_.packageInfo) {
        try {
            // The version info may throw; the screen then just has no version label. Number 2.0
            // with build 7 gives "v2.0+7", with no build "v2.0"; an empty number gives no label.
            const auto [number, build] = services_.packageInfo();
            if (!number.isEmpty())
                version_ = QStringLiteral("v") + number + (build.isEmpty() ? QString() : QLatin1Char('+') + build);
        } catch (...) {
            qCInfo(lcUi).noquote() << "Home: no version label:" << describeError(std::current_exception());
        }
    }
    // Fetched in the background; the constructor does not wait for it.
    refreshBroadcast(QPointer<HomeScreen>(this));
    connect(scroll, &QScrollBar::valueChanged, this, [this](int value) {
        // A move before the kept offset could be restored is the user's: it wins.
        if (pendingOffset_ && double(value) != *pendingOffset_) pendingOffset_.reset();
        // Every position is kept in the ui state; the next screen reads it as its pending offset.
        services_.home.ui().setScrollOffset(value);
    });

    connect(&ui, &HomeUiState::devModeChanged, this, &HomeScreen::refreshDeveloperTools);
    connect(&ui, &HomeUiState::selectionModeChanged, this, &HomeScreen::refreshSelectionBar);
    // The lock changes which actions show and whether the selection bar may.
    connect(&services_.lock, &HomeLockState::changed, this, [this] {
        refreshActions();
        refreshSelectionBar();
    });
    connect(&services_.account, &HomeAccountStatus::changed, this, &HomeScreen::refreshActions);
    connect(&services_.openFolders, &OpenCollectionFolders::changed, this, &HomeScreen::refreshBackHandler);
    connect(&services_.home.lists(), &HomeBoardLists::activeAccountChanged, this, &HomeScreen::refreshBackHandler);
    connect(&ui, &HomeUiState::settingsBoardIdChanged, this, &HomeScreen::refreshDrawer);

    // One pass of every refresh, so the starting state shows without waiting for a signal.
    retranslate();
    refreshDeveloperTools();
    refreshSelectionBar();
    refreshBackHandler();
    refreshDrawer();
}

HomeScreen::~HomeScreen() = default;

void HomeScreen::buildAppBar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(4);
    title_ = new HomeTitle(bar);
    // Taps on the title count towards developer mode.
    connect(title_, &HomeTitle::tapped, this, &HomeScreen::onTitleTap);
    row->addWidget(title_, 1);
    if (services_.makeLocalOnlyIndicator) {
        if (QWidget* indicator = services_.makeLocalOnlyIndicator(bar)) row->addWidget(indicator);
    }
    // Stays empty until developer mode makes its buttons.
    devToolsBox_ = new QWidget(bar);
    devToolsBox_->setObjectName(QStringLiteral("home-dev-tools"));
    auto* tools = new QHBoxLayout(devToolsBox_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(2);
    row->addWidget(devToolsBox_);
    lockButton_ = new HomeLockButton(HomeLockButtonServices{.lock = services_.lock,
                                                            .ui = services_.home.ui(),
                                                            .pinLock = services_.pinLock,
                                                            .helpBubble = services_.helpBubble,
                                                            .analytics = services_.analytics,
                                                            .icons = &services_.icons},
                                     bar);
    lockButton_->setObjectName(QStringLiteral("home-lock"));
    row->addWidget(lockButton_);
    broadcast_ = new BroadcastButton(services_.appStatus, services_.icons, bar);
    row->addWidget(broadcast_);
    patients_ = appBarButton(bar, "home-patients");
    // Navigation happens only when the services give a replace route function.
    connect(patients_, &QToolButton::clicked, this, [this] {
        if (services_.replace) services_.replace(QStringLiteral("/manage-patients"));
    });
    row->addWidget(patients_);
    settingsButton_ = appBarButton(bar, "home-settings");
    connect(settingsButton_, &QToolButton::clicked, this, [this] {
        if (services_.replace) services_.replace(QStringLiteral("/settings"));
    });
    row->addWidget(settingsButton_);
}

void HomeScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    heading_->setText(l10n.homeHeading());
    patients_->setText(l10n.homePatients());
    patients_->setIcon(services_.icons.icon(QStringLiteral("person"), palette.textPrimary));
    settingsButton_->setText(l10n.homeSettings());
    settingsButton_->setIcon(services_.icons.icon(QStringLiteral("settings"), palette.textPrimary));
    refreshActions();
}

void HomeScreen::refreshActions() {
    const bool unlocked = !services_.lock.isLocked();
    // Patients shows only unlocked, signed in and with patients; settings only unlocked.
    patients_->setVisible(unlocked && services_.account.signedIn() && services_.account.hasPatients());
    settingsButton_->setVisible(unlocked);
    // Labelled where the bar has room, icons with the label as tooltip where it has not.
    const bool labelled = width() >= kLabelledActionsWidth;
    for (QToolButton* button : {patients_, settingsButton_}) {
        button->setToolButtonStyle(labelled ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        button->setToolTip(labelled ? QString() : button->text());
    }
}

void HomeScreen::refreshSelectionBar() {
    // The bar shows only in selection mode on an unlocked home.
    selectionBar_->setVisible(services_.home.ui().selectionMode() && !services_.lock.isLocked());
}

void HomeScreen::refreshDeveloperTools() {
    const bool on = services_.home.ui().devMode();
    title_->setVersion(version_, on);
    // The buttons are made once per switch-on; the factory may give nulls, which are skipped.
    if (on && devTools_.isEmpty() && services_.makeDeveloperToolButtons) {
        for (QAbstractButton* button : services_.makeDeveloperToolButtons(this)) {
            if (!button) continue;
            devToolsBox_->layout()->addWidget(button);
            button->show();
            devTools_.append(button);
        }
    } else if (!on) {
        // Switching off deletes them; a button already deleted elsewhere is a null QPointer, and
        // deleting null does nothing.
        for (const QPointer<QAbstractButton>& button : std::as_const(devTools_)) delete button.data();
        devTools_.clear();
    }
}

void HomeScreen::onTitleTap() {
    switch (devSwitch_.tap()) {
        case DeveloperModeSwitch::TapOutcome::Counting:
            break;
        case DeveloperModeSwitch::TapOutcome::SwitchedOff:
            AppToast::show(this, AppLocalizations::of(this).devModeTurnedOff(), kDeveloperModeToast);
            break;
        case DeveloperModeSwitch::TapOutcome::AskPassword:
            // The prompt gets a QPointer, since the screen may go while it is open.
            if (services_.promptDeveloperMode) services_.promptDeveloperMode(QPointer<QWidget>(this));
            break;
    }
}

void HomeScreen::refreshBackHandler() {
    // The back handler is set only while a folder of this account's home is open; otherwise it is
    // emptied.
    const QString prefix = homeKeyPrefix(services_.home.lists().activeAccountId());
    const QStringList keys = services_.openFolders.keys();
    const bool folderOpen =
        std::any_of(keys.begin(), keys.end(), [&prefix](const QString& key) { return key.startsWith(prefix); });
    if (!folderOpen) {
        back_->setOnBack({});
        return;
    }
    // Closes the home folder opened last; the next back closes the one before, then asks to leave.
    back_->setOnBack([this, prefix] {
        const QStringList open = services_.openFolders.keys();
        // Walks the keys from the end and closes the first under this home's prefix, once per
        // back.
        for (auto it = open.crbegin(); it != open.crend(); ++it) {
            if (!it->startsWith(prefix)) continue;
            services_.openFolders.setOpenFolder(*it, std::nullopt);
            return;
        }
    });
}

void HomeScreen::refreshDrawer() {
    const std::optional<QString>& boardId = services_.home.ui().settingsBoardId();
    // A drawer for the same board is kept; otherwise it is removed. deleteLater, because this can
    // run inside the panel's own closeRequested signal.
    if (drawer_) {
        // The content is always the BoardSettingsPanel made below.
        auto* panel = static_cast<BoardSettingsPanel*>(drawer_->content());
        if (boardId && panel->boardId() == *boardId) return;
        drawer_->hide();
        drawer_->deleteLater();
        drawer_ = nullptr;
    }
    if (!boardId) return;
    auto* panel = new BoardSettingsPanel(BoardSettingsPanelServices{.boards = services_.boards,
                                                                    .settings = services_.settings,
                                                                    .defaultBoard = services_.defaultBoard,
                                                                    .helpBubble = services_.helpBubble,
                                                                    .icons = &services_.icons},
                                         *boardId, true);
    drawer_ = new EndDrawer(this, panel);
    connect(panel, &BoardSettingsPanel::closeRequested, this, &HomeScreen::closeDrawer);
    connect(drawer_, &EndDrawer::dismissed, this, &HomeScreen::closeDrawer);
}

// Closes through the ui state; its change signal calls refreshDrawer, which removes the drawer.
void HomeScreen::closeDrawer() { services_.home.ui().setSettingsBoardId(std::nullopt); }

void HomeScreen::restoreScroll() {
    if (!pendingOffset_) return;
    QScrollBar* scroll = body_->verticalScrollBar();
    const double offset = *pendingOffset_;
    // Zero or less: nothing to restore.
    if (offset <= 0) {
        pendingOffset_.reset();
        return;
    }
    // Content not yet tall enough: wait for a later rangeChanged. A kept 900 with a maximum of 400
    // waits; when the maximum grows to 1200, 900 is set.
    if (scroll->maximum() < offset) return;
    scroll->setValue(int(offset));
    pendingOffset_.reset();
}

void HomeScreen::exitSelectionMode() {
    HomeUiState& ui = services_.home.ui();
    ui.setSelectionMode(false);
    ui.setSelectedBoardIds({});
}

QCoro::Task<void> HomeScreen::deleteSelected() { return runDelete(QPointer<HomeScreen>(this)); }

QCoro::Task<void> HomeScreen::sendSelected() { return runSend(QPointer<HomeScreen>(this)); }

QCoro::Task<void> HomeScreen::runDelete(QPointer<HomeScreen> self) {
    if (!self) co_return;
    HomeUiState& ui = self->services_.home.ui();
    const QStringList ids = ui.selectedBoardIds().values();
    if (ids.isEmpty()) co_return;
    // The dialog names the number of boards.
    auto asking = confirmDelete(self, int(ids.size()));
    const bool confirmed = co_await asking;
    if (!self || !confirmed) co_return;

    // The services outlive the screen; the deletions go on when it is gone.
    BoardRepository& boards = self->services_.boards;
    // Taken before the loop so it no longer reads the screen's members.
    const auto pushBoard = self->services_.pushBoard;
    DefaultBoardService* defaultBoard = &self->services_.defaultBoard;
    // One board at a time, each awaited before the next; the first failure stops the rest.
    for (const QString& id : ids) {
        QString failure;
        try {
            auto deleting = boards.deleteBoard(id);
            co_await deleting;
        } catch (...) {
            failure = describeError(std::current_exception());
        }
        if (!failure.isEmpty()) {
            // The boards deleted before stay deleted (and were handed to the sync); the selection stays, so the
            // user can try the rest again.
            qCWarning(lcBoard).noquote() << "Home: deleting the selection stopped:" << failure;
            if (self) AppToast::show(self, AppLocalizations::of(self).homeError(failure), ToastType::error);
            co_return;
        }
        // Each deleted board is handed to the sync at once.
        if (pushBoard) pushBoard(id);
    }
    // Not awaited; that coroutine logs its own failure.
    clearOpeningBoardIfDeleted(defaultBoard, ids);
    // The ui state outlives the screen, so the selection is cleared even when the screen is gone.
    ui.setSelectionMode(false);
    ui.setSelectedBoardIds({});
    if (self) AppToast::show(self, AppLocalizations::of(self).homeBoardsDeleted(int(ids.size())), ToastType::success);
}

QCoro::Task<void> HomeScreen::clearOpeningBoardIfDeleted(DefaultBoardService* service, QStringList ids) {
    try {
        auto clearing = service->clearIfDefault(std::move(ids));
        co_await clearing;
    } catch (...) {
        qCWarning(lcSettings).noquote() << "Home: the opening board was not cleared after deleting it:"
                                        << describeError(std::current_exception());
    }
}

QCoro::Task<void> HomeScreen::runSend(QPointer<HomeScreen> self) {
    // Without propagation, sending does nothing.
    if (!self || !self->services_.propagation) co_return;
    HomeUiState& ui = self->services_.home.ui();
    const QStringList ids = ui.selectedBoardIds().values();
    if (ids.isEmpty()) co_return;
    PatientPropagation* propagation = self->services_.propagation;
    auto picking = propagation->pickPatients(self);
    const std::optional<QList<Patient>> patients = co_await picking;
    // A cancelled picker or an empty choice sends nothing.
    if (!self || !patients || patients->isEmpty()) co_return;
    auto sending = propagation->propagate(self, ids, *patients);
    const bool sent = co_await sending;
    // A failed send keeps the selection so the user can try again.
    if (sent) {
        ui.setSelectionMode(false);
        ui.setSelectedBoardIds({});
    }
}

QCoro::Task<void> HomeScreen::refreshBroadcast(QPointer<HomeScreen> self) {
    if (!self || !self->services_.fetchBroadcast) co_return;
    // Taken before the await; the message is stored only while the screen still exists.
    AppStatusState* status = &self->services_.appStatus;
    try {
        auto fetching = self->services_.fetchBroadcast();
        const BroadcastMessage message = co_await fetching;
        if (self) status->setBroadcast(message);
    } catch (...) {
        // The previous message, if any, stays.
        qCInfo(lcSync).noquote() << "Home: broadcast not refreshed:" << describeError(std::current_exception());
    }
}

void HomeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The labelled or icon-only style depends on the new width.
    refreshActions();
}

void HomeScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Text and icons depend on locale and palette.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
}

}  // namespace tovaka
