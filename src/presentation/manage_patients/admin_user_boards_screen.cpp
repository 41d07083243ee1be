#include "presentation/manage_patients/admin_user_boards_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/localization/app_localizations.h"
#include "core/localization/message_id.h"
#include "core/theme/app_palette_context.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "data/services/auth_service.h"
#include "data/services/inspect_import_controller.h"
#include "data/services/tovaka_api_client.h"
#include "presentation/board/board_watches.h"
#include "presentation/board/confirm_copy_board_to_self.h"
#include "presentation/manage_patients/admin_board_widgets.h"
#include "presentation/navigation/route_location.h"
#include "presentation/sharing/propagation.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

using Json = nlohmann::ordered_json;

namespace {

QString textOf(const Json& row, const char* key) {
    const auto found = row.find(key);
    if (found == row.end() || found->is_null()) return QString();
    if (found->is_string()) return QString::fromStdString(found->get<std::string>());
    return QString::fromStdString(found->dump());
}

std::optional<QString> optionalTextOf(const Json& row, const char* key) {
    const QString text = textOf(row, key);
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

class TapCard : public QWidget {
public:
    TapCard(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// A dialog that only says what is happening; its owner closes it.
QDialog* showImportProgress(QWidget* parent, const QString& message) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("inspectImportProgress"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setLayoutDirection(parent->layoutDirection());
    auto* row = new QHBoxLayout(dialog);
    auto* spinner = new QProgressBar(dialog);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(24, 24);
    row->addWidget(spinner);
    row->addSpacing(16);
    row->addWidget(new QLabel(message, dialog), 1);
    dialog->show();
    return dialog;
}

}  // namespace

AdminUserBoardEntry AdminUserBoardEntry::fromRow(const Json& row) {
    AdminUserBoardEntry entry;
    entry.kind = textOf(row, "kind") == QLatin1String("authored") ? QStringLiteral("authored") : QStringLiteral("own");
    entry.id = textOf(row, "id");
    entry.name = textOf(row, "name");
    entry.recipientEmail = optionalTextOf(row, "recipient_email");
    entry.recipientUserId = optionalTextOf(row, "recipient_user_id");
    return entry;
}

AuthoredBoardContent AuthoredBoardContent::fromRow(const QString& boardId, const Json& row) {
    const auto payload = row.find("payload");
    if (payload == row.end() || !payload->is_object())
        throw std::runtime_error("board payload missing for " + boardId.toStdString());
    const auto board = payload->find("board");
    if (board == payload->end() || !board->is_object())
        throw std::runtime_error("board json missing for " + boardId.toStdString());
    AuthoredBoardContent content{.board = BoardEntity::fromJson(*board), .tiles = {}};
    const auto tiles = payload->find("tiles");
    if (tiles != payload->end() && tiles->is_array()) {
        for (const Json& tile : *tiles) {
            if (tile.is_object()) content.tiles.push_back(TileEntity::fromJson(tile));
        }
    }
    return content;
}

int countCopied(const Json& results, DanglingNavList* dangling) {
    int copied = 0;
    if (!results.is_array()) return 0;
    for (const Json& result : results) {
        if (!result.is_object() || textOf(result, "status") != QLatin1String("copied")) continue;
        ++copied;
        const auto labels = result.find("dangling_nav_tiles");
        const auto source = result.find("source_id");
        if (!dangling || labels == result.end() || !labels->is_array() || labels->empty() || source == result.end() ||
            source->is_null())
            continue;
        const QString sourceId = textOf(result, "source_id");
        auto entry =
            std::find_if(dangling->begin(), dangling->end(), [&](const auto& pair) { return pair.first == sourceId; });
        if (entry == dangling->end()) {
            dangling->append({sourceId, {}});
            entry = dangling->end() - 1;
        }
        for (const Json& label : *labels) {
            const QString text = label.is_string() ? QString::fromStdString(label.get<std::string>()) : QString();
            if (!entry->second.contains(text)) entry->second.append(text);
        }
    }
    return copied;
}

QString inspectBoardLocation(const QString& boardId, const QString& accountId) {
    return locationWithQuery(locationPath({QStringLiteral("inspect-board"), boardId}),
                             {{QStringLiteral("uid"), accountId}});
}

AdminUserBoardsScreen::AdminUserBoardsScreen(AdminUserBoardsServices services, QString uid,
                                             std::optional<QString> email, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), uid_(std::move(uid)), email_(std::move(email)) {
    setObjectName(QStringLiteral("adminUserBoardsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(8, 8, 8, 8);
    back_ = new QToolButton(this);
    back_->setObjectName(QStringLiteral("adminUserBoardsBack"));
    back_->setAutoRaise(true);
    bar->addWidget(back_);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("adminUserBoardsTitle"));
    title_->setTextFormat(Qt::PlainText);
    bar->addWidget(title_, 1);
    refresh_ = new QToolButton(this);
    refresh_->setObjectName(QStringLiteral("adminUserBoardsRefresh"));
    refresh_->setAutoRaise(true);
    bar->addWidget(refresh_);
    layout->addLayout(bar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    body_ = new QStackedWidget(this);
    message_ = new QLabel(body_);
    message_->setObjectName(QStringLiteral("adminUserBoardsMessage"));
    message_->setAlignment(Qt::AlignCenter);
    body_->addWidget(message_);
    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(16, 16, 16, 16);
    scroll->setWidget(list_);
    body_->addWidget(scroll);
    layout->addWidget(body_, 1);
    connect(back_, &QToolButton::clicked, this, [this] { s_.go(QStringLiteral("/manage-patients")); });
    connect(refresh_, &QToolButton::clicked, this, &AdminUserBoardsScreen::refresh);
    loadList(this, ++generation_);
    retranslate();
}

AdminUserBoardsScreen::~AdminUserBoardsScreen() = default;

QString AdminUserBoardsScreen::titleText() const {
    return AppLocalizations::of(this).text(MessageId::wsForTitle, {email_ && !email_->isEmpty() ? *email_ : uid_});
}

void AdminUserBoardsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (kicked_) return;
    kicked_ = true;
    QPointer<AdminUserBoardsScreen> self = this;
    QTimer::singleShot(0, this, [self] { kickImport(self); });
}

void AdminUserBoardsScreen::refresh() {
    loadList(this, ++generation_);
    kickImport(this);
}

QCoro::Task<void> AdminUserBoardsScreen::loadList(QPointer<AdminUserBoardsScreen> self, quint64 generation) {
    if (!self) co_return;
    // Only staff may ask; everyone else sees an empty list.
    if (!self->s_.auth.isAdmin()) {
        self->entries_.clear();
        self->listState_ = ListState::loaded;
        self->rebuild();
        co_return;
    }
    std::optional<QList<AdminUserBoardEntry>> entries;
    try {
        auto request = self->s_.api.adminFetchUserBoards(self->uid_);
        const Json rows = co_await request;
        QList<AdminUserBoardEntry> list;
        for (const Json& row : rows) list.append(AdminUserBoardEntry::fromRow(row));
        entries = list;
    } catch (...) {
        entries.reset();
    }
    if (!self || self->generation_ != generation) co_return;
    if (entries) {
        self->entries_ = *entries;
        self->listState_ = ListState::loaded;
    } else if (self->listState_ != ListState::loaded) {
        self->listState_ = ListState::failed;
    } else {
        self->listState_ = ListState::failed;
    }
    self->rebuild();
    emit self->listChanged();
}

QCoro::Task<void> AdminUserBoardsScreen::kickImport(QPointer<AdminUserBoardsScreen> self) {
    if (!self) co_return;
    self->importing_ = true;
    self->rebuild();
    auto importing = self->s_.imports.ensureImported(self->uid_);
    co_await importing;
    if (!self) co_return;
    self->importing_ = false;
    self->rebuild();
}

void AdminUserBoardsScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) retranslate();
}

void AdminUserBoardsScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    back_->setToolTip(l10n.text(MessageId::wsBack));
    refresh_->setToolTip(l10n.text(MessageId::wsRefresh));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    back_->setIcon(
        s_.icons.icon(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"), colors.textPrimary));
    refresh_->setIcon(s_.icons.icon(QStringLiteral("refresh"), colors.textPrimary));
    QFont heading = title_->font();
    heading.setFamilies({QStringLiteral("SuezOne"), QStringLiteral("NotoSansArabic")});
    heading.setPixelSize(24);
    title_->setFont(heading);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.highlight.name()));
    title_->setText(titleText());
    rebuild();
}

void AdminUserBoardsScreen::rebuild() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    if (listState_ == ListState::loading) {
        message_->setText(QStringLiteral("…"));
        body_->setCurrentIndex(0);
        return;
    }
    if (listState_ == ListState::failed) {
        message_->setText(l10n.text(MessageId::wsUserBoardsLoadFailed));
        body_->setCurrentIndex(0);
        return;
    }
    if (entries_.isEmpty()) {
        message_->setText(l10n.text(MessageId::wsUserNoBoards));
        body_->setCurrentIndex(0);
        return;
    }
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) w->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    QList<AdminUserBoardEntry> own;
    QList<AdminUserBoardEntry> authored;
    for (const AdminUserBoardEntry& entry : entries_) (entry.isAuthored() ? authored : own).append(entry);
    auto section = [&](const QString& title, bool spinner, const QList<AdminUserBoardEntry>& entries) {
        auto* header = new QLabel(title + (spinner ? QStringLiteral("  …") : QString()), list_);
        header->setObjectName(spinner ? QStringLiteral("adminSectionImporting") : QStringLiteral("adminSection"));
        header->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(colors.textSecondary.name()));
        listLayout_->addWidget(header);
        // The grid picks its column count from its own width, again whenever the window is resized.
        auto* grid = new AdminBoardGrid(list_);
        QList<QWidget*> cards;
        for (const AdminUserBoardEntry& entry : entries) cards.append(cardFor(entry, grid));
        grid->setCards(cards);
        listLayout_->addWidget(grid);
    };
    if (!own.isEmpty()) section(l10n.text(MessageId::wsUserOwnBoards), importing_, own);
    if (!authored.isEmpty()) {
        if (!own.isEmpty()) listLayout_->addSpacing(16);
        section(l10n.text(MessageId::wsUserAuthoredBoards), false, authored);
    }
    listLayout_->addStretch(1);
    body_->setCurrentIndex(1);
}

QWidget* AdminUserBoardsScreen::cardFor(const AdminUserBoardEntry& entry, QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPointer<AdminUserBoardsScreen> self = this;
    auto* card = new TapCard(
        [self, entry] {
            if (self) runOpen(self, entry);
        },
        parent);
    card->setObjectName(QStringLiteral("adminBoardCard"));
    card->setProperty("boardId", entry.id);
    card->setStyleSheet(QStringLiteral("QWidget#adminBoardCard { background: %1; border: 1px solid %2; border-radius: "
                                       "16px; }")
                            .arg(colors.card.name(), colors.border.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(8, 8, 8, 8);
    auto* top = new QHBoxLayout();
    auto* stack = new QStackedWidget(card);
    auto* placeholder = new AdminPreviewPlaceholder(s_.inspectPreviews.pictures.pictures, stack);
    auto* preview = new BoardPreview(s_.inspectPreviews, stack);
    preview->setObjectName(QStringLiteral("adminBoardPreview"));
    stack->addWidget(placeholder);
    stack->addWidget(preview);
    top->addWidget(stack, 1);
    if (copying_.contains(entry.id)) {
        auto* spinner = new QLabel(QStringLiteral("…"), card);
        spinner->setObjectName(QStringLiteral("adminCopySpinner"));
        top->addWidget(spinner, 0, Qt::AlignTop);
    } else {
        auto* copy = new QToolButton(card);
        copy->setObjectName(QStringLiteral("adminCopyButton"));
        copy->setIcon(s_.icons.icon(QStringLiteral("content_copy"), colors.highlight));
        copy->setToolTip(l10n.text(MessageId::boardCopyToMine));
        copy->setAutoRaise(true);
        connect(copy, &QToolButton::clicked, this, [self, entry] {
            if (self) runCopy(self, entry);
        });
        top->addWidget(copy, 0, Qt::AlignTop);
    }
    column->addLayout(top, 1);
    auto* name = new QLabel(entry.name, card);
    name->setObjectName(QStringLiteral("adminBoardName"));
    name->setTextFormat(Qt::PlainText);
    name->setLayoutDirection(scriptDirectionOf(entry.name, s_.neutralText));
    column->addWidget(name);
    if (entry.isAuthored() && entry.recipientEmail) {
        auto* recipient = new QLabel(l10n.text(MessageId::wsForTitle, {*entry.recipientEmail}), card);
        recipient->setObjectName(QStringLiteral("adminBoardRecipient"));
        recipient->setTextFormat(Qt::PlainText);
        recipient->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
        column->addWidget(recipient);
    }
    if (entry.isAuthored()) {
        loadAuthored(preview, placeholder, &s_.api, uid_, entry.id);
    } else {
        BoardWatch& watch = s_.inspectWatches.board(entry.id);
        auto show = [stack, preview, &watch] {
            if (watch.board()) {
                preview->setBoard(watch.board());
                stack->setCurrentIndex(1);
            } else {
                stack->setCurrentIndex(0);
            }
        };
        connect(&watch, &BoardWatch::changed, stack, show);
        show();
    }
    return card;
}

QCoro::Task<void> AdminUserBoardsScreen::loadAuthored(QPointer<BoardPreview> preview,
                                                      QPointer<AdminPreviewPlaceholder> placeholder,
                                                      TovakaApiClient* api, QString uid, QString boardId) {
    std::optional<AuthoredBoardContent> content;
    try {
        auto request = api->adminFetchUserBoard(uid, boardId);
        const Json row = co_await request;
        content = AuthoredBoardContent::fromRow(boardId, row);
    } catch (...) {
        content.reset();
    }
    if (!preview || !placeholder) co_return;
    if (!content) {
        placeholder->setFailed();
        co_return;
    }
    preview->setTiles(content->tiles);
    preview->setBoard(std::make_shared<const BoardEntity>(content->board));
    if (auto* stack = qobject_cast<QStackedWidget*>(preview->parentWidget())) stack->setCurrentWidget(preview);
}

QCoro::Task<void> AdminUserBoardsScreen::openInspect(AdminUserBoardEntry entry) { return runOpen(this, entry); }
QCoro::Task<void> AdminUserBoardsScreen::copyToSelf(AdminUserBoardEntry entry) { return runCopy(this, entry); }

QCoro::Task<void> AdminUserBoardsScreen::runOpen(QPointer<AdminUserBoardsScreen> self, AdminUserBoardEntry entry) {
    if (!self || self->opening_.contains(entry.id)) co_return;
    const std::optional<QString> account = entry.isAuthored() ? entry.recipientUserId : std::optional(self->uid_);
    if (!account || account->isEmpty()) {
        AppToast::show(self->window(), AppLocalizations::of(self).text(MessageId::wsCantLoadForView), ToastType::error);
        co_return;
    }
    self->opening_.append(entry.id);
    QPointer<QDialog> progress =
        showImportProgress(self->window(), AppLocalizations::of(self).text(MessageId::wsLoadingForView));
    bool ok = true;
    try {
        auto preparing = self->s_.imports.ensureBoardAvailable(*account, entry.id);
        co_await preparing;
    } catch (...) {
        ok = false;
    }
    if (progress) progress->close();
    if (!self) co_return;
    self->opening_.removeAll(entry.id);
    if (!ok) {
        AppToast::show(self->window(), AppLocalizations::of(self).text(MessageId::wsCantLoadForView), ToastType::error);
        co_return;
    }
    if (self->s_.resetPlayerNavigation) self->s_.resetPlayerNavigation();
    self->s_.go(inspectBoardLocation(entry.id, *account));
}

QCoro::Task<void> AdminUserBoardsScreen::runCopy(QPointer<AdminUserBoardsScreen> self, AdminUserBoardEntry entry) {
    if (!self || self->copying_.contains(entry.id)) co_return;
    QPointer<QWidget> host = self->window();
    const AppLocalizations& l10n = AppLocalizations::of(self);
    auto asking = confirmCopyBoardToSelf(self, entry.name);
    const bool confirmed = co_await asking;
    if (!confirmed || !self) co_return;
    self->copying_.append(entry.id);
    self->rebuild();
    std::optional<Json> results;
    try {
        auto request = self->s_.api.adminCopyBoardsToSelf(QStringList{entry.id});
        results = co_await request;
    } catch (...) {
        results.reset();
    }
    if (self) {
        self->copying_.removeAll(entry.id);
        self->rebuild();
    }
    if (!results) {
        if (host) AppToast::show(host, l10n.boardCopyFailed(), ToastType::error);
        co_return;
    }
    DanglingNavList dangling;
    const int copied = countCopied(*results, &dangling);
    if (copied > 0 && self && self->s_.requestFullSync) self->s_.requestFullSync();
    if (host) {
        AppToast::show(host, copied == 0 ? l10n.boardNoneCopied() : l10n.boardsCopied(copied),
                       copied == 0 ? ToastType::info : ToastType::success);
    }
    if (!dangling.isEmpty() && self) {
        QStringList lines;
        for (const auto& [source, labels] : dangling)
            lines << danglingNavLine(std::nullopt, labels, l10n.text(MessageId::wsUnnamedTile));
        auto warning = showDanglingNavWarning(self, lines);
        co_await warning;
    }
}

}  // namespace tovaka
