/*
 * Shows staff one account's boards and lets them open or copy each one. The constructor builds a
 * bar and a two-page body and starts loadList; the first show starts kickImport. Each answer goes
 * through rebuild, which sorts entries into an own grid and an authored grid of cards keyed by
 * kind and id, reusing cards already made. Own cards follow the inspection store's board watches.
 * Each authored board's content is fetched once into a shared slot that feeds every card waiting
 * on it. The coroutines hold the screen through QPointer and check it after every await, because
 * the screen can be destroyed while they wait.
 */
#include "presentation/manage_patients/admin_user_boards_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QSet>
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

// Absent and null keys give an empty string and strings come back as they are; any other JSON
// value comes back as its JSON text, so 42 gives "42" and true gives "true".
QString textOf(const Json& row, const char* key) {
    const auto found = row.find(key);
    if (found == row.end() || found->is_null()) return QString();
    if (found->is_string()) return QString::fromStdString(found->get<std::string>());
    return QString::fromStdString(found->dump());
}

// Whitespace-only text counts as absent, so "  " gives nullopt, while text that has content is
// returned untrimmed, spaces included.
std::optional<QString> optionalTextOf(const Json& row, const char* key) {
    const QString text = textOf(row, key);
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

// A dialog that only says what is happening; its owner closes it.
QDialog* showImportProgress(QWidget* parent, const QString& message) {
    // WA_DeleteOnClose makes close() delete the dialog, so a caller that keeps it past an await
    // must hold it through a QPointer.
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("inspectImportProgress"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The parent is dereferenced here, so it must not be null.
    dialog->setLayoutDirection(parent->layoutDirection());
    auto* row = new QHBoxLayout(dialog);
    auto* spinner = new QProgressBar(dialog);
    // A 0..0 range turns the bar into an endless busy indicator with no percentage.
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

// One board of the account: its miniature (with the copy button at its top end corner) above its name and, for
// a board made for a patient, the patient's e-mail. The whole card opens the board.
class AdminBoardCard : public QWidget {
public:
    // The card keeps its own copy of the entry, but the icons only by reference, so they must
    // outlive the card. The placeholder goes into the stack first, so it is the page shown until
    // showPreview is called.
    AdminBoardCard(const AdminUserBoardEntry& entry, const BoardPreviewServices& previews, const AppIcons& icons,
                   const NeutralTextLanguage& neutralText, std::function<void()> onTap, std::function<void()> onCopy,
                   QWidget* parent)
        : QWidget(parent), entry_(entry), icons_(icons), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("adminBoardCard"));
        setProperty("boardId", entry.id);
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        auto* top = new QHBoxLayout();
        stack_ = new QStackedWidget(this);
        placeholder_ = new AdminPreviewPlaceholder(previews.pictures.pictures, stack_);
        preview_ = new BoardPreview(previews, stack_);
        preview_->setObjectName(QStringLiteral("adminBoardPreview"));
        stack_->addWidget(placeholder_);
        stack_->addWidget(preview_);
        top->addWidget(stack_, 1);
        // The button and, while a copy runs (long after the press on the button ended), a spinner in its place.
        copy_ = new QToolButton(this);
        copy_->setObjectName(QStringLiteral("adminCopyButton"));
        copy_->setAutoRaise(true);
        // The copy callback goes straight to the button, separate from onTap, which the card fires
        // from its own mouse release.
        connect(copy_, &QToolButton::clicked, this, std::move(onCopy));
        top->addWidget(copy_, 0, Qt::AlignTop);
        spinner_ = new QLabel(QStringLiteral("…"), this);
        spinner_->setObjectName(QStringLiteral("adminCopySpinner"));
        spinner_->hide();
        top->addWidget(spinner_, 0, Qt::AlignTop);
        column->addLayout(top, 1);
        auto* name = new QLabel(entry.name, this);
        name->setObjectName(QStringLiteral("adminBoardName"));
        name->setTextFormat(Qt::PlainText);
        // The name takes its layout direction from its own script through the neutral-text rules,
        // not from the screen's direction.
        name->setLayoutDirection(scriptDirectionOf(entry.name, neutralText));
        column->addWidget(name);
        // The recipient label exists only for an authored entry that has an e-mail; retranslate
        // relies on this when it dereferences recipientEmail.
        if (entry.isAuthored() && entry.recipientEmail) {
            recipient_ = new QLabel(this);
            recipient_->setObjectName(QStringLiteral("adminBoardRecipient"));
            recipient_->setTextFormat(Qt::PlainText);
            column->addWidget(recipient_);
        }
        // Texts, colors and icons are all set in retranslate, so the constructor and a later
        // locale change share one path.
        retranslate();
    }

    BoardPreview* preview() const { return preview_; }
    AdminPreviewPlaceholder* placeholder() const { return placeholder_; }
    // The miniature in place of the placeholder.
    void showPreview() { stack_->setCurrentWidget(preview_); }
    void showPlaceholder() { stack_->setCurrentWidget(placeholder_); }
    bool copying() const { return copying_; }

    // Repeating the current state does nothing; otherwise the copy button and the spinner swap
    // places.
    void setCopying(bool copying) {
        if (copying == copying_) return;
        copying_ = copying;
        copy_->setVisible(!copying);
        spinner_->setVisible(copying);
    }

    void retranslate() {
        const AppLocalizations& l10n = AppLocalizations::of(this);
        const AppPalette& colors = AppPaletteContext::colors(this);
        // The selector names this card's object name, so the border and the rounded background
        // stay on the card and do not reach its child widgets.
        setStyleSheet(QStringLiteral("QWidget#adminBoardCard { background: %1; border: 1px solid %2; border-radius: "
                                     "16px; }")
                          .arg(colors.card.name(), colors.border.name()));
        copy_->setIcon(icons_.icon(QStringLiteral("content_copy"), colors.highlight));
        copy_->setToolTip(l10n.text(MessageId::boardCopyToMine));
        if (recipient_) {
            // The dereference holds because recipient_ is only created when recipientEmail is
            // present.
            recipient_->setText(l10n.text(MessageId::wsForTitle, {*entry_.recipientEmail}));
            recipient_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A tap counts only when the left button is released inside the card, so pressing and then
        // dragging off the card opens nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    AdminUserBoardEntry entry_;
    const AppIcons& icons_;
    std::function<void()> onTap_;
    QStackedWidget* stack_ = nullptr;
    AdminPreviewPlaceholder* placeholder_ = nullptr;
    BoardPreview* preview_ = nullptr;
    QToolButton* copy_ = nullptr;
    QLabel* spinner_ = nullptr;
    QLabel* recipient_ = nullptr;
    bool copying_ = false;
};

// Any kind other than "authored", including a missing one, becomes "own".
AdminUserBoardEntry AdminUserBoardEntry::fromRow(const Json& row) {
    AdminUserBoardEntry entry;
    entry.kind = textOf(row, "kind") == QLatin1String("authored") ? QStringLiteral("authored") : QStringLiteral("own");
    entry.id = textOf(row, "id");
    entry.name = textOf(row, "name");
    entry.recipientEmail = optionalTextOf(row, "recipient_email");
    entry.recipientUserId = optionalTextOf(row, "recipient_user_id");
    return entry;
}

// A missing or non-object payload or board throws, naming the board id. Tiles may be absent, and
// tile entries that are not objects are skipped: for tiles [{…}, 3, null], one tile results.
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

// Only object results whose status is "copied" are counted; the dangling labels are collected only
// when a list is given, the result has a source id, and its label list is non-empty. Example:
// [{status "copied", source_id "a", dangling_nav_tiles ["x","x",5]}, {status "failed"}] returns 1
// with dangling [("a", ["x", ""])].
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
            // Re-pointing after the append keeps the iterator valid even if the list reallocated.
            entry = dangling->end() - 1;
        }
        for (const Json& label : *labels) {
            const QString text = label.is_string() ? QString::fromStdString(label.get<std::string>()) : QString();
            // Labels that are not strings become an empty string; repeated labels are kept once.
            if (!entry->second.contains(text)) entry->second.append(text);
        }
    }
    return copied;
}

QString inspectBoardLocation(const QString& boardId, const QString& accountId) {
    return locationWithQuery(locationPath({QStringLiteral("inspect-board"), boardId}),
                             {{QStringLiteral("uid"), accountId}});
}

// Page 0 of the body is the message label and page 1 is the scrolling list; rebuild switches
// between them by these indices. The list load starts right away, but the import waits for the
// first show.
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
    auto* listLayout = new QVBoxLayout(list_);
    listLayout->setContentsMargins(16, 16, 16, 16);
    listLayout->setSpacing(0);
    // Each header is a label followed by 8 pixels of space, added to the list in call order.
    const auto header = [this, listLayout] {
        auto* label = new QLabel(list_);
        label->setObjectName(QStringLiteral("adminSection"));
        listLayout->addWidget(label);
        listLayout->addSpacing(8);
        return label;
    };
    ownHeader_ = header();
    // The grids pick their column count from their own width, again whenever the window is resized.
    ownGrid_ = new AdminBoardGrid(list_);
    listLayout->addWidget(ownGrid_);
    // The gap is only made visible by rebuild when both sections have cards.
    sectionGap_ = new QWidget(list_);
    sectionGap_->setFixedHeight(16);
    listLayout->addWidget(sectionGap_);
    authoredHeader_ = header();
    authoredGrid_ = new AdminBoardGrid(list_);
    listLayout->addWidget(authoredGrid_);
    // The stretch keeps the grids at the top when they are shorter than the viewport.
    listLayout->addStretch(1);
    scroll->setWidget(list_);
    body_->addWidget(scroll);
    layout->addWidget(body_, 1);
    connect(back_, &QToolButton::clicked, this, [this] { s_.go(QStringLiteral("/manage-patients")); });
    connect(refresh_, &QToolButton::clicked, this, &AdminUserBoardsScreen::refresh);
    // Taking generation 1 here lets a later refresh outdate this answer. Until it arrives,
    // listState_ stays loading, so the rebuild inside retranslate shows "…".
    loadList(this, ++generation_);
    retranslate();
}

AdminUserBoardsScreen::~AdminUserBoardsScreen() = default;

// An empty e-mail counts as none, so the title falls back to the account id.
QString AdminUserBoardsScreen::titleText() const {
    return AppLocalizations::of(this).text(MessageId::wsForTitle, {email_ && !email_->isEmpty() ? *email_ : uid_});
}

// kicked_ limits the automatic import to the first show. The zero-delay timer runs it after the
// show event has returned, and the timer's context makes it never fire for a destroyed screen.
void AdminUserBoardsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (kicked_) return;
    kicked_ = true;
    QPointer<AdminUserBoardsScreen> self = this;
    QTimer::singleShot(0, this, [self] { kickImport(self); });
}

// Bumping the generation discards any list answer still on its way; the import runs again whether
// or not one has run before.
void AdminUserBoardsScreen::refresh() {
    loadList(this, ++generation_);
    kickImport(this);
}

// The generation passed in is compared after the await; only the latest request may change the
// screen.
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
        // A parse failure in any row, like a failed request, lands in the catch and yields no list
        // at all.
        for (const Json& row : rows) list.append(AdminUserBoardEntry::fromRow(row));
        entries = list;
    } catch (...) {
        entries.reset();
    }
    // An answer for an outdated generation, or one arriving after the screen was destroyed, is
    // dropped untouched.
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

// While importing_ is set, rebuild adds "…" to the own boards' header; it is cleared once
// ensureImported finishes, if the screen still exists.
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
    // In right-to-left layouts the back button shows a forward arrow, so it still points toward
    // the way out.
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
    // Cards are retranslated in place rather than rebuilt; the QPointer is null for a card already
    // deleted.
    for (const QPointer<AdminBoardCard>& card : std::as_const(cards_)) {
        if (card) card->retranslate();
    }
    // The section headers' texts are set in rebuild, so it runs again after a locale change.
    rebuild();
}

// Loading, failure and an empty list each show only the message page and return before cards are
// touched, so cards_ keeps its cards for when the list comes back.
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
    QList<QWidget*> own;
    QList<QWidget*> authored;
    QSet<QString> listed;
    for (const AdminUserBoardEntry& entry : entries_) {
        const QString key = cardKey(entry);
        // A second entry with the same kind and id is skipped, so each key gets one card in the
        // first position it was listed.
        if (listed.contains(key)) continue;
        listed.insert(key);
        (entry.isAuthored() ? authored : own).append(cardFor(entry));
    }
    // Cards whose key is no longer listed are removed from cards_; deleteLater waits until control
    // returns to the event loop, so a card is not deleted inside one of its own event handlers.
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value()) it.value()->deleteLater();
        it = cards_.erase(it);
    }
    const QString headerStyle = QStringLiteral("color: %1; font-weight: 600;").arg(colors.textSecondary.name());
    ownHeader_->setText(l10n.text(MessageId::wsUserOwnBoards) + (importing_ ? QStringLiteral("  …") : QString()));
    ownHeader_->setObjectName(importing_ ? QStringLiteral("adminSectionImporting") : QStringLiteral("adminSection"));
    ownHeader_->setStyleSheet(headerStyle);
    authoredHeader_->setText(l10n.text(MessageId::wsUserAuthoredBoards));
    authoredHeader_->setStyleSheet(headerStyle);
    // setCards reparents the cards into the grid in this order; cards it already holds keep their
    // widgets.
    ownGrid_->setCards(own);
    authoredGrid_->setCards(authored);
    ownHeader_->setVisible(!own.isEmpty());
    ownGrid_->setVisible(!own.isEmpty());
    // The 16-pixel gap appears only between two visible sections.
    sectionGap_->setVisible(!own.isEmpty() && !authored.isEmpty());
    authoredHeader_->setVisible(!authored.isEmpty());
    authoredGrid_->setVisible(!authored.isEmpty());
    body_->setCurrentIndex(1);
}

// For board id "b1" this gives "own:b1" or "authored:b1".
QString AdminUserBoardsScreen::cardKey(const AdminUserBoardEntry& entry) {
    // Another account's ids may collide with anything; one of its own boards and one it made for a patient are
    // two cards even under one id.
    return entry.kind + QLatin1Char(':') + entry.id;
}

// Returns null when the entry has no card or its card was already deleted.
AdminBoardCard* AdminUserBoardsScreen::cardOf(const AdminUserBoardEntry& entry) const {
    return cards_.value(cardKey(entry)).data();
}

// An existing card is returned unchanged. The callbacks hold a copy of the entry and a QPointer to
// the screen, so a tap after the screen is gone does nothing.
AdminBoardCard* AdminUserBoardsScreen::cardFor(const AdminUserBoardEntry& entry) {
    if (AdminBoardCard* card = cards_.value(cardKey(entry))) return card;
    QPointer<AdminUserBoardsScreen> self = this;
    auto* card = new AdminBoardCard(
        entry, s_.inspectPreviews, s_.icons, s_.neutralText,
        [self, entry] {
            if (self) runOpen(self, entry);
        },
        [self, entry] {
            if (self) runCopy(self, entry);
        },
        list_);
    cards_.insert(cardKey(entry), card);
    // A card made again while a copy of its board runs starts with the spinner, not the button.
    if (copying_.contains(entry.id)) card->setCopying(true);
    if (entry.isAuthored()) {
        // Slots are kept per board id for the screen's whole life, so each authored board is
        // fetched once even across refreshes. The shared_ptr keeps the slot alive for the fetch.
        std::shared_ptr<AuthoredContent>& slot = authored_[entry.id];
        if (!slot) {
            slot = std::make_shared<AuthoredContent>();
            loadAuthored(this, slot, &s_.api, uid_, entry.id);
        }
        if (slot->done)
            showAuthored(card, *slot);
        else
            slot->waiting.append(card);
    } else {
        // The watch is held by reference in the lambda, so the BoardWatches object must outlive
        // the card; the connection uses the card as context and ends when the card is deleted.
        BoardWatch& watch = s_.inspectWatches.board(entry.id);
        QPointer<AdminBoardCard> shown = card;
        auto show = [shown, &watch] {
            if (!shown) return;
            if (watch.board()) {
                shown->preview()->setBoard(watch.board());
                shown->showPreview();
            } else {
                shown->showPlaceholder();
            }
        };
        connect(&watch, &BoardWatch::changed, card, show);
        // Runs once at once, so the card reflects what the store holds before any change arrives.
        show();
    }
    return card;
}

void AdminUserBoardsScreen::showAuthored(AdminBoardCard* card, const AuthoredContent& slot) {
    // A slot with no content means the fetch failed; the card then shows the mascot for good.
    if (!slot.content) {
        card->placeholder()->setFailed();
        card->showPlaceholder();
        return;
    }
    // Tiles are handed to the preview before the board it draws them for.
    card->preview()->setTiles(slot.content->tiles);
    card->preview()->setBoard(std::make_shared<const BoardEntity>(slot.content->board));
    card->showPreview();
}

// The API and ids arrive as arguments, so nothing of the screen is touched before the QPointer
// check after the await.
QCoro::Task<void> AdminUserBoardsScreen::loadAuthored(QPointer<AdminUserBoardsScreen> self,
                                                      std::shared_ptr<AuthoredContent> slot, TovakaApiClient* api,
                                                      QString uid, QString boardId) {
    std::optional<AuthoredBoardContent> content;
    try {
        auto request = api->adminFetchUserBoard(uid, boardId);
        const Json row = co_await request;
        content = AuthoredBoardContent::fromRow(boardId, row);
    } catch (...) {
        content.reset();
    }
    // If the screen is gone, the slot is not marked done and its waiting cards are left as they
    // are.
    if (!self) co_return;
    slot->done = true;
    slot->content = std::move(content);
    // std::exchange empties the waiting list before it is walked, so the slot holds no stale cards
    // afterwards.
    for (const QPointer<AdminBoardCard>& card : std::exchange(slot->waiting, {})) {
        if (card) showAuthored(card, *slot);
    }
}

// Both public entries pass this into the static coroutines, which then track it through a
// QPointer.
QCoro::Task<void> AdminUserBoardsScreen::openInspect(AdminUserBoardEntry entry) { return runOpen(this, entry); }
QCoro::Task<void> AdminUserBoardsScreen::copyToSelf(AdminUserBoardEntry entry) { return runCopy(this, entry); }

// opening_ ignores a second open of the same board while one is being prepared.
QCoro::Task<void> AdminUserBoardsScreen::runOpen(QPointer<AdminUserBoardsScreen> self, AdminUserBoardEntry entry) {
    if (!self || self->opening_.contains(entry.id)) co_return;
    // An authored board is opened under its recipient's account, an own board under the inspected
    // account; a missing or empty recipient id only shows an error toast.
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
    // The dialog closes itself before the screen check, so it does not stay up when the screen is
    // gone.
    if (progress) progress->close();
    if (!self) co_return;
    self->opening_.removeAll(entry.id);
    // Another account's import or a purge took the store over meanwhile: what it holds now is not this board's.
    if (self->s_.imports.currentAccount() != account) ok = false;
    if (!ok) {
        AppToast::show(self->window(), AppLocalizations::of(self).text(MessageId::wsCantLoadForView), ToastType::error);
        co_return;
    }
    // The player's back stack is cleared, when that hook is set, before going to the inspect
    // location.
    if (self->s_.resetPlayerNavigation) self->s_.resetPlayerNavigation();
    self->s_.go(inspectBoardLocation(entry.id, *account));
}

// copying_ blocks a second copy of one board until the first has its answer; nothing is marked
// until the user confirms.
QCoro::Task<void> AdminUserBoardsScreen::runCopy(QPointer<AdminUserBoardsScreen> self, AdminUserBoardEntry entry) {
    if (!self || self->copying_.contains(entry.id)) co_return;
    // The window and the sync hook are captured up front, so the result toast and the sync still
    // happen if the screen is destroyed meanwhile.
    QPointer<QWidget> host = self->window();
    const AppLocalizations& l10n = AppLocalizations::of(self);
    // The sync follows a copy even when the screen has gone by then.
    const std::function<void()> requestFullSync = self->s_.requestFullSync;
    auto asking = confirmCopyBoardToSelf(self, entry.name);
    const bool confirmed = co_await asking;
    if (!confirmed || !self) co_return;
    self->copying_.append(entry.id);
    if (AdminBoardCard* card = self->cardOf(entry)) card->setCopying(true);
    std::optional<Json> results;
    try {
        auto request = self->s_.api.adminCopyBoardsToSelf(QStringList{entry.id});
        results = co_await request;
    } catch (...) {
        results.reset();
    }
    if (self) {
        self->copying_.removeAll(entry.id);
        if (AdminBoardCard* card = self->cardOf(entry)) card->setCopying(false);
    }
    // A failed request shows the failure toast and nothing else: no count, no sync.
    if (!results) {
        if (host) AppToast::show(host, l10n.boardCopyFailed(), ToastType::error);
        co_return;
    }
    DanglingNavList dangling;
    const int copied = countCopied(*results, &dangling);
    // A sync is only asked for when at least one board was copied; zero copied gives an info toast
    // instead of a success one.
    if (copied > 0 && requestFullSync) requestFullSync();
    if (host) {
        AppToast::show(host, copied == 0 ? l10n.boardNoneCopied() : l10n.boardsCopied(copied),
                       copied == 0 ? ToastType::info : ToastType::success);
    }
    // The warning lists one line per source board, without the board's name, and is only shown
    // while the screen and the card still exist.
    if (!dangling.isEmpty() && self && self->cardOf(entry)) {
        QStringList lines;
        for (const auto& [source, labels] : dangling)
            lines << danglingNavLine(std::nullopt, labels, l10n.text(MessageId::wsUnnamedTile));
        auto warning = showDanglingNavWarning(self, lines);
        co_await warning;
    }
}

}  // namespace tovaka
