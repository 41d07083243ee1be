/*
 * The board editor screen: it shows a spinner, a centred message or the editor page, depending on
 * the status of the board's watch, and the page stacks the app bar over a body that holds the
 * toolbar and a grid area. The board and tile watches drive rebuild() and updateGrid(), which push
 * the board's colours, placement and tiles into the app bar, toolbar and grid. Toolbar actions
 * start coroutines (organize, PDF export, multi-add, workspace save), each guarded by its own busy
 * flag and by a QPointer, because the screen can be destroyed while they wait. While the batch
 * edit controller is open with changes, it hands the grid a function that draws the edited look.
 * Toasts sit in the app bar, placed by toastPlace().
 */
#include "presentation/board_edit/board_edit_screen.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/board_edit_colors.h"
#include "core/theme/color_math.h"
#include "core/util/describe_error.h"
#include "core/utils/text_script.h"
#include "data/providers/catalog_resolver_state.h"
#include "data/providers/magnifier_notifier.h"
#include "data/providers/user_settings_state.h"
#include "data/services/analytics_service.h"
#include "data/services/undo_redo_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/services/board_organizer_service.h"
#include "domain/services/tovaka_pack_seeder.h"
#include "platform/clock.h"
#include "presentation/board/board_watch.h"
#include "presentation/board/board_watches.h"
#include "presentation/board/help_bubble.h"
#include "presentation/board_edit/batch_edit_panel.h"
#include "presentation/board_edit/board_edit_screen_app_bar.h"
#include "presentation/board_edit/board_edit_screen_drawer.h"
#include "presentation/board_edit/dynamic_row_editing.h"
#include "presentation/board_edit/edit_grid_widgets.h"
#include "presentation/board_edit/edit_tile_grid.h"
#include "presentation/board_edit/edit_toolbar.h"
#include "presentation/board_edit/edit_toolbar_controls.h"
#include "presentation/board_edit/editor_toasts.h"
#include "presentation/board_edit/editor_toolbar_button.h"
#include "presentation/board_settings/board_settings_panel.h"
#include "presentation/home/home_section_widgets.h"
#include "presentation/navigation/route_location.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/back_intercept.h"
#include "presentation/widgets/catalog_tile_image.h"
#include "presentation/widgets/dialog_wait.h"
#include "presentation/widgets/word_tile.h"

namespace tovaka {

namespace {

// Copies each entity out of its shared pointer and skips null entries, keeping the list's order;
// batch edit, organize, print and multi-add all work on these plain copies.
std::vector<TileEntity> values(const TileList& tiles) {
    std::vector<TileEntity> out;
    out.reserve(tiles.size());
    for (const auto& t : tiles)
        if (t) out.push_back(*t);
    return out;
}

// Plain text, so an error message from storage is shown literally and never read as rich text.
QLabel* makeCentredMessage(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A box that centres a progress ring under the given object name.
QWidget* makeSpinner(QWidget* parent, const QString& name) {
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new ProgressRing(40, 4, box), 0, Qt::AlignCenter);
    return box;
}

// The answer of the "Save failed" dialog.
enum class SaveFailedAnswer { none, leave, retry };

}  // namespace

// build() must run first: the dynamic row, watch connections and onBoardChanged() below all use
// widgets it creates.
BoardEditScreen::BoardEditScreen(BoardEditScreenServices services, BoardEditRoute route, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), route_(std::move(route)) {
    setObjectName(QStringLiteral("board-edit-screen"));
    setAutoFillBackground(true);
    build();
    // The services are copied, so the fallback toast added here stays local to this screen.
    if (s_.dynamicRow) {
        DynamicRowEditingServices row = *s_.dynamicRow;
        // The row's messages are the editor's: they stand where its other toasts do, off the grid.
        if (!row.showToast)
            row.showToast = [this](QWidget*, const QString& message, ToastType type,
                                   std::chrono::milliseconds duration) {
                // While the editor page shows, the message goes to the toasts placed in the app
                // bar; on the spinner or message views there is no bar, so it goes over the whole
                // screen.
                if (state_ == State::shown)
                    toasts_->show(message, duration, type);
                else
                    AppToast::show(this, message, duration, type);
            };
        dynamicRow_ = new DynamicRowEditing(route_.boardId, std::move(row), this);
        connect(dynamicRow_, &DynamicRowEditing::stateChanged, this, &BoardEditScreen::updateGrid);
    }
    // The watches come from the shared watch registry, keyed by the route's board id.
    boardWatch_ = &s_.boardWatches.board(route_.boardId);
    tilesWatch_ = &s_.boardWatches.tiles(route_.boardId);
    connect(boardWatch_, &BoardWatch::changed, this, &BoardEditScreen::onBoardChanged);
    connect(tilesWatch_, &BoardTilesWatch::changed, this, &BoardEditScreen::onTilesChanged);
    // The magnifier only affects what rebuild() pushes (app bar look and grid config), so a full
    // rebuild is enough.
    connect(&s_.magnifier, &MagnifierNotifier::changed, this, [this] { rebuild(); });
    connect(&s_.userSettings, &UserSettingsState::changed, this, [this] {
        // tileStyle() caches its result; dropping it here is what lets new user settings reach the
        // tiles.
        style_.reset();
        rebuild();
    });
    // Takes up the watch's current status, because it may already be ready or failed before any
    // changed signal arrives.
    onBoardChanged();
}

BoardEditScreen::~BoardEditScreen() = default;

// Creates the three stacked views and the page's widget tree once; placeToolbar() later changes
// only the directions of bodyColumn_ and gridAreaLayout_, not what they hold.
void BoardEditScreen::build() {
    stack_ = new QStackedLayout(this);
    spinner_ = makeSpinner(this, QStringLiteral("board-edit-loading"));
    stack_->addWidget(spinner_);
    message_ = makeCentredMessage(this, QStringLiteral("board-edit-message"));
    stack_->addWidget(message_);

    page_ = new QWidget(this);
    page_->setObjectName(QStringLiteral("board-edit-page"));
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    appBar_ = new BoardEditAppBar(s_.icons, s_.helpBubble, s_.syncBadge, page_);
    connect(appBar_, &BoardEditAppBar::saveClicked, this, [this] {
        // Outside a workspace there is nothing to sync, so Save just leaves for the board.
        if (!isWorkspace()) {
            exitNormal();
            return;
        }
        // The task is started and dropped; saveWorkspace() checks its QPointer itself after each
        // wait.
        auto task = saveWorkspace();
        Q_UNUSED(task);
    });
    connect(appBar_, &BoardEditAppBar::magnifierClicked, this, [this] { s_.magnifier.toggle(); });
    column->addWidget(appBar_);

    body_ = new QWidget(page_);
    body_->setObjectName(QStringLiteral("board-edit-body"));
    bodyColumn_ = new QBoxLayout(QBoxLayout::TopToBottom, body_);
    bodyColumn_->setContentsMargins(0, 0, 0, 0);
    bodyColumn_->setSpacing(0);
    // Wraps a coroutine member function as a plain callback that starts it and drops the task,
    // which is the form the toolbar actions take.
    auto launch = [this](QCoro::Task<void> (BoardEditScreen::*op)()) {
        return [this, op] {
            auto task = (this->*op)();
            Q_UNUSED(task);
        };
    };
    toolbar_ = new EditToolbar(EditToolbarServices{.undo = s_.undo, .analytics = s_.analytics, .icons = s_.icons},
                               EditToolbarActions{
                                   .onAi = [this] { openAiChat(); },
                                   .onOrganize = launch(&BoardEditScreen::organizeBoard),
                                   .onPdf = launch(&BoardEditScreen::exportPdf),
                                   .onSettings = [this] { openSettingsDrawer(); },
                                   .onMultiAdd = launch(&BoardEditScreen::openMultiAdd),
                                   .onDynamicRow = [this] { toggleDynamicRow(); },
                                   .onCancelSelection = [this] { exitMultiSelect(); },
                                   .onToggleSelectAll = [this] { toggleSelectAll(); },
                                   .onDelete = [this] { deleteSelected(); },
                                   .onBatchEdit = [this] { openBatchEdit(); },
                                   .onPreview = [this] { openPreview(); },
                               },
                               body_);
    gridArea_ = new QWidget(body_);
    gridArea_->setObjectName(QStringLiteral("board-edit-grid-area"));
    gridAreaLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, gridArea_);
    gridAreaLayout_->setContentsMargins(0, 0, 0, 0);
    gridAreaLayout_->setSpacing(0);
    // gridTiles leaves out the dynamic-row tiles, and selectedIds is empty until the grid has been
    // created on the first updateGrid().
    batch_ = new BatchEditController(
        BatchEditServices{
            .tiles = s_.tiles,
            .undo = s_.undo,
            .boardId = route_.boardId,
            .gridTiles = [this] { return values(gridTiles()); },
            .selectedIds = [this] { return grid_ ? grid_->multiSelectedIds() : std::vector<QString>{}; },
            .showMessage = [this](const QString& text) { showToast(text, int(ToastType::error)); },
            .reread =
                [this] {
                    // A failed batch save shows the stored tiles again rather than what the grid
                    // last drew.
                    auto task = reread();
                    Q_UNUSED(task);
                },
        },
        this);
    // Created without a parent and handed to the slot, which places it inside the grid area.
    batchPanel_ = new BatchEditPanel(*batch_);
    batchSlot_ = new BatchEditSlot(batchPanel_, gridArea_);
    batchSlot_->setObjectName(QStringLiteral("board-edit-batch-slot"));
    // The grid shows the batch's values on the selected tiles while the panel is open.
    connect(batch_, &BatchEditController::changed, this, [this] {
        // The slot follows the controller's open state, whether the panel was opened here or
        // closed by Save, Cancel or dismiss.
        batchSlot_->setOpen(batch_->isOpen());
        batchFace_.reset();
        // No face while nothing has been edited, so the grid draws the stored tiles unchanged. The
        // lambda copies the values and fields as they are now, so every changed signal builds a
        // new face.
        if (batch_->isOpen() && !batch_->editedFields().isEmpty()) {
            batchFace_ = std::make_shared<const std::function<TileEntity(const TileEntity&)>>(
                [values = batch_->values(), edited = batch_->editedFields()](const TileEntity& saved) {
                    return applyBatchFields(saved, values, edited);
                });
        }
        updateGrid();
    });
    // Only a successful Save emits this; the screen then leaves multi-select, which also resets
    // the count and closes the slot.
    connect(batch_, &BatchEditController::multiSelectEnded, this, &BoardEditScreen::exitMultiSelect);
    gridHost_ = new QWidget(gridArea_);
    gridStack_ = new QStackedLayout(gridHost_);
    gridSpinner_ = makeSpinner(gridHost_, QStringLiteral("board-edit-grid-loading"));
    gridStack_->addWidget(gridSpinner_);
    gridMessage_ = makeCentredMessage(gridHost_, QStringLiteral("board-edit-grid-message"));
    gridStack_->addWidget(gridMessage_);
    // The slot is added before the grid host, so it comes first in the layout's direction: the
    // start side when left to right, the bottom when bottom to top.
    gridAreaLayout_->addWidget(batchSlot_);
    gridAreaLayout_->addWidget(gridHost_, 1);
    bodyColumn_->addWidget(toolbar_);
    bodyColumn_->addWidget(gridArea_, 1);
    column->addWidget(body_, 1);
    stack_->addWidget(page_);
    // Shows the spinner until onBoardChanged() decides which view fits.
    stack_->setCurrentWidget(spinner_);

    // Every toast asks toastPlace() for its rectangle, given a function that returns the toast's
    // size for a width.
    toasts_ = new PlacedToasts(this, [this](const std::function<QSize(int)>& sizeIn) { return toastPlace(sizeIn); });
    drawer_ = new BoardEditDrawer(this);
    // Back does what the app bar's Save does: sync and leave in a workspace, else go to the board.
    back_ = new BackIntercept(this, s_.guidedMode, s_.closeApplication, [this] {
        if (isWorkspace()) {
            auto task = saveWorkspace();
            Q_UNUSED(task);
        } else {
            exitNormal();
        }
    });
    // The three plain views have no back handling of their own: the intercept only acts on the editor page.
    back_->setOnBack({});
}

std::optional<BoardEntity> BoardEditScreen::board() const {
    if (!boardWatch_ || !boardWatch_->board()) return std::nullopt;
    return *boardWatch_->board();
}

// A visible-column count below 1 or not smaller than the grid means all columns show. Example:
// with 8 grid columns, 0 or 8 gives 8, while 5 gives 5.
int BoardEditScreen::effectiveVisibleColumns(const BoardEntity& board) {
    if (board.visibleColumns < 1 || board.visibleColumns >= board.gridColumns) return board.gridColumns;
    return board.visibleColumns;
}

// With high contrast a board never counts as light, whatever its colour.
bool BoardEditScreen::isLightBoard(const QColor& boardColor, bool highContrast) {
    return !highContrast && !color_math::isDark(boardColor, color_math::AtLimit::dark);
}

bool BoardEditScreen::isToolbarOnTop() const {
    const auto b = board();
    return b && b->readingLinePosition == ReadingLinePosition::top;
}

BoardSettingsPanel* BoardEditScreen::settingsPanel() const {
    return qobject_cast<BoardSettingsPanel*>(drawer_->content());
}

bool BoardEditScreen::isSettingsDrawerOpen() const { return drawer_->isOpen(); }

// Maps the watch's status to the screen state; a ready watch without a board means the board does
// not exist.
void BoardEditScreen::onBoardChanged() {
    switch (boardWatch_->status()) {
        case WatchStatus::loading:
            state_ = State::loading;
            break;
        case WatchStatus::failed:
            state_ = State::failed;
            break;
        case WatchStatus::ready:
            state_ = boardWatch_->board() ? State::shown : State::missing;
            break;
    }
    if (state_ == State::shown) {
        stack_->setCurrentWidget(page_);
        // The back handler is set only while the editor page shows, because the other views have
        // no back handling of their own.
        back_->setOnBack([this] {
            if (isWorkspace()) {
                auto task = saveWorkspace();
                Q_UNUSED(task);
            } else {
                exitNormal();
            }
        });
        rebuild();
    } else {
        // On the spinner or message views the drawer, if open, would act on a board that is not
        // shown, so it is closed.
        back_->setOnBack({});
        closeSettingsDrawer();
        stack_->setCurrentWidget(state_ == State::loading ? spinner_ : static_cast<QWidget*>(message_));
        // Sets the message text for the missing or failed state.
        retranslate();
    }
}

void BoardEditScreen::onTilesChanged() {
    if (state_ == State::shown) updateGrid();
}

// Only runs while the page shows, since everything below dereferences the watched board.
void BoardEditScreen::rebuild() {
    if (state_ != State::shown) return;
    const BoardEntity b = *boardWatch_->board();
    protected_ = isContentEditProtected(b);
    const AppPalette& palette = AppPaletteContext::colors(this);
    const bool highContrast = palette.isHighContrast;
    // The board colour falls back to the palette's surface when the stored hex cannot be read;
    // high contrast replaces it with the palette background.
    boardColor_ = highContrast ? palette.background : colorFromHex(b.backgroundColor, palette.surface);
    const bool light = isLightBoard(boardColor_, highContrast);
    foreground_ = light ? palette.textPrimary : QColor::fromRgba(color_math::white);
    if (highContrast) foreground_ = QColor::fromRgba(color_math::white);
    QPalette own = this->palette();
    own.setColor(QPalette::Window, boardColor_);
    // Painting the screen's own window colour raises a palette change, which changeEvent() guards
    // against so it does not rebuild again.
    setPalette(own);
    // The app bar, toolbar and grid all read boardColor_, foreground_ and protected_, so these are
    // set before any of them.
    updateAppBar();
    placeToolbar();
    updateToolbar();
    updateGrid();
}

void BoardEditScreen::updateAppBar() {
    const BoardEntity b = *boardWatch_->board();
    const ResponsiveContext responsive(static_cast<const QWidget*>(this));
    const AppPalette& palette = AppPaletteContext::colors(this);
    // Stays an invalid colour (no stripes) in high contrast. Otherwise the stripes are black over
    // light boards and white over dark ones, each with its own alpha.
    QColor stripes;
    if (!palette.isHighContrast) {
        const bool light = isLightBoard(boardColor_, false);
        stripes = QColor::fromRgba(light ? color_math::black : color_math::white);
        stripes.setAlpha(light ? board_edit_colors::stripesOnLightAlpha : board_edit_colors::stripesOnDarkAlpha);
    }
    appBar_->setBoard(b, BoardEditAppBar::Look{.background = boardColor_,
                                               .foreground = foreground_,
                                               .stripes = stripes,
                                               .phone = responsive.isPhone(),
                                               .phoneLandscape = responsive.isPhoneLandscape(),
                                               .magnifierOn = s_.magnifier.isEnabled(),
                                               .protectedBoard = protected_});
    appBar_->setSaving(savingWorkspace_, !savingWorkspace_);
}

void BoardEditScreen::placeToolbar() {
    // A reading line at the top puts the toolbar above the grid; otherwise bottom to top puts it
    // below.
    bodyColumn_->setDirection(isToolbarOnTop() ? QBoxLayout::TopToBottom : QBoxLayout::BottomToTop);
    // On a phone in portrait the batch panel's slot lies below the grid, otherwise at the start side.
    const ResponsiveContext responsive(static_cast<const QWidget*>(this));
    const bool portrait = responsive.isPhonePortrait();
    gridAreaLayout_->setDirection(portrait ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight);
    // The extent is the panel's height when the slot is below the grid and its width when it is
    // beside it.
    batchSlot_->setPlacement(
        portrait, portrait ? BatchEditPanel::panelHeightBelow(responsive) : BatchEditPanel::panelWidth(responsive));
}

void BoardEditScreen::updateToolbar() {
    const BoardEntity b = *boardWatch_->board();
    // allSelected stays false until the grid exists, and the preview action is only offered in a
    // workspace.
    toolbar_->setInputs(EditToolbarInputs{
        .boardId = b.id,
        .color = boardColor_,
        .readingLineDisplayMode = b.readingLineDisplayMode,
        .isProtected = protected_,
        .multiSelect = multiSelect_,
        .selectionCount = selectionCount_,
        .allSelected = grid_ ? grid_->allSelected() : false,
        .dynamicRowOn = b.dynamicRowEnabled,
        .hasPreview = isWorkspace(),
    });
}

// Built once and reused until user settings change. Density and phone layout are read when it is
// built.
std::shared_ptr<const WordTileStyle> BoardEditScreen::tileStyle() {
    if (style_) return style_;
    const UserSettingsState& settings = s_.userSettings;
    const ResponsiveContext responsive(static_cast<const QWidget*>(this));
    const std::optional<UserSettings>& current = settings.current();
    auto style = std::make_shared<WordTileStyle>(WordTileStyle{
        .categoryColors = s_.categoryColors,
        .neutralText = &s_.neutralText,
        .highContrast = settings.highContrastMode(),
        .adultMode = settings.adultMode(),
        .tileStyle = settings.tileStyle(),
        .pictogramScale = current ? current->pictogramScale : 1.0,
        .densityScale = responsive.densityScale(),
        .isPhone = responsive.isPhone(),
        .pictures = s_.pictures,
    });
    // The catalog check exists only when a picture service is present; it captures a pointer into
    // that service's resolver.
    if (s_.pictures) {
        CatalogResolverState* catalog = &s_.pictures->catalogResolver;
        style->hasCatalogPicture = [catalog](const TileEntity& tile) {
            return catalog->hasPicture(CatalogTileImage::keyFor(tile));
        };
    }
    style_ = style;
    return style_;
}

// The spinner shows while the tiles load and an error message shows when loading failed; only
// ready tiles reach the grid.
void BoardEditScreen::updateGrid() {
    if (state_ != State::shown) return;
    if (tilesWatch_->isLoading()) {
        gridStack_->setCurrentWidget(gridSpinner_);
        return;
    }
    if (tilesWatch_->hasFailed()) {
        gridMessage_->setText(AppLocalizations::of(this).text(MessageId::beError, {tilesWatch_->errorMessage()}));
        gridStack_->setCurrentWidget(gridMessage_);
        return;
    }
    const BoardEntity b = *boardWatch_->board();
    const std::optional<UserSettings>& settings = s_.userSettings.current();
    EditGridConfig config;
    config.tiles = tilesWatch_->tiles();
    // A null face means the grid draws each tile as stored.
    config.batchFace = batchFace_;
    config.columns = b.gridColumns;
    config.rows = b.gridRows;
    config.visibleColumns = effectiveVisibleColumns(b);
    config.contentEditable = !protected_;
    config.boardId = b.id;
    config.workspace = route_.workspace;
    config.corePackColumns = b.corePackColumns;
    config.dynamicRowEnabled = b.dynamicRowEnabled;
    config.dynamicRowColor = b.dynamicRowColor;
    if (dynamicRow_) {
        config.isGenerating = dynamicRow_->isGenerating();
        config.dynamicRowProgress = dynamicRow_->rowProgress();
    }
    config.boardColor = boardColor_;
    config.textScale = b.defaultTextScale;
    config.imageScale = b.defaultImageScale;
    config.displayMode = b.tileDisplayMode;
    config.multiSelect = multiSelect_;
    config.tileSpacingScale = settings ? settings->tileSpacingScale : 1.0;
    // The magnifier only acts on a phone, even when the setting is on.
    config.magnifierActive = s_.magnifier.isEnabled() && ResponsiveContext(static_cast<const QWidget*>(this)).isPhone();
    config.tileStyle = tileStyle();

    // The layout direction follows the words of every tile in the watch, dynamic-row tiles
    // included.
    QStringList words;
    for (const auto& t : config.tiles)
        if (t) words << t->wordHebrew;
    const Qt::LayoutDirection direction = boardDirectionOf(words, s_.neutralText);

    // The grid is created on the first ready update, and later updates only replace its config, so
    // its selection and state carry over.
    if (!grid_) {
        grid_ = new EditTileGrid(
            EditGridServices{.tiles = s_.tiles,
                             .undo = s_.undo,
                             .openTileEditor = s_.openTileEditor,
                             .showMessage = [this](const QString& text) { showToast(text, int(ToastType::error)); },
                             .undoTriggered = [this](const QString& id) { s_.analytics.undoTriggered(id); },
                             .icons = s_.icons,
                             .dynamicRow = s_.dynamicRow ? &s_.dynamicRow->dynamicRow : nullptr,
                             .generateDynamicRow =
                                 [this](const QString& topic) {
                                     if (!dynamicRow_) return;
                                     auto task = dynamicRow_->generateDynamicRow(grid_, topic);
                                     Q_UNUSED(task);
                                 },
                             .clearDynamicRow =
                                 [this] {
                                     if (dynamicRow_) dynamicRow_->clearDynamicRow();
                                 },
                             .setDynamicRowColor =
                                 [this](const std::optional<QString>& color) {
                                     if (!dynamicRow_) return;
                                     auto task = dynamicRow_->setDynamicRowColor(color);
                                     Q_UNUSED(task);
                                 },
                             .colorName = s_.colorName},
            std::move(config), gridHost_);
        grid_->setObjectName(QStringLiteral("board-edit-grid"));
        grid_->setLayoutDirection(direction);
        // The grid's own multi-select and selection reports flow back so the toolbar and batch
        // edit can follow them.
        connect(grid_, &EditTileGrid::multiSelectChanged, this, &BoardEditScreen::onMultiSelectChanged);
        connect(grid_, &EditTileGrid::selectionCountChanged, this, &BoardEditScreen::onSelectionCountChanged);
        gridStack_->addWidget(grid_);
    } else {
        grid_->setLayoutDirection(direction);
        grid_->setConfig(std::move(config));
    }
    gridStack_->setCurrentWidget(grid_);
}

// --- Multi-select ---

void BoardEditScreen::onSelectionCountChanged(int count) {
    // Ignores repeated counts, so the toolbar is only refreshed when the number actually changes.
    if (count == selectionCount_) return;
    selectionCount_ = count;
    updateToolbar();
}

void BoardEditScreen::onMultiSelectChanged(bool on) {
    if (on == multiSelect_) return;
    multiSelect_ = on;
    // Leaving multi-select from the grid also ends any batch edit, which then writes nothing.
    if (!on) {
        selectionCount_ = 0;
        closeBatchEdit();
    }
    updateToolbar();
    updateGrid();
}

void BoardEditScreen::deleteSelected() {
    if (!grid_) return;
    auto task = grid_->deleteSelectedTiles();
    Q_UNUSED(task);
}

void BoardEditScreen::toggleSelectAll() {
    if (!grid_) return;
    // Acts as a toggle: with everything selected it clears the selection, otherwise it selects
    // all.
    if (grid_->allSelected())
        grid_->deselectAllTiles();
    else
        grid_->selectAllTiles();
    updateToolbar();
}

void BoardEditScreen::exitMultiSelect() {
    // The flag is set before the grid is told to leave, so that if the grid reports the change
    // back, onMultiSelectChanged() finds the same value and returns.
    multiSelect_ = false;
    if (grid_) grid_->exitMultiSelect();
    selectionCount_ = 0;
    closeBatchEdit();
    updateToolbar();
    updateGrid();
}

void BoardEditScreen::closeBatchEdit() {
    // Dismissing only an open controller avoids a needless changed signal; the slot is closed
    // either way.
    if (batch_->isOpen()) batch_->dismiss();
    batchSlot_->setOpen(false);
}

TileList BoardEditScreen::gridTiles() const {
    TileList out;
    for (const auto& t : tilesWatch_->tiles())
        if (t && !t->isDynamicRow) out.push_back(t);
    return out;
}

void BoardEditScreen::openBatchEdit() {
    // Needs a shown, unprotected board and at least one selected tile; otherwise nothing opens.
    if (!grid_ || state_ != State::shown || protected_ || grid_->multiSelectedIds().empty()) return;
    const BoardEntity b = *boardWatch_->board();
    // The board's default size factors are passed so the panel's size rows can show them as
    // defaults.
    batch_->open(b.defaultTextScale, b.defaultImageScale);
    batchSlot_->setOpen(true);
}

// --- Toolbar operations ---

void BoardEditScreen::openAiChat() {
    // The chat opens anchored to the toolbar's AI button, over the body.
    if (!s_.openAiChat || protected_) return;
    s_.openAiChat(route_.boardId, toolbar_->aiButton(), body_);
}

void BoardEditScreen::toggleDynamicRow() {
    if (!dynamicRow_) return;
    auto task = dynamicRow_->toggleDynamicRow();
    Q_UNUSED(task);
}

void BoardEditScreen::openSettingsDrawer() {
    if (!s_.settingsPanel || state_ != State::shown || protected_) return;
    // A new settings panel is built on each open, and its close request closes the drawer.
    auto* panel = new BoardSettingsPanel(*s_.settingsPanel, route_.boardId, false);
    connect(panel, &BoardSettingsPanel::closeRequested, this, &BoardEditScreen::closeSettingsDrawer);
    drawer_->open(panel);
}

void BoardEditScreen::closeSettingsDrawer() { drawer_->close(); }

void BoardEditScreen::exitNormal() {
    // The board is pushed first, then the screen navigates to that board's path.
    if (s_.pushBoard) s_.pushBoard(route_.boardId);
    if (s_.go) s_.go(locationPath({QStringLiteral("board"), route_.boardId}));
}

QString BoardEditScreen::workspaceRoute() const {
    // With no workspace the last path segment is empty. The counterpart's email is added as a
    // query only when the board has a non-empty one.
    const QString path = locationPath({QStringLiteral("manage-patients"), route_.workspace.value_or(QString())});
    const auto b = board();
    if (!b || !b->remoteCounterpartEmail || b->remoteCounterpartEmail->isEmpty()) return path;
    return locationWithQuery(path, {{QStringLiteral("email"), *b->remoteCounterpartEmail}});
}

void BoardEditScreen::openPreview() {
    // Leaves for the board's view with the workspace as a query; without a workspace there is
    // nothing to preview.
    if (!isWorkspace() || !s_.go) return;
    s_.go(locationWithQuery(locationPath({QStringLiteral("board"), route_.boardId}),
                            {{QStringLiteral("workspace"), *route_.workspace}}));
}

QCoro::Task<void> BoardEditScreen::saveWorkspace() {
    // The flag stops a second save while one runs, for example from Back and Save together.
    if (savingWorkspace_ || !isWorkspace()) co_return;
    savingWorkspace_ = true;
    if (state_ == State::shown) appBar_->setSaving(true, false);
    // The return route is worked out before waiting, from the board as it is now.
    const QString returnRoute = workspaceRoute();
    const QString recipient = *route_.workspace;
    QPointer<BoardEditScreen> self(this);

    bool failed = false;
    // Any failed item in the report, or a thrown error, counts as a failure; without a sync
    // service the save counts as having worked.
    if (s_.syncWorkspace) {
        try {
            auto syncing = s_.syncWorkspace(recipient);
            const SyncReport report = co_await syncing;
            failed = report.failed > 0;
        } catch (...) {
            failed = true;
        }
    }
    // The screen may have been destroyed while the sync ran, so no member is used past this point
    // without the check.
    if (!self) co_return;
    if (!failed) {
        // Saving stays set: the editor is leaving.
        if (s_.go) s_.go(returnRoute);
        co_return;
    }
    // Only a failure clears the flag, so the bar can offer Save again and a retry passes the guard
    // above.
    savingWorkspace_ = false;
    if (state_ == State::shown) appBar_->setSaving(false, true);

    const AppLocalizations& l10n = AppLocalizations::of(this);
    QDialog* dialog =
        createScreenDialog(this, QString::fromLatin1("workspace-save-failed"), l10n.text(MessageId::beSaveFailedTitle));
    auto* column = new QVBoxLayout(dialog);
    auto* text = new QLabel(l10n.text(MessageId::beSaveFailedText), dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* leave = buttons->addButton(l10n.text(MessageId::beLeaveWithoutSync), QDialogButtonBox::RejectRole);
    leave->setObjectName(QString::fromLatin1("workspace-save-leave"));
    leave->setFlat(true);
    QPushButton* retry = buttons->addButton(l10n.text(MessageId::beRetry), QDialogButtonBox::AcceptRole);
    retry->setObjectName(QString::fromLatin1("workspace-save-retry"));
    retry->setDefault(true);
    column->addWidget(buttons);
    // The answer is shared between the two button handlers and this coroutine. Closing the dialog
    // any other way leaves it at none, and nothing follows.
    auto answer = std::make_shared<SaveFailedAnswer>(SaveFailedAnswer::none);
    connect(leave, &QPushButton::clicked, dialog, [dialog, answer] {
        *answer = SaveFailedAnswer::leave;
        dialog->reject();
    });
    connect(retry, &QPushButton::clicked, dialog, [dialog, answer] {
        *answer = SaveFailedAnswer::retry;
        dialog->accept();
    });
    auto waiting = openUntilGone(dialog);
    co_await waiting;
    if (!self) co_return;
    if (*answer == SaveFailedAnswer::leave) {
        if (s_.go) s_.go(returnRoute);
    } else if (*answer == SaveFailedAnswer::retry) {
        // A retry runs the whole save again and waits for it, which can show this dialog once
        // more.
        auto again = saveWorkspace();
        co_await again;
    }
}

QCoro::Task<void> BoardEditScreen::organizeBoard() {
    // Organizing needs an unprotected board that has tiles and is not already being organized.
    if (organizing_ || protected_) co_return;
    const std::optional<BoardEntity> boardBefore = board();
    if (!boardBefore) co_return;
    const std::vector<TileEntity> shown = values(tilesWatch_->tiles());
    if (shown.empty()) co_return;
    // An already organized board is only explained, with a bubble on the organize button when it
    // is visible; nothing is written.
    if (BoardOrganizerService::isAlreadyOrganized(*boardBefore, shown)) {
        EditorToolbarButton* anchor = toolbar_->organizeButton();
        if (anchor && anchor->isVisible())
            s_.helpBubble.show(anchor, AppLocalizations::of(this).text(MessageId::beAlreadyOrganized));
        co_return;
    }
    organizing_ = true;
    QPointer<BoardEditScreen> self(this);
    const QString boardId = route_.boardId;

    // Organize what the store holds now, and write it with its one undo entry in one transaction: either the whole
    // layout lands or nothing does.
    QString error;
    bool noFit = false;
    try {
        auto reading = s_.tiles.getTilesForBoard(boardId);
        const TileList stored = co_await reading;
        if (!self) co_return;
        const std::vector<TileEntity> before = values(stored);
        const OrganizeResult result = BoardOrganizerService::organize(*boardBefore, before);
        if (result.status == OrganizeStatus::failed) {
            noFit = true;
        } else if (result.status == OrganizeStatus::organized) {
            TileWrites writes;
            // Only tiles whose column or row changed, or that have no match by id in the stored
            // list, are written. Dynamic-row tiles are skipped, and the loop stops at the shorter
            // of the two lists.
            for (std::size_t i = 0; i < result.tiles.size() && i < before.size(); ++i) {
                const TileEntity& after = result.tiles[i];
                if (after.isDynamicRow) continue;
                const auto was = std::find_if(before.begin(), before.end(),
                                              [&after](const TileEntity& t) { return t.id == after.id; });
                if (was == before.end() || was->gridColumn != after.gridColumn || was->gridRow != after.gridRow)
                    writes.updated.push_back(after);
            }
            BoardEntity boardAfter = *boardBefore;
            boardAfter.updatedAt = s_.clock.now();
            // The undo record holds the full before and after lists and the board with a fresh
            // updatedAt, so one undo restores the whole layout.
            UndoRecord record = s_.undo.aiBulkEditRecord(boardId, before, result.tiles, *boardBefore, boardAfter);
            auto writing = s_.tiles.applyTileWrites(std::move(writes), std::move(record));
            co_await writing;
        }
    } catch (...) {
        error = describeError(std::current_exception());
    }
    if (!self) co_return;
    // The flag is cleared on every path where the screen still exists, including failures.
    organizing_ = false;
    if (!error.isEmpty()) {
        // A failure shows its error and re-reads the stored tiles, so the grid cannot keep showing
        // a partial layout.
        reportFailure(error);
        co_return;
    }
    if (noFit) {
        // No layout fits the grid: the board stays as it is, and the user hears why rather than "organized".
        showToast(AppLocalizations::of(this).text(MessageId::beOrganizeNoFit), int(ToastType::info));
        co_return;
    }
    showToast(AppLocalizations::of(this).text(MessageId::beOrganized), int(ToastType::success));
}

QCoro::Task<void> BoardEditScreen::exportPdf() {
    // One export at a time, and only when a print service is present.
    if (printing_ || !s_.printBoard) co_return;
    const std::optional<BoardEntity> b = board();
    if (!b) co_return;
    // The dynamic row's tiles never reach the store, so they are never printed.
    std::vector<TileEntity> tiles = values(tilesWatch_->tiles());
    // printing_ keeps a second export from starting until this one has finished.
    printing_ = true;
    QPointer<BoardEditScreen> self(this);
    QString error;
    PrintResult result;
    try {
        auto printing = s_.printBoard(*b, std::move(tiles));
        result = co_await printing;
    } catch (...) {
        error = describeError(std::current_exception());
    }
    if (!self) co_return;
    printing_ = false;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // A thrown error shows as an error toast; the print outcomes below are only looked at when
    // nothing was thrown.
    if (!error.isEmpty()) {
        showToast(l10n.text(MessageId::beError, {error}), int(ToastType::error));
        co_return;
    }
    // Whatever the dialog did, the user hears of it; a cancelled dialog needs no word.
    switch (result.outcome) {
        case PrintResult::Outcome::cancelled:
            break;
        case PrintResult::Outcome::printed:
            showToast(l10n.text(MessageId::bePrinted), int(ToastType::success));
            break;
        case PrintResult::Outcome::savedToFile: {
            // Isolated, so a left-to-right path keeps its order inside a right-to-left sentence.
            const QString file = QChar(0x2068) + QDir::toNativeSeparators(result.file) + QChar(0x2069);
            showToast(l10n.text(MessageId::beSavedToFile, {file}), int(ToastType::success));
            break;
        }
        case PrintResult::Outcome::failed:
            showToast(l10n.text(MessageId::bePrintFailed), int(ToastType::error));
            break;
    }
}

QCoro::Task<void> BoardEditScreen::openMultiAdd() {
    // One multi-add at a time, only on unprotected boards and only when a multi-add service is
    // present.
    if (multiAdding_ || protected_ || !s_.openMultiAdd) co_return;
    const std::optional<BoardEntity> b = board();
    if (!b) co_return;
    multiAdding_ = true;
    QPointer<BoardEditScreen> self(this);
    MultiAddRequest request{.boardId = b->id,
                            .columns = b->gridColumns,
                            .rows = b->gridRows,
                            .visibleColumns = effectiveVisibleColumns(*b),
                            .tiles = values(tilesWatch_->tiles()),
                            .host = this};
    std::optional<MultiAddResult> result;
    try {
        auto opening = s_.openMultiAdd(std::move(request));
        result = co_await opening;
    } catch (...) {
        // An error from the picker is reported only while the screen exists; no result is applied
        // then.
        if (self) reportFailure(describeError(std::current_exception()));
    }
    if (!self) co_return;
    if (result) {
        auto applying = applyMultiAdd(std::move(*result));
        co_await applying;
    }
    // The flag is cleared only if the screen still exists after both waits.
    if (self) multiAdding_ = false;
}

QCoro::Task<void> BoardEditScreen::applyMultiAdd(MultiAddResult result) {
    // A result that adds and removes nothing writes nothing and only says so.
    if (result.tiles.empty() && result.deletedTileIds.isEmpty()) {
        showToast(AppLocalizations::of(this).text(MessageId::beNothingPicked), int(ToastType::info));
        co_return;
    }
    QPointer<BoardEditScreen> self(this);
    const QString boardId = route_.boardId;
    const std::optional<BoardEntity> boardBefore = board();
    const bool resizeAsked = result.newColumns.has_value() || result.newRows.has_value();
    std::optional<BoardEntity> boardAfter;
    std::vector<TileEntity> deleted;
    QString error;
    bool resized = false;
    try {
        // The resize is saved first, so the new tiles land on a grid that fits them. A size left
        // unset keeps the board's current one.
        if (boardBefore && resizeAsked) {
            BoardEntity after = *boardBefore;
            after.gridColumns = result.newColumns.value_or(boardBefore->gridColumns);
            after.gridRows = result.newRows.value_or(boardBefore->gridRows);
            after.updatedAt = s_.clock.now();
            auto saving = s_.boards.updateBoard(after);
            co_await saving;
            boardAfter = after;
            resized = true;
        }
        // Each deleted id is read back from the store; ids with no stored tile are dropped, so the
        // removed count only includes tiles that existed.
        for (const QString& id : result.deletedTileIds) {
            auto reading = s_.tiles.getTileById(id);
            const std::shared_ptr<const TileEntity> tile = co_await reading;
            if (tile) deleted.push_back(*tile);
        }
        TileWrites writes;
        writes.created = result.tiles;
        for (const TileEntity& t : deleted) writes.deletedIds << t.id;
        // The new tiles, the deletions and the entry land together or not at all.
        std::optional<UndoRecord> record =
            s_.undo.multiAddRecord(boardId, resized ? boardBefore : std::nullopt, boardAfter, result.tiles, deleted);
        // Without a record and without a resize, nothing is written at all.
        if (record || resized) {
            auto writing = s_.tiles.applyTileWrites(std::move(writes), std::move(record));
            co_await writing;
        }
    } catch (...) {
        error = describeError(std::current_exception());
    }
    // This undo of the resize runs even if the screen is gone, and its own failure is ignored, so
    // the first error stays the one reported.
    if (!error.isEmpty() && resized && boardBefore) {
        // The tiles did not land: the grid goes back to the size they were placed for.
        try {
            auto restoring = s_.boards.updateBoard(*boardBefore);
            co_await restoring;
        } catch (...) {
        }
    }
    if (!self) co_return;
    if (!error.isEmpty()) {
        reportFailure(error);
        co_return;
    }
    const int added = static_cast<int>(result.tiles.size());
    const int removed = static_cast<int>(deleted.size());
    // Analytics only hears of a multi-add that worked.
    s_.analytics.multiAddCompleted(boardId, added, result.symbolCount, result.galleryCount, result.imageOnlyCount(),
                                   removed, resized);

    // Say what happened: what was added, what was removed, and a resize that could not be made.
    const AppLocalizations& l10n = AppLocalizations::of(this);
    QString text;
    // Example: 3 added and 0 removed gives the added message; 0 added and 2 removed gives the
    // removed message; both at once gives the combined one.
    if (added > 0 && removed > 0)
        text = l10n.text(MessageId::beTilesAddedAndRemoved, {QString::number(added), QString::number(removed)});
    else if (removed > 0)
        text = l10n.text(MessageId::beTilesRemoved, {QString::number(removed)});
    else if (added > 0)
        text = l10n.text(MessageId::beTilesAdded, {QString::number(added)});
    else
        text = l10n.text(MessageId::beNothingPicked);
    // A resize was asked but not made only when no board was loaded, because an error would have
    // returned above.
    if (resizeAsked && !resized) text += QLatin1Char('\n') + l10n.text(MessageId::beResizeSkipped);
    // The toast reads as a success only when something was actually added or removed.
    showToast(text, int(added > 0 || removed > 0 ? ToastType::success : ToastType::info));
}

// --- Messages ---

void BoardEditScreen::showToast(const QString& text, int type) {
    // On the editor page, toasts last four seconds in the app bar; elsewhere they show over the
    // screen with its default length.
    if (state_ == State::shown)
        toasts_->show(text, std::chrono::seconds(4), static_cast<ToastType>(type));
    else
        AppToast::show(this, text, static_cast<ToastType>(type));
    // Every message is emitted as well, whichever view shows it.
    emit messageShown(text);
}

// The editor's toasts never lie on the grid: they stand in the app bar, centred in its widest stretch that shows no
// control and, where there is the room, not the board's name either (else over the name), reaching down at most to
// the toolbar's controls. Where the bar has no such stretch wide enough (a phone's bar is full), a toast lies over the
// bar across its width: for its few seconds the bar's controls are under it, while every tile stays in view.
QRect BoardEditScreen::toastPlace(const std::function<QSize(int width)>& sizeIn) const {
    constexpr int gap = 8;
    constexpr int inset = 4;
    // Every rectangle below is in this screen's coordinates, so the bar, its controls and the
    // title can be compared directly.
    const QRect bar(appBar_->mapTo(this, QPoint(0, 0)), appBar_->size());
    const BoardEditTitle* title = appBar_->titleLabel();
    QList<std::pair<int, int>> controls;
    // Collects the bar's visible innermost widgets, except the title and its ancestors, as
    // occupied spans widened by the gap on each side.
    for (const QWidget* w : appBar_->findChildren<QWidget*>()) {
        if (!w->isVisible() || w == title || w->isAncestorOf(title)) continue;
        // A container counts through what it holds.
        const QList<QWidget*> inside = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (std::any_of(inside.cbegin(), inside.cend(), [](const QWidget* c) { return c->isVisible(); })) continue;
        const QRect at(w->mapTo(this, QPoint(0, 0)), w->size());
        controls.append({at.left() - gap, at.right() + gap});
    }
    // Scans the sorted spans from the bar's left edge plus the gap to its right edge minus the gap
    // and keeps the widest free stretch. Example: a bar from 0 to 399 with spans 40–80 and 300–350
    // leaves free widths of 32, 219 and 41, so 81 to 299 wins.
    const auto widestFree = [&bar](QList<std::pair<int, int>> taken) {
        std::sort(taken.begin(), taken.end());
        int freeLeft = bar.left() + gap;
        QRect widest;
        for (const auto& [left, right] : std::as_const(taken)) {
            if (left - freeLeft > widest.width()) widest = QRect(freeLeft, bar.top(), left - freeLeft, bar.height());
            freeLeft = std::max(freeLeft, right + 1);
        }
        if (bar.right() - gap + 1 - freeLeft > widest.width())
            widest = QRect(freeLeft, bar.top(), bar.right() - gap + 1 - freeLeft, bar.height());
        return widest;
    };
    QList<std::pair<int, int>> controlsAndName = controls;
    // The title's span is its shown text's width centred on the label, not the whole label, plus
    // the gap on each side.
    if (title->isVisible() && !title->text().isEmpty()) {
        const int nameWidth = title->fontMetrics().horizontalAdvance(title->shownText());
        const int centre = title->mapTo(this, title->rect().center()).x();
        controlsAndName.append({centre - nameWidth / 2 - gap, centre + nameWidth / 2 + gap});
    }

    // The first thing under the bar that a toast must leave free: the toolbar's controls, or the grid's first row.
    int floor = bar.bottom() + 1;
    // The floor is the toolbar's control row when the toolbar is on top, else the top of the
    // grid's first cell, but never above the bar's bottom.
    if (isToolbarOnTop() && toolbar_->isVisible()) {
        if (const QWidget* row = toolbar_->surface()->content()) floor = row->mapTo(this, QPoint(0, 0)).y();
    } else if (grid_ && grid_->isVisible()) {
        floor = std::max(floor, grid_->layer()->mapTo(this, grid_->cellRect(0, 0).toAlignedRect().topLeft()).y());
    }
    // Tries first a stretch that also keeps the name free, then one that only keeps the controls
    // free.
    for (const QRect& room : {widestFree(controlsAndName), widestFree(controls)}) {
        if (room.width() <= 0) continue;
        const QSize size = sizeIn(room.width());
        // A toast too wide for the stretch, or reaching below the floor, moves on to the next try.
        if (size.width() > room.width() || size.height() > floor - bar.top()) continue;
        // In the middle of the bar's height where it is high enough, else from its top down into the toolbar's margin.
        const int top = size.height() <= bar.height() ? bar.top() + (bar.height() - size.height()) / 2
                                                      : bar.top() + std::min(inset, floor - bar.top() - size.height());
        return QRect(QPoint(room.center().x() - size.width() / 2, top), size);
    }
    // The last resort: nearly the bar's full width, just below its top edge.
    const QSize size = sizeIn(bar.width() - 2 * gap);
    return QRect(QPoint(bar.center().x() - size.width() / 2, bar.top() + inset), size);
}

// Every failure re-reads the store after the toast, so the grid drops any change that was not
// written.
void BoardEditScreen::reportFailure(const QString& error) {
    showToast(AppLocalizations::of(this).text(MessageId::beError, {error}), int(ToastType::error));
    auto task = reread();
    Q_UNUSED(task);
}

// A failed read is dropped without a message, because the error it follows has already been shown.
QCoro::Task<void> BoardEditScreen::reread() {
    // What is stored, not what the grid last showed: a failed write may have left it showing a change.
    QPointer<BoardEditScreen> self(this);
    TileList stored;
    try {
        auto reading = s_.tiles.getTilesForBoard(route_.boardId);
        stored = co_await reading;
    } catch (...) {
        co_return;
    }
    // The grid may not exist yet, and the screen may have gone while reading.
    if (!self || !self->grid_) co_return;
    grid_->setTiles(std::move(stored));
}

void BoardEditScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Only the missing and failed states have message text; loading shows the spinner.
    if (state_ == State::missing) message_->setText(l10n.text(MessageId::beNotFound));
    if (state_ == State::failed) message_->setText(l10n.text(MessageId::beError, {boardWatch_->errorMessage()}));
}

void BoardEditScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::LanguageChange || type == QEvent::LocaleChange) retranslate();
    // With high contrast off the expected colour is boardColor_ itself, so the palette this screen
    // sets in rebuild() never starts another rebuild.
    if (type == QEvent::PaletteChange && state_ == State::shown && boardWatch_) {
        // High contrast changes the board colour; avoid looping on the palette this screen sets itself.
        const AppPalette& palette = AppPaletteContext::colors(this);
        const QColor expected = palette.isHighContrast ? palette.background : boardColor_;
        if (expected != boardColor_) rebuild();
    }
}

void BoardEditScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (state_ == State::shown) {
        // Phone layout and orientation can change with the size, so the toolbar placement, the
        // batch slot's extent and the app bar's look are worked out again.
        placeToolbar();
        updateAppBar();
    }
    // Toasts are placed again on any resize, because their room in the bar depends on its size.
    toasts_->replace();
}

}  // namespace tovaka
