/*
 * Builds the widgets the home screen places: the brand title, the broadcast button and its message
 * dialog, the optional-update banner, the board search bar, the selection-mode bar and the end
 * drawer overlay. Each widget reads its shared state object (AppStatusState or HomeUiState) and
 * re-runs its own refresh when that state signals a change, or when the locale or palette changes.
 * User actions write back into the same state rather than changing the widget directly, and the
 * state's change signal then updates the view. The drawer covers its parent screen and reports a
 * tap beside its panel through dismissed().
 */
#include "presentation/home/home_screen_widgets.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/localization/brand.h"
#include "core/localization/l10n.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "data/providers/app_status_state.h"
#include "data/providers/home_board_lists.h"
#include "data/providers/home_ui_state.h"
#include "platform/url_launcher.h"
#include "presentation/home/home_screen.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Awaits the launcher's answer and logs a false result or any thrown exception under lcSystem, so
// callers never see a failure. The URL is a by-value parameter, so the coroutine keeps its own
// copy across the suspension, but the launcher must stay alive until the await ends.
QCoro::Task<void> launchQuietly(UrlLauncher* urls, QUrl url) {
    try {
        auto opening = urls->launch(url);
        const bool opened = co_await opening;
        if (!opened) qCWarning(lcSystem) << "The update address could not be opened";
    } catch (...) {
        qCWarning(lcSystem).noquote() << "The update address could not be opened:"
                                      << describeError(std::current_exception());
    }
}

// Plain text keeps any string from being read as rich text; an empty objectName leaves the label
// unnamed.
QLabel* plainLabel(QWidget* parent, const QString& objectName = {}) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    return label;
}

}  // namespace

// --- title ---

HomeTitle::HomeTitle(QWidget* parent) : QWidget(parent), name_(plainLabel(this)), version_(plainLabel(this)) {
    setObjectName(QStringLiteral("home-title"));
    setCursor(Qt::PointingHandCursor);
    name_->setObjectName(QStringLiteral("home-title-name"));
    // The area takes the room the bar leaves and fits the name's font to it, rather than claiming its width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    version_->setObjectName(QStringLiteral("home-version"));
    // A version reads left to right whatever the UI language.
    version_->setLayoutDirection(Qt::LeftToRight);
    version_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    version_->setProperty("tone", QStringLiteral("secondary"));
    // The version stays hidden until setVisible turns it on in developer mode.
    version_->hide();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(name_);
    row->addWidget(version_);
    row->addStretch();
    setMinimumWidth(40);
    // Fills in the brand name and fits its font before the first show, when the width may still be
    // zero.
    refresh();
}

void HomeTitle::setVersion(const QString& version, bool developerMode) {
    version_->setText(version);
    // Both developer mode and a non-empty version are needed. A refresh follows because a visible
    // version takes room from the name.
    version_->setVisible(developerMode && !version.isEmpty());
    refresh();
}

void HomeTitle::mousePressEvent(QMouseEvent* event) {
    // Only the left button emits tapped, but every press is accepted so none reaches the bar
    // beneath.
    if (event->button() == Qt::LeftButton) emit tapped();
    event->accept();
}

void HomeTitle::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void HomeTitle::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A locale change can switch the brand language, and with it the name and its font families.
    if (event->type() == QEvent::LocaleChange) refresh();
}

void HomeTitle::refresh() {
    const AppLanguage language = brandLanguageOf(this);
    const QString name = brandName(language);
    // The text is set only when it differs from the current name.
    if (name_->text() != name) name_->setText(name);
    QFont font = name_->font();
    font.setFamilies(brandFontFamilies(language));
    font.setPixelSize(kNameSize);
    // Scaled down, never up, to fit the space the bar leaves it.
    const int versionWidth = version_->isVisible() ? version_->sizeHint().width() + 8 : 0;
    const int available = std::max(1, width() - versionWidth);
    const int natural = QFontMetrics(font).horizontalAdvance(name);
    if (natural > available) {
        // The first guess scales the size in proportion. For example, a natural width of 300
        // against 200 available gives two thirds of kNameSize, with a floor of 8. The loop then
        // steps down one pixel at a time because glyph advances do not scale exactly.
        font.setPixelSize(std::max(8, kNameSize * available / natural));
        while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(name) > available)
            font.setPixelSize(font.pixelSize() - 1);
    }
    name_->setFont(font);
    // The name gets its fitted width plus 2 pixels, capped at available, so the row's stretch
    // takes whatever is left.
    name_->setFixedWidth(std::min(available, QFontMetrics(font).horizontalAdvance(name) + 2));
    QFont small = version_->font();
    // The version keeps 14 pixels whatever size the name was scaled to.
    small.setPixelSize(14);
    version_->setFont(small);
}

// --- broadcast ---

BroadcastButton::BroadcastButton(AppStatusState& status, const AppIcons& icons, QWidget* parent)
    : QToolButton(parent), status_(status), icons_(icons) {
    setObjectName(QStringLiteral("home-broadcast"));
    setAutoRaise(true);
    setIconSize(QSize(26, 26));
    // Visibility follows the broadcast because refresh hides the button whenever the message is
    // empty.
    connect(&status_, &AppStatusState::broadcastChanged, this, &BroadcastButton::refresh);
    connect(this, &QToolButton::clicked, this, &BroadcastButton::openMessage);
    refresh();
}

QString BroadcastButton::message() const {
    const auto& broadcast = status_.broadcast();
    // An absent or disabled broadcast, or text that is only whitespace, gives an empty message.
    // That hides the button and stops the dialog.
    if (!broadcast || !broadcast->enabled) return {};
    return broadcast->text.trimmed();
}

void BroadcastButton::refresh() {
    const AppPalette& palette = AppPaletteContext::colors(this);
    setIcon(icons_.icon(QStringLiteral("volume_up"), palette.error));
    setToolTip(AppLocalizations::of(this).homeBroadcastTitle());
    setVisible(!message().isEmpty());
}

void BroadcastButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // The tooltip text and the icon's error colour depend on the locale and the palette.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) refresh();
}

void BroadcastButton::openMessage() {
    // The message is read again at click time, and nothing opens if it has emptied in the
    // meantime.
    const QString text = message();
    if (text.isEmpty()) return;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    // Owned by the window's screen and closed with it; nothing waits for it.
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("broadcast-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is window-modal but opened with open(), so this method returns at once.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(l10n.homeBroadcastTitle());
    auto* column = new QVBoxLayout(dialog);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(dialog);
    icon->setPixmap(icons_.pixmap(QStringLiteral("volume_up"), palette.error, 28, devicePixelRatioF()));
    auto* title = plainLabel(dialog, QStringLiteral("broadcast-title"));
    title->setText(l10n.homeBroadcastTitle());
    title->setProperty("textRole", QStringLiteral("titleLarge"));
    header->addWidget(icon);
    header->addWidget(title, 1);
    column->addLayout(header);
    // The maker's text is shown as it is: never read as markup.
    auto* body = new QTextEdit(dialog);
    body->setObjectName(QStringLiteral("broadcast-text"));
    body->setReadOnly(true);
    body->setAcceptRichText(false);
    body->setFrameShape(QFrame::NoFrame);
    body->setMinimumWidth(280);
    QFont font = body->font();
    font.setPixelSize(18);
    body->setFont(font);
    body->setPlainText(text);
    // setPlainText replaces the document, so the 160% line height is merged into every block only
    // after the text is in.
    QTextCursor cursor(body->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(spacing);
    column->addWidget(body, 1);
    auto* close = new QPushButton(l10n.commonClose(), dialog);
    close->setObjectName(QStringLiteral("broadcast-close"));
    close->setProperty("variant", QStringLiteral("text"));
    // Accepting closes the dialog, and WA_DeleteOnClose then deletes it.
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignTrailing);
    dialog->resize(420, 360);
    dialog->open();
}

// --- update banner ---

UpdateBanner::UpdateBanner(AppStatusState& status, UrlLauncher& urls, const AppIcons& icons, QWidget* parent)
    : QFrame(parent), status_(status), urls_(urls), icons_(icons) {
    setObjectName(QStringLiteral("update-banner"));
    setProperty("role", QStringLiteral("card"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    icon_ = new QLabel(this);
    text_ = plainLabel(this, QStringLiteral("update-banner-text"));
    text_->setWordWrap(true);
    update_ = new QPushButton(this);
    update_->setObjectName(QStringLiteral("update-banner-update"));
    update_->setProperty("variant", QStringLiteral("text"));
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("update-banner-close"));
    close_->setAutoRaise(true);
    row->addWidget(icon_);
    row->addWidget(text_, 1);
    row->addWidget(update_);
    row->addWidget(close_);
    connect(update_, &QPushButton::clicked, this, &UpdateBanner::openUpdate);
    // The close button does not hide the banner itself. Dismissing sets the state, and
    // appUpdateBannerDismissedChanged triggers the refresh that hides it.
    connect(close_, &QToolButton::clicked, &status_, &AppStatusState::dismissAppUpdateBanner);
    connect(&status_, &AppStatusState::versionStatusChanged, this, &UpdateBanner::refresh);
    connect(&status_, &AppStatusState::appUpdateBannerDismissedChanged, this, &UpdateBanner::refresh);
    refresh();
}

void UpdateBanner::openUpdate() {
    const auto& status = status_.versionStatus();
    // Nothing happens without a version status or with an empty update address.
    if (!status || status->updateUrl.isEmpty()) return;
    // The address comes from the backend's answer: only a web page over https is handed to the browser, never
    // a file, a program's own scheme or a page in clear.
    const QUrl url(status->updateUrl, QUrl::StrictMode);
    // For example, an address with the http scheme fails the scheme check, and "https:/path" has
    // no host. Only the scheme is logged, never the whole address.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        qCWarning(lcSystem).noquote() << "Update address not opened: not an https web address; scheme"
                                      << (url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme());
        return;
    }
    // The launch is not awaited, and launchQuietly logs its own failures.
    launchQuietly(&urls_, url);
}

void UpdateBanner::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    icon_->setPixmap(icons_.pixmap(QStringLiteral("refresh"), palette.primary, 24, devicePixelRatioF()));
    text_->setText(l10n.homeUpdateAvailable());
    update_->setText(l10n.homeUpdate());
    close_->setIcon(icons_.icon(QStringLiteral("close"), palette.textSecondary));
    close_->setToolTip(l10n.commonClose());
    const auto& status = status_.versionStatus();
    // The banner shows only when a status exists, it offers an optional update and the user has
    // not dismissed it.
    setVisible(status && status->hasOptionalUpdate() && !status_.appUpdateBannerDismissed());
}

void UpdateBanner::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) refresh();
}

// --- search ---

BoardSearchBar::BoardSearchBar(HomeUiState& ui, const NeutralTextLanguage& neutral, const AppIcons& icons,
                               QWidget* parent)
    : QWidget(parent), ui_(ui), neutral_(neutral), icons_(icons) {
    setObjectName(QStringLiteral("home-search-bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("home-search"));
    // The field's built-in clear button is off. clear_ replaces it so that clearing also resets
    // the direction, the query and the focus.
    field_->setClearButtonEnabled(false);
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("home-search-clear"));
    clear_->setAutoRaise(true);
    row->addWidget(field_, 1);
    row->addWidget(clear_);
    // textEdited fires only for user edits, not for clear() or setText(). The clearing done in
    // queryChanged therefore never loops back into edited.
    connect(field_, &QLineEdit::textEdited, this, &BoardSearchBar::edited);
    connect(clear_, &QToolButton::clicked, this, [this] {
        field_->clear();
        field_->unsetLayoutDirection();
        // An empty query then reaches queryChanged, which hides the clear button.
        ui_.setSearchQuery(QString());
        field_->clearFocus();
    });
    connect(&ui_, &HomeUiState::searchQueryChanged, this, &BoardSearchBar::queryChanged);
    refresh();
    // Brings the clear button in line with whatever query the state already holds.
    queryChanged(ui_.searchQuery());
}

void BoardSearchBar::edited(const QString& text) {
    // The field takes the direction inputDirectionOf finds for the typed text. When it finds none,
    // the field falls back to the inherited direction.
    if (const auto direction = inputDirectionOf(text, neutral_))
        field_->setLayoutDirection(*direction);
    else
        field_->unsetLayoutDirection();
    ui_.setSearchQuery(text);
}

void BoardSearchBar::queryChanged(const QString& query) {
    clear_->setVisible(!query.isEmpty());
    // When the query is emptied elsewhere, the field empties too. A non-empty query from elsewhere
    // leaves the field's text unchanged.
    if (query.isEmpty() && !field_->text().isEmpty()) {
        field_->clear();
        field_->unsetLayoutDirection();
    }
}

void BoardSearchBar::refresh() {
    const AppPalette& palette = AppPaletteContext::colors(this);
    field_->setPlaceholderText(AppLocalizations::of(this).homeSearchHint());
    // Old actions are removed first, so repeated refreshes never stack search icons.
    for (QAction* action : field_->actions()) field_->removeAction(action);
    field_->addAction(icons_.icon(QStringLiteral("search"), palette.textSecondary), QLineEdit::LeadingPosition);
    clear_->setIcon(icons_.icon(QStringLiteral("close"), palette.textSecondary));
}

void BoardSearchBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) refresh();
}

// --- selection bar ---

SelectionBar::SelectionBar(HomeUiState& ui, HomeBoardList& userBoards, HomeAccountStatus& account, bool sendingOffered,
                           const AppIcons& icons, Actions actions, QWidget* parent)
    : QFrame(parent),
      ui_(ui),
      userBoards_(userBoards),
      account_(account),
      sendingOffered_(sendingOffered),
      icons_(icons),
      actions_(std::move(actions)) {
    setObjectName(QStringLiteral("selection-bar"));
    setProperty("role", QStringLiteral("card"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(12, 8, 12, 8);
    count_ = plainLabel(this, QStringLiteral("selection-count"));
    count_->setProperty("textRole", QStringLiteral("titleMedium"));
    // Makes a push button with its object name and style variant; its text is set by refresh.
    const auto button = [this](const char* name, const char* variant) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("variant", QString::fromLatin1(variant));
        return b;
    };
    cancel_ = button("selection-cancel", "text");
    selectAll_ = button("selection-select-all", "text");
    clear_ = button("selection-clear", "text");
    send_ = button("selection-send", "outlined");
    delete_ = new QToolButton(this);
    delete_->setObjectName(QStringLiteral("selection-delete"));
    delete_->setAutoRaise(true);
    delete_->setIconSize(QSize(26, 26));
    connect(cancel_, &QPushButton::clicked, this, [this] { actions_.cancel(); });
    connect(selectAll_, &QPushButton::clicked, this, &SelectionBar::selectAll);
    // Clearing replaces the selection with an empty set instead of leaving selection mode.
    connect(clear_, &QPushButton::clicked, this, [this] { ui_.setSelectedBoardIds({}); });
    connect(send_, &QPushButton::clicked, this, [this] { actions_.send(); });
    connect(delete_, &QToolButton::clicked, this, [this] { actions_.remove(); });
    // The bar refreshes on any change to the selection, to the user's boards or to the account's
    // patients.
    connect(&ui_, &HomeUiState::selectedBoardIdsChanged, this, &SelectionBar::refresh);
    connect(&userBoards_, &HomeBoardList::changed, this, &SelectionBar::refresh);
    connect(&account_, &HomeAccountStatus::changed, this, &SelectionBar::refresh);
    arrange();
    refresh();
}

QStringList SelectionBar::selectableIds() const {
    QStringList ids;
    // While the list is not ready, nothing is selectable.
    if (!userBoards_.isReady()) return ids;
    for (const BoardPtr& board : userBoards_.boards())
        if (!board->isFolder) ids.append(board->id);
    return ids;
}

void SelectionBar::selectAll() {
    const QStringList ids = selectableIds();
    // Replaces the whole selection, so any selected id that is not in the list is dropped.
    ui_.setSelectedBoardIds(QSet<QString>(ids.begin(), ids.end()));
}

void SelectionBar::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    const QSet<QString>& selected = ui_.selectedBoardIds();
    const int n = int(selected.size());
    // For example, with n of 0 the label shows the "select boards" hint, and with n of 3 it shows
    // the count text built from "3".
    count_->setText(n == 0 ? l10n.homeSelectBoards() : l10n.homeSelectedCount(QString::number(n)));
    const QStringList selectable = selectableIds();
    // An empty list never counts as all selected. Extra selected ids do not matter: with
    // selectable {a, b} and selected {a, b, c}, the result is true and Select all hides.
    const bool allSelected =
        !selectable.isEmpty() && std::all_of(selectable.begin(), selectable.end(),
                                             [&selected](const QString& id) { return selected.contains(id); });
    cancel_->setText(l10n.commonCancel());
    selectAll_->setText(l10n.homeSelectAll());
    clear_->setText(l10n.homeClearSelection());
    send_->setText(l10n.homeSendToPatients());
    delete_->setToolTip(l10n.commonDelete());
    delete_->setIcon(icons_.icon(QStringLiteral("delete"), palette.error));
    selectAll_->setVisible(!selectable.isEmpty() && !allSelected);
    clear_->setVisible(n > 0);
    // Send shows only when sending is offered and there are patients to send to. Send and delete
    // are both enabled only when at least one board is selected.
    send_->setVisible(sendingOffered_ && account_.hasPatientsToSendTo());
    send_->setEnabled(n > 0);
    delete_->setEnabled(n > 0);
}

void SelectionBar::arrange() {
    const bool twoRows = ResponsiveContext(this).isPhonePortrait();
    // The method returns early when the layout mode is unchanged, so ordinary resizes do not
    // rebuild the rows.
    if (twoRows_ == twoRows) return;
    twoRows_ = twoRows;
    // The rows are child layouts; the buttons stay children of the bar and go into the new rows.
    while (QLayoutItem* item = rows_->takeAt(0)) delete item;
    auto* first = new QHBoxLayout;
    // In phone portrait the count and the selection buttons go on top, with cancel at the start
    // and send and delete at the end below. Otherwise everything sits in one row led by cancel.
    if (twoRows) {
        auto* second = new QHBoxLayout;
        first->addWidget(count_);
        first->addWidget(selectAll_);
        first->addWidget(clear_);
        first->addStretch();
        second->addWidget(cancel_);
        second->addStretch();
        second->addWidget(send_);
        second->addWidget(delete_);
        rows_->addLayout(first);
        rows_->addLayout(second);
    } else {
        first->addWidget(cancel_);
        first->addWidget(count_);
        first->addWidget(selectAll_);
        first->addWidget(clear_);
        first->addStretch();
        first->addWidget(send_);
        first->addWidget(delete_);
        rows_->addLayout(first);
    }
}

void SelectionBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The row layout is rechecked on every resize because portrait and landscape follow the bar's
    // size.
    arrange();
}

void SelectionBar::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) refresh();
}

// --- drawer ---

EndDrawer::EndDrawer(QWidget* screen, QWidget* content) : QWidget(screen), content_(content) {
    setObjectName(QStringLiteral("home-end-drawer"));
    // The content becomes a child of the overlay and fills its own background, so the scrim does
    // not show through it.
    content_->setParent(this);
    content_->setAutoFillBackground(true);
    content_->setBackgroundRole(QPalette::Base);
    // The filter keeps the overlay matched to the screen's size and direction after construction.
    screen->installEventFilter(this);
    place();
    show();
    // Raised so the overlay covers the screen's other children.
    raise();
}

QRect EndDrawer::panelGeometry() const { return content_->geometry(); }

void EndDrawer::place() {
    QWidget* screen = parentWidget();
    setGeometry(screen->rect());
    // The panel is 90% of the screen's width, capped at kMaxWidth. For example, a 400-pixel screen
    // gives 360 unless kMaxWidth is smaller.
    const int w = std::min(kMaxWidth, int(screen->width() * 0.9));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The panel sits at the end side: on the right for left-to-right text and on the left for
    // right-to-left text, following the direction inherited from the screen.
    content_->setGeometry(rtl ? 0 : width() - w, 0, w, height());
}

bool EndDrawer::eventFilter(QObject* watched, QEvent* event) {
    // Only the parent's resize and direction changes re-place the panel. The event is passed on,
    // not consumed.
    if (watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        place();
    return QWidget::eventFilter(watched, event);
}

void EndDrawer::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // Every press is accepted so nothing under the scrim receives it. The drawer records whether
    // the press began beside the panel.
    pressedBeside_ = !content_->geometry().contains(event->position().toPoint());
}

// The tap closes the drawer once it is complete: a drawer gone under the press would hand the release to whatever
// lies beneath it.
void EndDrawer::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Dismissal needs both the press and the release beside the panel, with the release still
    // inside the overlay. For example, pressing on the scrim and releasing inside the panel does
    // not dismiss.
    const bool tapped = pressedBeside_ && rect().contains(event->position().toPoint()) &&
                        !content_->geometry().contains(event->position().toPoint());
    pressedBeside_ = false;
    if (tapped) emit dismissed();
}

void EndDrawer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The scrim is the primary text colour at 35% opacity over the whole overlay, and the panel
    // paints its own background above it.
    QColor scrim = AppPaletteContext::colors(this).textPrimary;
    scrim.setAlphaF(0.35f);
    painter.fillRect(rect(), scrim);
}

}  // namespace tovaka
