/*
 * Builds the bottom-sheet menus of a board card and runs the action the user picks. A menu
 * coroutine lists entry keys, builds a BoardCardSheet over the card's window and awaits
 * `choose()`. That returns a key, or nothing when the sheet was dismissed or deleted. Before
 * acting, the menu swaps in the board the card shows now. Each action takes the card as a QPointer
 * and its own copy of the services, and checks the card again after every await. Failures go to a
 * toast on the card, or on its window when the card is gone.
 */
#include "presentation/home/board_card_menus.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/board_card_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/file_name.h"
#include "core/utils/text_script.h"
#include "data/providers/home_ui_state.h"
#include "data/providers/user_settings_state.h"
#include "data/services/analytics_service.h"
#include "data/services/default_board_service.h"
#include "domain/repositories/tile_repository.h"
#include "domain/services/board_export_service.h"
#include "platform/background_file.h"
#include "platform/clock.h"
#include "platform/share_service.h"
#include "presentation/home/patient_propagation.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// Each key is used twice: as the row's object-name suffix ("board-card-menu-" + key) and as the
// value `choose()` returns. The dispatch below compares against these same constants, so renaming
// one changes both.
const QString kOpen = QStringLiteral("open");
const QString kRename = QStringLiteral("rename");
const QString kOpeningBoard = QStringLiteral("opening-board");
const QString kDuplicate = QStringLiteral("duplicate");
const QString kSend = QStringLiteral("send-to-patients");
const QString kExport = QStringLiteral("export-json");
const QString kDelete = QStringLiteral("delete");
const QString kSettings = QStringLiteral("board-settings");

// For id "abc" this gives "/board/abc", and `editorRoute` gives "/board/abc/edit".
QString playerRoute(const BoardEntity& board) { return QStringLiteral("/board/") + board.id; }
QString editorRoute(const BoardEntity& board) { return playerRoute(board) + QStringLiteral("/edit"); }

// Where an error goes when the card is gone: the window it stood in, if that is still there.
void showError(QWidget* card, QWidget* window, const QString& text) {
    // The window is captured before the first await, so a failure after the card was deleted can
    // still be reported. With neither left, the error is dropped.
    QWidget* context = card ? card : window;
    if (!context) return;
    AppToast::show(context, AppLocalizations::of(context).collectionError(text), ToastType::error);
}

QString failureText(std::exception_ptr error) { return describeError(error); }

// The board as its card shows it now: an entry chosen after the board changed (a sync stamp, a rename elsewhere)
// acts on the board as it is, not as it was when the menu opened.
BoardPtr currentBoard(const QPointer<QWidget>& card, const BoardPtr& asOpened) {
    // `qobject_cast` yields null when the QPointer is cleared or the widget is not a
    // BoardCardBase. The board captured when the menu opened is then used instead.
    if (const auto* shown = qobject_cast<const BoardCardBase*>(card.data())) return shown->board();
    return asOpened;
}

// A step that nobody waits for; its failure is logged.
QCoro::Task<void> clearIfDefaultInBackground(DefaultBoardService* service, QString boardId) {
    // Nothing awaits this task, so any exception must be caught here. Otherwise it would escape a
    // coroutine that nobody observes.
    try {
        auto clearing = service->clearIfDefault({boardId});
        co_await clearing;
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[Home] clearing the opening board after a delete failed:"
                                     << describeError(std::current_exception());
    }
}

// With `colored` false only the icon is tinted; the row text then falls back to the sheet's
// textPrimary ink.
BoardCardSheet::Entry entry(const QString& key, const AppIcons& icons, const QString& icon, const QString& text,
                            const QColor& color, bool colored = false) {
    return BoardCardSheet::Entry{.key = key,
                                 .icon = icons.icon(icon, color),
                                 .text = text,
                                 .color = colored ? std::optional<QColor>(color) : std::nullopt};
}

}  // namespace

// --- sheet ---

BoardCardSheet::BoardCardSheet(QWidget* host, const QList<Entry>& entries, bool limitHeight)
    : WindowOverlay(host->window()), entries_(entries), limitHeight_(limitHeight) {
    // The sheet deletes itself on close, so the coroutines hold it only through a QPointer and
    // never delete it themselves.
    setObjectName(QStringLiteral("boardCardSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The menu of a card lasts as long as the card, that is as long as its board.
    connect(host, &QObject::destroyed, this, [this] {
        if (!isFinished()) dismiss();
    });
    const AppPalette& colors = AppPaletteContext::colors(this);

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("boardCardSheetPanel"));
    panel_->setProperty("role", QStringLiteral("bottomSheet"));
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(0, 12, 0, 12);
    auto* scroll = new QScrollArea(panel_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An entry whose action is a separator becomes a 1-pixel divider and gets no key. `keys()`
    // skips it the same way.
    for (const Entry& e : entries_) {
        if (e.action && e.action->isSeparator()) {
            auto* rule = new QFrame(list);
            rule->setProperty("role", QStringLiteral("divider"));
            rule->setFixedHeight(1);
            column->addWidget(rule);
            continue;
        }
        auto* row = new QToolButton(list);
        // Action entries take their key, icon and text from the QAction; plain entries use their
        // own fields.
        const QString key = e.action ? e.action->objectName() : e.key;
        row->setObjectName(QStringLiteral("board-card-menu-") + key);
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->setAutoRaise(true);
        row->setIcon(e.action ? e.action->icon() : e.icon);
        row->setIconSize(QSize(24, 24));
        row->setText(e.action ? e.action->text() : e.text);
        row->setFont(AppTheme::font(TextRole::bodyLarge));
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setMinimumHeight(52);
        QPalette ink = row->palette();
        // Only entries with a colour (developer export, delete) override the default text colour.
        ink.setColor(QPalette::ButtonText, e.color.value_or(colors.textPrimary));
        row->setPalette(ink);
        row->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding: 0 24px; border: none; }"));
        QAction* action = e.action;
        // After the first click the sheet is finishing, so further clicks are ignored. The key is
        // recorded through `finish` before a collection action is triggered.
        connect(row, &QToolButton::clicked, this, [this, key, action] {
            if (isFinished()) return;
            finish(key);
            if (action) action->trigger();
        });
        column->addWidget(row);
    }
    // Keeps the rows at the top when the list is shorter than the scroll area.
    column->addStretch();
    scroll->setWidget(list);
    outer->addWidget(scroll);

    place();
}

// Lists the keys in the same order, and with the same separator skipping, as the rows the
// constructor built.
QStringList BoardCardSheet::keys() const {
    QStringList keys;
    for (const Entry& e : entries_) {
        if (e.action && e.action->isSeparator()) continue;
        keys.append(e.action ? e.action->objectName() : e.key);
    }
    return keys;
}

// The overlay covers the whole parent. The panel is centred horizontally, capped at maxWidth, and
// sits on the bottom edge. Its height is the list's hint plus 24, capped at maxHeightShare of the
// area only when limitHeight_ is set. For example, a list hint of 300 asks for 324 when that fits.
void BoardCardSheet::place() {
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    const int width = std::min(area.width(), maxWidth);
    auto* list = panel_->findChild<QScrollArea*>()->widget();
    // The 24 is the outer layout's 12-pixel top and bottom margins.
    const int wanted = list->sizeHint().height() + 24;
    const int limit = limitHeight_ ? static_cast<int>(area.height() * maxHeightShare) : area.height();
    const int height = std::min(wanted, limit);
    panel_->setGeometry((area.width() - width) / 2, area.height() - height, width, height);
}

QCoro::Task<std::optional<QString>> BoardCardSheet::choose(QPointer<BoardCardSheet> sheet) {
    if (!sheet) co_return std::nullopt;
    // Owned by this frame: a sheet deleted with its window never reports its end.
    auto gone = std::make_unique<DialogGone>();
    DialogGone* signal = gone.get();
    // The key is shared between the connected lambda and this frame. An empty key leaves it unset,
    // so a dismissal returns nullopt.
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(sheet.data(), &BoardCardSheet::closed, signal, [chosen, signal](const QString& key) {
        if (!key.isEmpty()) *chosen = key;
        emit signal->gone();
    });
    // A sheet deleted without emitting `closed` still resumes the await; the result stays empty.
    QObject::connect(sheet.data(), &QObject::destroyed, signal, &DialogGone::gone);
    // The awaiter exists before `show()`, so a close that happens during show, raise or focus is
    // not missed.
    auto closing = qCoro(signal, &DialogGone::gone);
    sheet->show();
    sheet->raise();
    sheet->setFocus();
    co_await std::move(closing);
    co_return *chosen;
}

// An empty key means no choice; `choose()` turns it into nullopt.
void BoardCardSheet::dismiss() { finish(QString()); }

void BoardCardSheet::finish(const QString& key) {
    // `closed` is emitted from the callback handed to `end`, not directly here.
    end([this, key] { emit closed(key); });
}

void BoardCardSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scrim dims the whole overlay first, then the panel is drawn over it.
    painter.fillRect(rect(), QColor::fromRgba(board_card_colors::sheetScrim));
    // The panel with rounded top corners.
    const QRectF box = panel_->geometry();
    QPainterPath path;
    // The path rounds only the top two corners, with quadratic curves whose control points are
    // those corners, inset by topCornerRadius. The bottom corners stay square against the window
    // edge.
    path.moveTo(box.left(), box.bottom() + 1);
    path.lineTo(box.left(), box.top() + topCornerRadius);
    path.quadTo(box.topLeft(), QPointF(box.left() + topCornerRadius, box.top()));
    path.lineTo(box.right() + 1 - topCornerRadius, box.top());
    path.quadTo(QPointF(box.right() + 1, box.top()), QPointF(box.right() + 1, box.top() + topCornerRadius));
    path.lineTo(box.right() + 1, box.bottom() + 1);
    path.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPaletteContext::colors(this).card);
    painter.drawPath(path);
}

// --- rename dialog ---

RenameBoardDialog::RenameBoardDialog(const BoardEntity& board, const NeutralTextLanguage& neutral, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("renameBoardDialog"));
    // Blocks only the window it belongs to, not the whole application.
    setWindowModality(Qt::WindowModal);
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    setWindowTitle(l10n.cardRename());
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(l10n.cardRename(), this);
    title->setProperty("role", QStringLiteral("dialogTitle"));
    layout->addWidget(title);
    field_ = new QLineEdit(board.name, this);
    field_->setObjectName(QStringLiteral("renameBoardField"));
    field_->setPlaceholderText(l10n.cardRenameHint());
    // The direction is recomputed from the text's script on every edit, starting with the current
    // name. `neutral` is held by reference, so it must outlive the dialog.
    const auto follow = [this, &neutral](const QString& text) {
        field_->setLayoutDirection(scriptDirectionOf(text, neutral));
    };
    follow(board.name);
    connect(field_, &QLineEdit::textChanged, this, follow);
    layout->addWidget(field_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* cancel = new QPushButton(l10n.commonCancel(), this);
    cancel->setObjectName(QStringLiteral("renameBoardCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* save = new QPushButton(l10n.commonSave(), this);
    save->setObjectName(QStringLiteral("renameBoardSave"));
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    // Selecting everything makes the first keystroke replace the old name.
    field_->setFocus();
    field_->selectAll();
}

// --- menus ---

bool BoardCardMenus::canSendToPatients(const BoardCardServices& services) {
    // Sending is offered only when propagation exists, a patient source is set, and at least one
    // loaded patient is not built in. While the list is not loaded it returns false.
    if (!services.propagation || !services.patients) return false;
    const QList<Patient> patients = services.patients();
    return std::any_of(patients.begin(), patients.end(), [](const Patient& p) { return !p.isBuiltin; });
}

QStringList BoardCardMenus::contextMenuKeys(const BoardCardServices& services, const BoardEntity& board,
                                            const BoardCardOptions& options) {
    // This order is the sheet order. For example, a non-template board without collection actions,
    // with dev mode off and one non-built-in patient, gives open, rename, opening-board,
    // duplicate, send-to-patients, delete. A template drops duplicate and send.
    QStringList keys{kOpen, kRename, kOpeningBoard};
    // "collection" is a placeholder; it is expanded below into the collection's own QActions.
    if (options.collectionActions) keys << QStringLiteral("collection");
    if (!board.isTemplate) keys << kDuplicate;
    if (!board.isTemplate && canSendToPatients(services)) keys << kSend;
    if (services.ui.devMode()) keys << kExport;
    keys << kDelete;
    return keys;
}

QCoro::Task<void> BoardCardMenus::showContextMenu(QPointer<QWidget> card, BoardCardServices services, BoardPtr board,
                                                  BoardCardOptions options) {
    if (!card) co_return;
    const AppLocalizations& l10n = AppLocalizations::of(card);
    const AppPalette& colors = AppPaletteContext::colors(card);
    const QColor ink = colors.textPrimary;
    const AppIcons& icons = services.icons;
    // Read once: a sheet that is open does not change.
    const bool isOpening = services.settings.defaultBoardId() == std::optional<QString>(board->id);

    QList<BoardCardSheet::Entry> entries;
    QList<QAction*> collectionActions;
    for (const QString& key : contextMenuKeys(services, *board, options)) {
        if (key == kOpen) {
            entries << entry(kOpen, icons, QStringLiteral("play"), l10n.cardOpenBoard(), ink);
        } else if (key == kRename) {
            entries << entry(kRename, icons, QStringLiteral("edit"), l10n.cardRename(), ink);
        } else if (key == kOpeningBoard) {
            entries << (isOpening
                            ? entry(kOpeningBoard, icons, QStringLiteral("remove_circle"),
                                    l10n.cardRemoveOpeningBoard(), ink)
                            : entry(kOpeningBoard, icons, QStringLiteral("rocket"), l10n.cardSetOpeningBoard(), ink));
        } else if (key == QStringLiteral("collection")) {
            // These actions run through their own trigger when their row is clicked. Their keys
            // match no branch of the dispatch below.
            collectionActions = options.collectionActions->menuTiles(card, icons);
            for (QAction* action : collectionActions)
                entries << BoardCardSheet::Entry{.key = action->objectName(), .icon = {}, .text = {}, .action = action};
        } else if (key == kDuplicate) {
            entries << entry(kDuplicate, icons, QStringLiteral("content_copy"), l10n.cardDuplicate(), ink);
        } else if (key == kSend) {
            entries << entry(kSend, icons, QStringLiteral("send"), l10n.cardSendToPatients(), ink);
        } else if (key == kExport) {
            entries << entry(kExport, icons, QStringLiteral("code"), l10n.cardExportJson(),
                             QColor::fromRgba(board_card_colors::developerAction), true);
        } else if (key == kDelete) {
            entries << entry(kDelete, icons, QStringLiteral("delete"), l10n.commonDelete(), colors.error, true);
        }
    }
    auto* sheet = new BoardCardSheet(card, entries, true);
    // The collection's actions go with the sheet.
    for (QAction* action : collectionActions) action->setParent(sheet);

    auto choosing = BoardCardSheet::choose(QPointer<BoardCardSheet>(sheet));
    const std::optional<QString> chosen = co_await choosing;
    // No choice, a deleted sheet or a deleted card all end here without acting.
    if (!chosen || !card) co_return;
    board = currentBoard(card, board);
    if (*chosen == kOpen) {
        services.navigate(editorRoute(*board));
    } else if (*chosen == kRename) {
        auto running = rename(card, services, board);
        co_await running;
    } else if (*chosen == kOpeningBoard) {
        auto running = toggleOpeningBoard(card, services, board, isOpening);
        co_await running;
    } else if (*chosen == kDuplicate) {
        auto running = duplicate(card, services, board, false);
        co_await running;
    } else if (*chosen == kSend) {
        auto running = sendToPatients(card, services, board);
        co_await running;
    } else if (*chosen == kExport) {
        auto running = exportJson(card, services, board);
        co_await running;
    } else if (*chosen == kDelete) {
        auto running = confirmDelete(card, services, board);
        co_await running;
    }
}

namespace {

// The short menus: open in the player, optionally duplicate to my boards, and the board's settings.
QCoro::Task<void> showShortMenu(QPointer<QWidget> card, BoardCardServices services, BoardPtr board, bool withDuplicate,
                                bool received) {
    // The short menus never use a height limit; the sheet grows to its content, up to the full
    // area.
    if (!card) co_return;
    const AppLocalizations& l10n = AppLocalizations::of(card);
    const QColor ink = AppPaletteContext::colors(card).textPrimary;
    QList<BoardCardSheet::Entry> entries{
        entry(kOpen, services.icons, QStringLiteral("play"), l10n.cardOpenBoard(), ink)};
    if (withDuplicate)
        entries << entry(kDuplicate, services.icons, QStringLiteral("content_copy"), l10n.cardDuplicateToMyBoards(),
                         ink);
    entries << entry(kSettings, services.icons, QStringLiteral("settings"), l10n.cardBoardSettings(), ink);
    auto* sheet = new BoardCardSheet(card, entries, false);
    auto choosing = BoardCardSheet::choose(QPointer<BoardCardSheet>(sheet));
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen || !card) co_return;
    board = currentBoard(card, board);
    if (*chosen == kOpen) {
        services.navigate(playerRoute(*board));
    } else if (*chosen == kDuplicate) {
        // `received` is passed as `confirm`, so only duplicating a received board shows the
        // confirmation toast.
        auto running = BoardCardMenus::duplicate(card, services, board, received);
        co_await running;
    } else if (*chosen == kSettings) {
        BoardCardMenus::openSettings(services, *board);
    }
}

}  // namespace

// Pack boards offer duplicate without the confirmation toast.
QCoro::Task<void> BoardCardMenus::showPackMenu(QPointer<QWidget> card, BoardCardServices services, BoardPtr board) {
    auto running = showShortMenu(card, services, board, true, false);
    co_await running;
}

// Special boards offer no duplicate: only open and settings.
QCoro::Task<void> BoardCardMenus::showSpecialBoardMenu(QPointer<QWidget> card, BoardCardServices services,
                                                       BoardPtr board) {
    auto running = showShortMenu(card, services, board, false, false);
    co_await running;
}

// Received boards offer duplicate and confirm it with a toast.
QCoro::Task<void> BoardCardMenus::showReceivedActions(QPointer<QWidget> card, BoardCardServices services,
                                                      BoardPtr board) {
    auto running = showShortMenu(card, services, board, true, true);
    co_await running;
}

void BoardCardMenus::openSettings(const BoardCardServices& services, const BoardEntity& board) {
    // Only records the board id in the UI state; whatever watches that id opens the drawer.
    services.ui.setSettingsBoardId(board.id);
}

// --- actions ---

QCoro::Task<void> BoardCardMenus::rename(QPointer<QWidget> card, BoardCardServices services, BoardPtr board) {
    if (!card) co_return;
    board = currentBoard(card, board);
    // The window is taken before awaiting, for `showError` if the card goes away.
    const QPointer<QWidget> window = card->window();
    auto* dialog = new RenameBoardDialog(*board, services.previews.neutralText, card);
    const QPointer<RenameBoardDialog> guard(dialog);
    auto asking = openUntilGone(dialog);
    const bool saved = co_await asking;
    // The dialog is a child of the card, so it can be deleted with the card or the window while
    // open. Its text is then unreadable and the rename is dropped.
    if (!guard) co_return;
    // Kept until its text has been read.
    const QString name = guard->field()->text().trimmed();
    guard->deleteLater();
    // A cancelled dialog or a name that is empty after trimming changes nothing.
    if (!saved || name.isEmpty()) co_return;
    try {
        // The board as stored now: what changed while the dialog was open (a sync, a border) stays.
        auto reading = services.boards.getBoardById(board->id);
        const BoardPtr current = co_await reading;
        // A board deleted meanwhile (null), or a name equal to the stored one, skips both the
        // write and the analytics event.
        if (!current || name == current->name) co_return;
        BoardEntity renamed = *current;
        renamed.name = name;
        auto writing = services.boards.updateBoard(renamed);
        co_await writing;
    } catch (...) {
        showError(card, window, failureText(std::current_exception()));
        co_return;
    }
    if (services.analytics) services.analytics->boardSettingsChanged(board->id, QStringLiteral("name"));
}

QCoro::Task<void> BoardCardMenus::duplicate(QPointer<QWidget> card, BoardCardServices services, BoardPtr board,
                                            bool confirm) {
    if (!card) co_return;
    const QPointer<QWidget> window = card->window();
    const AppLocalizations& l10n = AppLocalizations::of(card);
    // The copy's name is the board's current name plus the localized suffix. The caller has
    // already refreshed `board` from the card.
    const QString name = board->name + l10n.cardCopySuffix();
    BoardEntity copy;
    try {
        auto copying = services.boards.duplicateBoard(board->id, name);
        copy = co_await copying;
    } catch (...) {
        showError(card, window, failureText(std::current_exception()));
        co_return;
    }
    if (services.analytics) services.analytics->boardDuplicated(board->id);
    // Only the new copy's id is pushed, and only once duplication succeeded; the upload is not
    // awaited.
    if (services.pushBoard) services.pushBoard(copy.id);
    if (confirm && card) AppToast::show(card, l10n.cardDuplicatedToMyBoards(), std::chrono::seconds(2));
}

QCoro::Task<void> BoardCardMenus::toggleOpeningBoard(QPointer<QWidget> card, BoardCardServices services, BoardPtr board,
                                                     bool isOpeningBoard) {
    if (!card) co_return;
    const QPointer<QWidget> window = card->window();
    const AppLocalizations& l10n = AppLocalizations::of(card);
    // Tags the change for the default-board service as coming from the home menu.
    const QString source = QStringLiteral("home_menu");
    try {
        if (isOpeningBoard) {
            auto clearing = services.defaultBoard.clearDefault(source);
            co_await clearing;
        } else {
            auto setting = services.defaultBoard.setDefault(board->id, source);
            co_await setting;
        }
    } catch (...) {
        showError(card, window, failureText(std::current_exception()));
        co_return;
    }
    // The error path can fall back to the window, but a success toast is shown only while the card
    // still exists.
    if (!card) co_return;
    AppToast::show(card, isOpeningBoard ? l10n.cardOpeningBoardRemoved() : l10n.cardOpeningBoardSet(),
                   ToastType::success);
}

QCoro::Task<void> BoardCardMenus::sendToPatients(QPointer<QWidget> card, BoardCardServices services, BoardPtr board) {
    // Without propagation there is no picker.
    if (!card || !services.propagation) co_return;
    auto picking = services.propagation->pickPatients(card);
    const std::optional<QList<Patient>> patients = co_await picking;
    // A cancelled picker (nullopt), an empty pick or a deleted card sends nothing.
    if (!patients || patients->isEmpty() || !card) co_return;
    auto sending = services.propagation->propagate(card, {board->id}, *patients);
    co_await sending;
}

// For a name that `sanitizeFilename` leaves as "Colors" and an epoch value of 42, this gives
// "tovaka_Colors_42.json".
QString BoardCardMenus::exportFileName(const BoardEntity& board, qint64 epochMs) {
    return QStringLiteral("tovaka_") + sanitizeFilename(board.name) + u'_' + QString::number(epochMs) +
           QStringLiteral(".json");
}

QCoro::Task<void> BoardCardMenus::exportJson(QPointer<QWidget> card, BoardCardServices services, BoardPtr board) {
    if (!card) co_return;
    const QPointer<QWidget> window = card->window();
    // An empty configured folder falls back to Qt's temporary path.
    const QString folder = services.temporaryFolder.isEmpty() ? QDir::tempPath() : services.temporaryFolder;
    try {
        auto reading = services.tiles.getTilesForBoard(board->id);
        TileList tiles = co_await reading;
        // Exports a single item: the board with all its tiles, read just before.
        const QString text =
            BoardExportService(services.clock).exportToJson({BoardExportItem{board, std::move(tiles)}});
        const QString path = folder + u'/' + exportFileName(*board, services.clock.now().millisecondsSinceEpoch());
        auto writing = writeFileInBackground(path, text.toUtf8());
        co_await writing;
        // If the card was deleted during the write, the file stays in the folder and is not
        // shared.
        if (!card) co_return;
        auto sharing = services.share.shareFiles({path}, board->name);
        co_await sharing;
    } catch (...) {
        showError(card, window, failureText(std::current_exception()));
    }
}

QCoro::Task<void> BoardCardMenus::confirmDelete(QPointer<QWidget> card, BoardCardServices services, BoardPtr board) {
    if (!card) co_return;
    const QPointer<QWidget> window = card->window();
    const AppLocalizations& l10n = AppLocalizations::of(card);
    auto* dialog = new QDialog(card);
    dialog->setObjectName(QStringLiteral("deleteBoardDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog deletes itself when closed, so nothing here holds or frees it after the await.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(l10n.cardDeleteTitle());
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(l10n.cardDeleteTitle(), dialog);
    title->setProperty("role", QStringLiteral("dialogTitle"));
    layout->addWidget(title);
    auto* question = new QLabel(dialog);
    question->setObjectName(QStringLiteral("deleteBoardQuestion"));
    // The board's name inside: plain text.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    question->setText(l10n.cardDeleteQuestion(board->name));
    layout->addWidget(question);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* cancel = new QPushButton(l10n.commonCancel(), dialog);
    cancel->setObjectName(QStringLiteral("deleteBoardCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* remove = new QPushButton(l10n.commonDelete(), dialog);
    remove->setObjectName(QStringLiteral("deleteBoardConfirm"));
    const QString onPrimary = AppPaletteContext::colors(card).onPrimary.name();
    const QString fill = QColor::fromRgba(board_card_colors::deleteAction).name();
    // The confirm button is filled with the delete colour and uses the palette's onPrimary colour
    // for its text.
    remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }").arg(fill, onPrimary));
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, dialog, &QDialog::accept);

    auto asking = openUntilGone(dialog);
    const bool confirmed = co_await asking;
    // A rejected dialog deletes nothing.
    if (!confirmed) co_return;
    try {
        auto deleting = services.boards.deleteBoard(board->id);
        co_await deleting;
    } catch (...) {
        showError(card, window, failureText(std::current_exception()));
        co_return;
    }
    // Analytics, push and default clearing run only after the delete succeeded; a failure returns
    // above with a toast.
    if (services.analytics) services.analytics->boardDeleted(board->id, board->name);
    if (services.pushBoard) services.pushBoard(board->id);
    // Not awaited; the task logs its own failure. It keeps a pointer to the default-board service,
    // which the services struct requires to outlive the cards' actions.
    clearIfDefaultInBackground(&services.defaultBoard, board->id);
}

}  // namespace tovaka
