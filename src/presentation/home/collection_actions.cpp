/*
 * Keeps track of the open folder in each collection, builds a board card's collection menu
 * entries, and drives the Create folder and New board buttons. OpenCollectionFolders holds an
 * ordered list of key and folder pairs, keeps the most recently opened key last, and signals per
 * key. A Create folder click starts runCreate, which asks for a name and colour, writes the folder
 * through the board repository, opens it in OpenCollectionFolders and then offers the add-boards
 * dialog. Any thrown error becomes a toast. restyle recomputes the buttons' look whenever the
 * inputs it reads, the size, the locale or the palette change.
 */
#include "presentation/home/collection_actions.h"

#include <QAction>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <exception>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "platform/clock.h"
#include "platform/uuid_generator.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

// --- open folders ---

std::optional<QString> OpenCollectionFolders::openFolder(const QString& collectionKey) const {
    // A linear scan. setOpenFolder keeps at most one entry per key, so the first match is the only
    // one.
    for (const auto& entry : entries_)
        if (entry.first == collectionKey) return entry.second;
    return std::nullopt;
}

void OpenCollectionFolders::setOpenFolder(const QString& collectionKey, std::optional<QString> folderId) {
    const std::optional<QString> before = openFolder(collectionKey);
    // This is read before the removal below, because reopening the folder that already stands last
    // changes neither the value nor the order and must not signal.
    const bool wasLast = !entries_.isEmpty() && entries_.last().first == collectionKey;
    // Every entry of the key goes, so a reopened key is appended at the end and a closed one
    // disappears.
    entries_.removeIf([&collectionKey](const auto& entry) { return entry.first == collectionKey; });
    if (folderId) entries_.append({collectionKey, *folderId});
    // Example: with [(a, f1), (b, f2)], setOpenFolder(a, f1) yields [(b, f2), (a, f1)] and signals
    // a because a moved. Calling it again signals nothing. Closing a key that has no entry also
    // signals nothing.
    if (before != folderId || (folderId && !wasLast)) emit changed(collectionKey);
}

QStringList OpenCollectionFolders::keys() const {
    QStringList keys;
    for (const auto& entry : entries_) keys.append(entry.first);
    return keys;
}

// --- menu entries ---

namespace {

// Runs once the menu that triggered it has closed.
void afterMenu(QAction* action, const std::function<void()>& run) {
    QObject::connect(action, &QAction::triggered, action, [run] {
        // A zero-delay timer posts the call to the event loop, so it runs after the triggering
        // menu has finished and closed rather than inside its handler. An unset handler leaves the
        // entry doing nothing.
        if (run) QTimer::singleShot(0, run);
    });
}

}  // namespace

QList<QAction*> CollectionBoardActions::menuTiles(QWidget* menu, const AppIcons& icons) const {
    const AppLocalizations& l10n = AppLocalizations::of(menu);
    const QColor ink = AppPaletteContext::colors(menu).textPrimary;
    QList<QAction*> actions;
    // Every action is parented to the menu, which owns and deletes them.
    auto* divider = new QAction(menu);
    divider->setSeparator(true);
    actions.append(divider);
    if (onRemoveFromFolder) {
        auto* remove = new QAction(icons.icon(QStringLiteral("folder_open"), ink), l10n.removeFromFolder(), menu);
        remove->setObjectName(QStringLiteral("collection-remove-from-folder"));
        afterMenu(remove, onRemoveFromFolder);
        actions.append(remove);
    }
    auto* move = new QAction(icons.icon(QStringLiteral("folder"), ink), l10n.moveToFolder(), menu);
    move->setObjectName(QStringLiteral("collection-move-to-folder"));
    afterMenu(move, onMoveToFolder);
    actions.append(move);
    auto* border = new QAction(icons.icon(QStringLiteral("edit"), ink), l10n.boardBorder(), menu);
    border->setObjectName(QStringLiteral("collection-board-border"));
    afterMenu(border, onEditBorder);
    actions.append(border);
    return actions;
}

// --- new folder ---

BoardEntity newFolderBoard(const QString& id, const QString& name, const QString& color, bool isTemplate,
                           const std::optional<QString>& workspaceRecipientId,
                           const std::optional<QString>& workspaceRecipientEmail, Timestamp now) {
    // The other fields keep the defaults of a new board: a 4 × 4 grid, the reading line on top, no folder.
    return BoardEntity{
        .id = id,
        .name = name.trimmed(),
        .isTemplate = isTemplate,
        .isLocked = false,
        .sortOrder = 0,  // the repository puts it first in its collection
        .isFolder = true,
        .folderColor = color,
        .syncMode = BoardSyncMode::synced,
        .createdAt = now,
        .updatedAt = now,
        .remoteRole = workspaceRecipientId ? std::optional<QString>(QStringLiteral("managed")) : std::nullopt,
        .remoteCounterpartUserId = workspaceRecipientId,
        .remoteCounterpartEmail = workspaceRecipientEmail,
    };
}

// --- create buttons ---

CollectionCreateButton::CollectionCreateButton(const CollectionServices& services, Inputs inputs, QWidget* parent)
    : QWidget(parent), services_(services), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("collectionCreateButtons"));
    auto* layout = new WrapLayout(this, 8, Qt::AlignTrailing);
    createFolder_ = new QPushButton(this);
    createFolder_->setObjectName(QStringLiteral("collection-create-folder"));
    createBoard_ = new QPushButton(this);
    createBoard_->setObjectName(QStringLiteral("collection-create-board"));
    layout->addWidget(createFolder_);
    layout->addWidget(createBoard_);
    // The creation starts without being awaited. The QPointer lets the coroutine notice that the
    // button was destroyed while a dialog was open.
    connect(createFolder_, &QPushButton::clicked, this, [this] { runCreate(QPointer<CollectionCreateButton>(this)); });
    connect(createBoard_, &QPushButton::clicked, this, [this] {
        if (inputs_.onCreateBoard) inputs_.onCreateBoard();
    });
    restyle();
}

void CollectionCreateButton::setInputs(Inputs inputs) {
    // A new list of boards alone changes nothing on the buttons.
    const bool looksAlike = inputs.isTemplate == inputs_.isTemplate &&
                            static_cast<bool>(inputs.onCreateBoard) == static_cast<bool>(inputs_.onCreateBoard);
    inputs_ = std::move(inputs);
    // restyle reads only isTemplate and whether onCreateBoard is set, so a change to any other
    // input skips it.
    if (!looksAlike) restyle();
}

void CollectionCreateButton::restyle() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const ResponsiveContext responsive(this);
    const AppIcons& icons = services_.previews.pictures.icons;
    const QColor ink = AppPaletteContext::colors(this).onPrimary;
    // Icon-only buttons get a fixed 40 × 40 square and carry their text as a tooltip. Text buttons
    // drop that fixed size so they can grow to fit. The accessible name is the text in both cases.
    const auto style = [&](QPushButton* button, const QString& text, const QString& icon, bool iconOnly) {
        button->setIcon(icons.icon(icon, ink));
        button->setToolTip(iconOnly ? text : QString());
        button->setAccessibleName(text);
        button->setText(iconOnly ? QString() : text);
        if (iconOnly)
            button->setFixedSize(40, 40);
        else {
            button->setMinimumSize(0, 0);
            button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    };
    style(createFolder_, l10n.collectionCreateFolder(), QStringLiteral("new_folder"), responsive.isPhone());
    style(createBoard_, inputs_.isTemplate ? l10n.collectionNewTemplate() : l10n.collectionNewBoard(),
          QStringLiteral("grid_view"), responsive.isPhone() && !responsive.isPhoneLandscape());
    // The button is hidden when the collection gives no new-board action.
    createBoard_->setVisible(static_cast<bool>(inputs_.onCreateBoard));
    if (layout()) layout()->invalidate();
}

void CollectionCreateButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // This runs on every resize, so the icon-only choice follows the responsive context of the
    // current size.
    restyle();
}

void CollectionCreateButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The texts depend on the locale and the icon colour on the palette, and both are set only in
    // restyle.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) restyle();
}

QCoro::Task<void> CollectionCreateButton::createFolder() {
    // This runs the same coroutine a click starts, but returns it so the caller can await the
    // whole flow.
    auto run = runCreate(QPointer<CollectionCreateButton>(this));
    co_await run;
}

QCoro::Task<void> CollectionCreateButton::runCreate(QPointer<CollectionCreateButton> self) {
    auto asking = showFolderDetails(self, std::nullopt);
    const std::optional<FolderDetails> details = co_await asking;
    // No details means the dialog was cancelled. A destroyed button also ends the flow before
    // anything is written.
    if (!details || !self) co_return;

    // Everything the steps below need, taken now: the button may go while they wait.
    const CollectionServices services = self->services_;
    const Inputs inputs = self->inputs_;
    QPointer<QWidget> parent = self->parentWidget() ? self->parentWidget() : self.data();
    const BoardEntity folder =
        newFolderBoard(services.uuids.newUuid(), details->name, details->color, inputs.isTemplate,
                       inputs.workspaceRecipientId, inputs.workspaceRecipientEmail, services.clock.now());
    QString failure;
    try {
        // A throw from the write or from the add-boards step lands in the catch below. A folder
        // that was already written is not removed.
        auto creating = services.boards.createBoard(folder);
        co_await creating;
        // This is called through the copied inputs, so the collection hears of the new folder even
        // if the button has gone.
        if (inputs.onChanged) inputs.onChanged();
        // The add-boards dialog is given the button, so the flow stops here once the button is
        // gone.
        if (!self) co_return;
        // Open at once, so the empty folder is there to fill even when the next step is cancelled.
        if (inputs.collectionKey) services.openFolders.setOpenFolder(*inputs.collectionKey, folder.id);
        auto adding = showAddBoardsToFolder(self, services.boards, services.previews, folder, inputs.boards);
        co_await adding;
        if (inputs.onChanged) inputs.onChanged();
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    // An error is reported only while the button exists, since the toast is shown on it. Otherwise
    // neither the warning nor the toast appears.
    if (failure.isEmpty() || !self) co_return;
    qCWarning(lcBoard) << "Folder creation failed:" << failure;
    AppToast::show(self, AppLocalizations::of(self).collectionError(failure), ToastType::error);
}

}  // namespace tovaka
