#include "presentation/home/board_collection_view.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <exception>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/collection_style.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "domain/services/board_collection.h"
#include "presentation/home/board_folder_card.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/board_grid_layout.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

QColor over(QColor color, int alpha, const QColor& surface) {
    const qreal a = alpha / 255.0;
    return QColor::fromRgbF(color.redF() * a + surface.redF() * (1 - a),
                            color.greenF() * a + surface.greenF() * (1 - a),
                            color.blueF() * a + surface.blueF() * (1 - a));
}

// A card framed by the collection in the board's border colour; the frame lets touches through to the card.
class FramedCard : public QWidget {
public:
    FramedCard(QWidget* card, BorderSpec border, QWidget* parent = nullptr) : QWidget(parent), card_(card) {
        card->setParent(this);
        frame_ = new Frame(border, this);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        card_->setGeometry(rect());
        frame_->setGeometry(rect());
        frame_->raise();
    }

private:
    class Frame : public QWidget {
    public:
        Frame(BorderSpec border, QWidget* parent) : QWidget(parent), border_(border) {
            setObjectName(QStringLiteral("collectionCardFrame"));
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(border_.color, border_.width));
            painter.setBrush(Qt::NoBrush);
            const qreal half = border_.width / 2;
            painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 16, 16);
        }

    private:
        BorderSpec border_;
    };

    QWidget* card_;
    Frame* frame_;
};

// A dialog that asks one thing; window-modal child of the view, never run in a nested event loop.
QDialog* collectionDialog(QWidget* parent, const QString& objectName, const QString& title) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setLocale(parent->locale());
    dialog->setLayoutDirection(parent->layoutDirection());
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    layout->addWidget(heading);
    return dialog;
}

}  // namespace

// --- the view ---

BoardCollectionView::BoardCollectionView(const CollectionServices& services, Inputs inputs, QWidget* parent)
    : QWidget(parent), services_(services), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("boardCollectionView"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    root_ = new ReorderableBoardGrid(this);
    root_->setObjectName(QStringLiteral("root"));
    setupGrid(root_, std::nullopt);
    layout_->addWidget(root_);
    layout_->addStretch();
    if (services_.previews.pictures.animationsReduced()) setAnimationsEnabled(false);
    openFoldersConnection_ =
        connect(&services_.openFolders, &OpenCollectionFolders::changed, this, [this](const QString& key) {
            // Only this collection's entry matters.
            if (!inputs_.collectionKey || key != *inputs_.collectionKey) return;
            if (holdsPress()) {
                if (!deferredInputs_ && !deferredBoards_) deferredBoards_ = inputs_.boards;
                return;
            }
            refresh();
        });
    applyColumns();
    refresh();
}

BoardCollectionView::~BoardCollectionView() { disconnect(openFoldersConnection_); }

void BoardCollectionView::setInputs(Inputs inputs) {
    if (holdsPress()) {
        deferredInputs_ = std::move(inputs);
        deferredBoards_.reset();
        return;
    }
    deferredInputs_.reset();
    deferredBoards_.reset();
    // The card builder may have changed: every card is built again.
    inputs_ = std::move(inputs);
    setupGrid(root_, std::nullopt);
    band_.clear();
    root_->setExpansion(std::nullopt, nullptr);
    applyColumns();
    refresh();
}

void BoardCollectionView::setBoards(BoardList boards) {
    if (holdsPress()) {
        if (deferredInputs_)
            deferredInputs_->boards = std::move(boards);
        else
            deferredBoards_ = std::move(boards);
        return;
    }
    if (deferredInputs_) {
        Inputs inputs = std::move(*deferredInputs_);
        inputs.boards = std::move(boards);
        return setInputs(std::move(inputs));
    }
    deferredBoards_.reset();
    inputs_.boards = std::move(boards);
    refresh();
}

bool BoardCollectionView::holdsPress() const {
    const ReorderableBoardGrid* folder = folderGrid();
    return root_->holdsPress() || (folder && folder->holdsPress());
}

void BoardCollectionView::applyDeferred() {
    if (holdsPress()) return;
    if (deferredInputs_) {
        Inputs inputs = std::move(*deferredInputs_);
        setInputs(std::move(inputs));
    } else if (deferredBoards_) {
        BoardList boards = std::move(*deferredBoards_);
        setBoards(std::move(boards));
    }
}

void BoardCollectionView::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    root_->setAnimationsEnabled(enabled);
    if (ReorderableBoardGrid* grid = folderGrid()) grid->setAnimationsEnabled(enabled);
}

int BoardCollectionView::columnsForWidth(int width) {
    if (width > 900) return 4;
    if (width > 550) return 3;
    return 2;
}

qreal BoardCollectionView::aspectRatioFor(int columns, qreal textScale) {
    const qreal base = columns == 2 ? 0.95 : 1.3;
    return base / std::clamp<qreal>(textScale, 1.0, 1.8);
}

QColor BoardCollectionView::folderColor(const BoardEntity& folder, const QWidget* context) {
    const QColor primary = AppPaletteContext::colors(context).primary;
    if (!folder.folderColor) return primary;
    const QString text = folder.folderColor->trimmed();
    static const QRegularExpression form(QStringLiteral("^#?([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    if (!form.match(text).hasMatch()) return primary;
    return colorFromHex(text, primary);
}

std::optional<QString> BoardCollectionView::openFolderId() const {
    if (inputs_.collectionKey) return services_.openFolders.openFolder(*inputs_.collectionKey);
    return ownOpenFolderId_;
}

BoardPtr BoardCollectionView::openFolder() const {
    const std::optional<QString> id = openFolderId();
    if (!id) return nullptr;
    for (const BoardPtr& board : inputs_.boards)
        if (board->isFolder && board->id == *id) return board;
    return nullptr;
}

std::optional<QString> BoardCollectionView::expansionAnchor() const {
    if (lastOpenedFolderId_) return lastOpenedFolderId_;
    for (const BoardPtr& board : inputs_.boards)
        if (board->isFolder) return board->id;
    return std::nullopt;
}

void BoardCollectionView::setOpenFolder(std::optional<QString> folderId) {
    if (folderId) lastOpenedFolderId_ = folderId;
    if (inputs_.collectionKey) {
        // Removed and put back, so the most recently opened collection stands last.
        services_.openFolders.setOpenFolder(*inputs_.collectionKey, folderId);
    } else {
        ownOpenFolderId_ = folderId;
    }
    refresh();
}

void BoardCollectionView::toggleFolder(const QString& folderId) {
    if (openFolderId() == std::optional<QString>(folderId))
        setOpenFolder(std::nullopt);
    else
        setOpenFolder(folderId);
}

ReorderableBoardGrid* BoardCollectionView::folderGrid() const { return band_ ? band_->grid() : nullptr; }

BoardList BoardCollectionView::membersOf(const QString& folderId) const {
    return BoardCollection(inputs_.boards).visible(folderId);
}

void BoardCollectionView::setupGrid(ReorderableBoardGrid* grid, std::optional<QString> folderId) {
    grid->disconnect(this);
    grid->setDragGroup(this);
    grid->setDragEnabled(inputs_.editable && static_cast<bool>(inputs_.onReorder));
    grid->setScrollArea(inputs_.scrollArea);
    grid->setAnimationsEnabled(animationsEnabled_);
    grid->setItemBuilder([this](const BoardPtr& board) { return buildItem(board); });
    connect(grid, &ReorderableBoardGrid::pressEnded, this, [this] { applyDeferred(); });
    connect(grid, &ReorderableBoardGrid::reordered, this, [this](BoardList order) {
        if (inputs_.onReorder) inputs_.onReorder(std::move(order));
    });
    connect(grid, &ReorderableBoardGrid::longPressed, this, [this](BoardPtr board) {
        if (board->isFolder)
            toggleFolder(board->id);
        else if (inputs_.onLongPress)
            inputs_.onLongPress(board);
    });
    connect(grid, &ReorderableBoardGrid::droppedIntoFolder, this,
            [this](BoardPtr board, BoardPtr folder) { save(moveChange({board->id}, folder->id)); });
    connect(grid, &ReorderableBoardGrid::insertedFromOtherGrid, this,
            [this, folderId](BoardPtr board, BoardList order) {
                save(moveChange({board->id}, folderId));
                if (inputs_.onReorder) inputs_.onReorder(std::move(order));
            });
}

QWidget* BoardCollectionView::buildItem(const BoardPtr& board) {
    if (board->isFolder) {
        auto* card = new BoardFolderCard(services_.previews, *board, membersOf(board->id));
        card->setColor(folderColor(*board, this));
        card->setOpen(openFolderId() == std::optional<QString>(board->id));
        card->setCanAddBoards(inputs_.editable && !busy_);
        card->setAnimationsEnabled(animationsEnabled_);
        const QString id = board->id;
        connect(card, &BoardFolderCard::tapped, this, [this, id] { toggleFolder(id); });
        connect(card, &BoardFolderCard::addRequested, this, [this, board] { addBoards(board); });
        return card;
    }
    std::optional<CollectionBoardActions> actions;
    if (inputs_.editable) actions = actionsFor(board);
    QWidget* card = inputs_.cardBuilder ? inputs_.cardBuilder(board, actions) : new QWidget;
    if (!inputs_.cardDrawsBorder && board->cardBorderColor) {
        if (const std::optional<BorderSpec> border = CollectionStyle::boardBorder(board->cardBorderColor))
            return new FramedCard(card, *border);
    }
    return card;
}

CollectionBoardActions BoardCollectionView::actionsFor(const BoardPtr& board) {
    QPointer<BoardCollectionView> self(this);
    CollectionBoardActions actions;
    actions.onMoveToFolder = [self, board] {
        if (self) self->moveToFolder(board);
    };
    actions.onEditBorder = [self, board] {
        if (self) self->editBorder(board);
    };
    if (board->folderId) {
        actions.onRemoveFromFolder = [self, board] {
            if (self) self->removeFromFolder(board);
        };
    }
    return actions;
}

void BoardCollectionView::refresh() {
    const BoardCollection collection(inputs_.boards);
    const BoardList top = collection.visible(std::nullopt);
    const BoardPtr open = openFolder();
    if (open) lastOpenedFolderId_ = open->id;

    root_->setDragEnabled(inputs_.editable && static_cast<bool>(inputs_.onReorder));
    root_->setBoards(top);
    // Folder cards that were not built again follow the members, the open folder and the busy state in place.
    for (const BoardPtr& board : top) {
        if (!board->isFolder) continue;
        auto* card = qobject_cast<BoardFolderCard*>(root_->cardFor(board->id));
        if (!card) continue;
        card->setMembers(collection.visible(board->id));
        card->setOpen(open && open->id == board->id);
        card->setCanAddBoards(inputs_.editable && !busy_);
    }

    if (open) {
        int index = 0;
        for (size_t i = 0; i < top.size(); ++i)
            if (top[i]->id == open->id) index = static_cast<int>(i);
        const int columns = root_->columns();
        const BoardList members = collection.visible(open->id);
        if (band_ && band_->folder()->id == open->id) {
            band_->setFolder(open, members, index % columns, columns);
            band_->setBusy(busy_);
            root_->setExpansion(expansionAnchor(), band_);
        } else {
            auto* band = new FolderBand(*this, open, index % columns, columns);
            band->setFolder(open, members, index % columns, columns);
            band->setBusy(busy_);
            band_ = band;
            root_->setExpansion(expansionAnchor(), band);
        }
    } else {
        band_.clear();
        root_->setExpansion(expansionAnchor(), nullptr);
    }

    const bool showCreate = inputs_.showCreateButton && inputs_.editable;
    CollectionCreateButton::Inputs create{
        .boards = inputs_.boards,
        .onCreateBoard = {},
        .onChanged = inputs_.onChanged,
        .workspaceRecipientId = inputs_.workspaceRecipientId,
        .workspaceRecipientEmail = inputs_.workspaceRecipientEmail,
        .isTemplate = inputs_.isTemplate,
        .collectionKey = inputs_.collectionKey,
    };
    if (showCreate && !createButton_) {
        createButton_ = new CollectionCreateButton(services_, std::move(create), this);
        layout_->insertWidget(0, createButton_);
    } else if (createButton_) {
        createButton_->setInputs(std::move(create));
        createButton_->setVisible(showCreate);
    }
    updateGeometry();
}

void BoardCollectionView::applyColumns() {
    const int columns = columnsForWidth(width());
    const qreal ratio = aspectRatioFor(columns, inputs_.textScale);
    root_->setColumns(columns);
    root_->setAspectRatio(ratio);
    if (ReorderableBoardGrid* grid = folderGrid()) {
        grid->setColumns(columns);
        grid->setAspectRatio(ratio);
    }
}

void BoardCollectionView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int before = root_->columns();
    applyColumns();
    if (root_->columns() != before) refresh();
}

void BoardCollectionView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LocaleChange) refresh();
}

int BoardCollectionView::heightForWidth(int width) const {
    return layout_ ? layout_->totalHeightForWidth(width) : QWidget::heightForWidth(width);
}

// --- writes ---

BoardCollectionView::Change BoardCollectionView::moveChange(QStringList ids, std::optional<QString> folderId) {
    BoardRepository* boards = &services_.boards;
    return [boards, ids, folderId]() { return boards->moveBoardsToFolder(ids, folderId); };
}

QCoro::Task<void> BoardCollectionView::save(Change change) {
    if (!inputs_.editable) co_return;
    pending_.push_back(std::move(change));
    if (saving_) co_return;  // the running save takes it when the current write is done
    auto running = runSave(QPointer<BoardCollectionView>(this));
    co_await running;
}

QCoro::Task<void> BoardCollectionView::runSave(QPointer<BoardCollectionView> self) {
    self->saving_ = true;
    self->busy_ = true;
    self->refresh();
    while (self && !self->pending_.empty()) {
        Change change = std::move(self->pending_.front());
        self->pending_.pop_front();
        QString failure;
        try {
            auto writing = change();
            co_await writing;
        } catch (const std::exception& error) {
            failure = describeError(error);
        } catch (...) {
            failure = describeError(std::current_exception());
        }
        if (!self) co_return;
        if (failure.isEmpty()) {
            self->changed();
        } else {
            qCWarning(lcBoard) << "Collection change failed:" << failure;
            self->showError(failure);
        }
    }
    if (!self) co_return;
    self->saving_ = false;
    self->busy_ = false;
    self->refresh();
}

void BoardCollectionView::changed() {
    if (inputs_.onChanged) inputs_.onChanged();
}

void BoardCollectionView::showError(const QString& text) {
    AppToast::show(this, AppLocalizations::of(this).collectionError(text), ToastType::error);
}

void BoardCollectionView::removeFromFolder(const BoardPtr& board) { save(moveChange({board->id}, std::nullopt)); }

void BoardCollectionView::moveToFolder(const BoardPtr& board) { runMove(QPointer<BoardCollectionView>(this), board); }

void BoardCollectionView::editBorder(const BoardPtr& board) { runBorder(QPointer<BoardCollectionView>(this), board); }

void BoardCollectionView::addBoards(const BoardPtr& folder) {
    runAddBoards(QPointer<BoardCollectionView>(this), folder);
}

void BoardCollectionView::editFolder(const BoardPtr& folder) {
    runEditFolder(QPointer<BoardCollectionView>(this), folder);
}

void BoardCollectionView::deleteFolder(const BoardPtr& folder) {
    runDeleteFolder(QPointer<BoardCollectionView>(this), folder);
}

QCoro::Task<void> BoardCollectionView::runMove(QPointer<BoardCollectionView> self, BoardPtr board) {
    const AppLocalizations& l10n = AppLocalizations::of(self);
    const AppIcons& icons = self->services_.previews.pictures.icons;
    QDialog* dialog = collectionDialog(self, QStringLiteral("moveToFolderDialog"), l10n.moveToFolder());
    auto choice = std::make_shared<std::optional<std::optional<QString>>>();
    const auto option = [&](const QString& name, const QString& text, const QIcon& icon,
                            std::optional<QString> folderId) {
        auto* button = new QPushButton(icon, text, dialog);
        button->setObjectName(name);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: start; padding: 8px;"));
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, choice, folderId] {
            *choice = folderId;
            dialog->accept();
        });
        dialog->layout()->addWidget(button);
    };
    option(QStringLiteral("move-option-outside"), l10n.outsideFolders(),
           icons.icon(QStringLiteral("grid_view"), AppPaletteContext::colors(self).textPrimary), std::nullopt);
    const BoardList& targets = self->inputs_.moveTargets ? *self->inputs_.moveTargets : self->inputs_.boards;
    for (const BoardPtr& folder : targets) {
        if (!folder->isFolder || folder->isTemplate != board->isTemplate || folder->remoteRole != board->remoteRole ||
            folder->remoteCounterpartUserId != board->remoteCounterpartUserId)
            continue;
        option(QStringLiteral("move-option-") + folder->id, folder->name,
               icons.icon(QStringLiteral("folder"), folderColor(*folder, self)), folder->id);
    }
    auto waiting = openUntilGone(dialog);
    co_await waiting;
    if (!self || !choice->has_value()) co_return;
    auto saving = self->save(self->moveChange({board->id}, **choice));
    co_await saving;
}

QCoro::Task<void> BoardCollectionView::runBorder(QPointer<BoardCollectionView> self, BoardPtr board) {
    const AppLocalizations& l10n = AppLocalizations::of(self);
    QDialog* dialog = collectionDialog(self, QStringLiteral("boardBorderDialog"), l10n.boardBorder());
    auto selection = std::make_shared<std::optional<QString>>(board->cardBorderColor);
    auto* choices = new CollectionColorChoices(true, dialog);
    choices->setSelected(*selection);
    QObject::connect(choices, &CollectionColorChoices::chosen, dialog,
                     [selection, choices](const std::optional<QString>& color) {
                         *selection = color;
                         choices->setSelected(color);
                     });
    dialog->layout()->addWidget(choices);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(l10n.commonCancel(), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("boardBorderCancel"));
    buttons->addButton(l10n.commonSave(), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("boardBorderSave"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    dialog->layout()->addWidget(buttons);
    dialog->resize(std::max(dialog->sizeHint().width(), 440), dialog->sizeHint().height());
    auto waiting = openUntilGone(dialog);
    const bool saved = co_await waiting;
    if (!self || !saved) co_return;
    BoardEntity changed = *board;
    changed.cardBorderColor = *selection;
    BoardRepository* boards = &self->services_.boards;
    auto saving = self->save([boards, changed]() { return boards->updateBoard(changed); });
    co_await saving;
}

QCoro::Task<void> BoardCollectionView::runAddBoards(QPointer<BoardCollectionView> self, BoardPtr folder) {
    // Not counted as busy: the dialog is the user's own pace, and its one write is all or nothing.
    const CollectionServices services = self->services_;
    QString failure;
    try {
        auto adding = showAddBoardsToFolder(self, services.boards, services.previews, *folder, self->inputs_.boards);
        co_await adding;
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    if (!self) co_return;
    if (!failure.isEmpty()) {
        self->showError(failure);
        co_return;
    }
    self->changed();
}

QCoro::Task<void> BoardCollectionView::runEditFolder(QPointer<BoardCollectionView> self, BoardPtr folder) {
    auto asking = showFolderDetails(self, *folder);
    const std::optional<FolderDetails> details = co_await asking;
    if (!self || !details) co_return;
    BoardEntity changed = *folder;
    changed.name = details->name;
    changed.folderColor = details->color;
    BoardRepository* boards = &self->services_.boards;
    auto saving = self->save([boards, changed]() { return boards->updateBoard(changed); });
    co_await saving;
}

QCoro::Task<void> BoardCollectionView::runDeleteFolder(QPointer<BoardCollectionView> self, BoardPtr folder) {
    const AppLocalizations& l10n = AppLocalizations::of(self);
    auto* box = new QMessageBox(QMessageBox::Question, l10n.deleteFolder(), l10n.deleteFolderBody(),
                                QMessageBox::NoButton, self);
    box->setObjectName(QStringLiteral("deleteFolderDialog"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setLayoutDirection(self->layoutDirection());
    box->addButton(l10n.commonCancel(), QMessageBox::RejectRole)->setObjectName(QStringLiteral("deleteFolderCancel"));
    QPushButton* confirm = box->addButton(l10n.commonDelete(), QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("deleteFolderConfirm"));
    auto confirmed = std::make_shared<bool>(false);
    QPointer<QAbstractButton> deleteButton(confirm);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [confirmed, deleteButton](QAbstractButton* clicked) {
        *confirmed = deleteButton && clicked == deleteButton;
    });
    auto waiting = openUntilGone(box);
    co_await waiting;
    if (!self || !*confirmed) co_return;
    BoardRepository* boards = &self->services_.boards;
    const QString id = folder->id;
    auto saving = self->save([boards, id]() { return boards->deleteBoard(id); });
    co_await saving;
    // The members keep their folderId; the top-level rule shows them outside folders.
    if (self && self->openFolderId() == std::optional<QString>(id)) self->setOpenFolder(std::nullopt);
}

// --- drops ---

bool BoardCollectionView::sameCollection(const BoardGridDrag& drag) const {
    return inputs_.editable && drag.sourceGroup == this && !drag.board->isFolder;
}

void BoardCollectionView::dropMembership(BoardGridDrag& drag, std::optional<QString> folderId) {
    if (!drag.moved) return;
    drag.accepted = true;
    save(moveChange({drag.board->id}, std::move(folderId)));
}

bool BoardCollectionView::acceptsBoardDrag(const BoardGridDrag& drag) const {
    return sameCollection(drag) && drag.board->folderId.has_value();
}

void BoardCollectionView::dropBoardDrag(BoardGridDrag& drag) { dropMembership(drag, std::nullopt); }

// --- the band ---

FolderBand::FolderBand(BoardCollectionView& view, BoardPtr folder, int column, int columns, QWidget* parent)
    : QWidget(parent), view_(view), folder_(std::move(folder)), column_(column), columns_(std::max(1, columns)) {
    setObjectName(QStringLiteral("folder-band-") + folder_->id);
    // The box is painted under the contents: below the bridge, above the 16 pixels of space after the band.
    const int inset = BoardCollectionView::bandInset;
    boxLayout_ = new QVBoxLayout(this);
    boxLayout_->setContentsMargins(inset, BoardCollectionView::bridgeHeight + inset, inset,
                                   inset + BoardCollectionView::bandSpacing);
    boxLayout_->setSpacing(8);

    bridge_ = new QWidget(this);
    bridge_->setObjectName(QStringLiteral("folder-bridge-") + folder_->id);
    bridge_->setAttribute(Qt::WA_TransparentForMouseEvents);

    hoverAnimation_ = new QVariantAnimation(this);
    hoverAnimation_->setDuration(BoardCollectionView::bandAnimationMs);
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hoverAmount_ = value.toReal();
        update();
    });
}

void FolderBand::setFolder(BoardPtr folder, BoardList members, int column, int columns) {
    folder_ = std::move(folder);
    column_ = column;
    columns_ = std::max(1, columns);
    rebuildContent(members);
    bridge_->setGeometry(bridgeRect());
    update();
}

void FolderBand::rebuildContent(const BoardList& members) {
    const AppLocalizations& l10n = AppLocalizations::of(&view_);
    const AppPalette& colors = AppPaletteContext::colors(&view_);
    const AppIcons& icons = view_.services_.previews.pictures.icons;
    const QString id = folder_->id;
    const bool editable = view_.inputs().editable;

    // The header is built again (the name may change); the grid stays, so its cards keep their state.
    delete header_;
    editButtons_.clear();
    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* collapse = new QPushButton(header_);
    collapse->setObjectName(QStringLiteral("folder-collapse-") + id);
    collapse->setFlat(true);
    collapse->setText(folder_->name + QStringLiteral(" · ") + l10n.folderCollapse());
    QPixmap chevron = icons.pixmap(QStringLiteral("expand_more"), colors.textPrimary, 24, devicePixelRatioF());
    collapse->setIcon(QIcon(chevron.transformed(QTransform().rotate(180))));
    connect(collapse, &QPushButton::clicked, &view_, [this] { view_.setOpenFolder(std::nullopt); });
    row->addWidget(collapse);
    row->addStretch(1);
    if (editable) {
        BoardCollectionView* view = &view_;
        BoardPtr folder = folder_;
        const auto button = [&](const QString& name, const QString& icon, const QString& tip,
                                std::function<void()> run) {
            auto* b = new QToolButton(header_);
            b->setObjectName(name);
            b->setIcon(icons.icon(icon, colors.textSecondary));
            b->setIconSize(QSize(22, 22));
            b->setToolTip(tip);
            b->setAccessibleName(tip);
            b->setAutoRaise(true);
            connect(b, &QToolButton::clicked, view, std::move(run));
            row->addWidget(b);
            editButtons_.append(b);
        };
        button(QStringLiteral("folder-band-add-") + id, QStringLiteral("add"), l10n.folderAddBoards(),
               [view, folder] { view->addBoards(folder); });
        button(QStringLiteral("folder-band-edit-") + id, QStringLiteral("edit"), l10n.folderNameAndColor(),
               [view, folder] { view->editFolder(folder); });
        button(QStringLiteral("folder-band-delete-") + id, QStringLiteral("delete"), l10n.deleteFolder(),
               [view, folder] { view->deleteFolder(folder); });
    }
    boxLayout_->insertWidget(0, header_);

    if (members.empty()) {
        if (grid_) {
            grid_->hide();
            grid_->deleteLater();
            grid_ = nullptr;
        }
        if (!empty_) {
            auto* label = new QLabel(this);
            label->setObjectName(QStringLiteral("folderEmptyText"));
            label->setWordWrap(true);
            label->setContentsMargins(24, 24, 24, 24);
            label->setAlignment(Qt::AlignCenter);
            empty_ = label;
            boxLayout_->addWidget(empty_);
        }
        static_cast<QLabel*>(empty_)->setText(editable ? l10n.folderEmptyEditable() : l10n.folderEmptyReadOnly());
    } else {
        if (empty_) {
            delete empty_;
            empty_ = nullptr;
        }
        if (!grid_) {
            grid_ = new ReorderableBoardGrid(this);
            grid_->setObjectName(QStringLiteral("children"));
            grid_->setColumns(view_.rootGrid()->columns());
            grid_->setAspectRatio(view_.rootGrid()->aspectRatio());
            view_.setupGrid(grid_, folder_->id);
            boxLayout_->addWidget(grid_);
        }
        grid_->setColumns(view_.rootGrid()->columns());
        grid_->setAspectRatio(view_.rootGrid()->aspectRatio());
        grid_->setDragEnabled(editable && static_cast<bool>(view_.inputs().onReorder));
        grid_->setBoards(members);
    }
}

void FolderBand::setBusy(bool busy) {
    for (QWidget* button : std::as_const(editButtons_)) button->setEnabled(!busy);
}

QColor FolderBand::blend(int alpha) const {
    return over(BoardCollectionView::folderColor(*folder_, &view_), alpha, AppPaletteContext::colors(&view_).surface);
}

QColor FolderBand::bandColor() const {
    return blend(hovered_ ? BoardCollectionView::bandHoverAlpha : BoardCollectionView::bandAlpha);
}

QColor FolderBand::bridgeColor() const { return blend(BoardCollectionView::bridgeAlpha); }

QRect FolderBand::bridgeRect() const {
    const int gap = BoardGridLayout::gap;
    const qreal cell = std::max<qreal>(0, (width() - (columns_ - 1) * gap) / static_cast<qreal>(columns_));
    qreal x = column_ * (gap + cell);
    if (layoutDirection() == Qt::RightToLeft) x = width() - x - cell;
    return QRectF(x, 0, cell, BoardCollectionView::bridgeHeight).toRect();
}

bool FolderBand::acceptsBoardDrag(const BoardGridDrag& drag) const {
    return view_.sameCollection(drag) && drag.board->folderId != std::optional<QString>(folder_->id);
}

void FolderBand::setBoardDragHover(const BoardGridDrag* drag) {
    const bool hovered = drag != nullptr;
    if (hovered == hovered_) return;
    hovered_ = hovered;
    hoverAnimation_->stop();
    hoverAnimation_->setStartValue(hoverAmount_);
    hoverAnimation_->setEndValue(hovered ? 1.0 : 0.0);
    hoverAnimation_->start();
}

void FolderBand::dropBoardDrag(BoardGridDrag& drag) { view_.dropMembership(drag, folder_->id); }

void FolderBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int a = BoardCollectionView::bandAlpha +
                  static_cast<int>(std::round((BoardCollectionView::bandHoverAlpha - BoardCollectionView::bandAlpha) *
                                              hoverAmount_));
    const QColor band = blend(a);
    const QColor bridge = bridgeColor();

    const QRect bridgeBox = bridgeRect();
    QLinearGradient gradient(bridgeBox.topLeft(), bridgeBox.bottomLeft());
    gradient.setColorAt(0, bridge);
    gradient.setColorAt(1, band);
    // Reaches one pixel into the box so no seam shows.
    painter.fillRect(bridgeBox.adjusted(0, 0, 0, 1), gradient);

    const QRectF box =
        QRectF(rect()).adjusted(0, BoardCollectionView::bridgeHeight, 0, -BoardCollectionView::bandSpacing);
    const qreal r = 16;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool squareLeft = rtl ? squareEndCorner() : squareStartCorner();
    const bool squareRight = rtl ? squareStartCorner() : squareEndCorner();
    QPainterPath path;
    path.moveTo(box.left() + (squareLeft ? 0 : r), box.top());
    path.lineTo(box.right() - (squareRight ? 0 : r), box.top());
    if (!squareRight) path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
    path.lineTo(box.right(), box.bottom() - r);
    path.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
    path.lineTo(box.left() + r, box.bottom());
    path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - r));
    path.lineTo(box.left(), box.top() + (squareLeft ? 0 : r));
    if (!squareLeft) path.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
    path.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawPath(path);
}

void FolderBand::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    bridge_->setGeometry(bridgeRect());
}

bool FolderBand::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Its content changed size: the grid that holds the band lays it out again.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return handled;
}

}  // namespace tovaka
