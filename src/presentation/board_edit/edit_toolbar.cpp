/*
 * Builds the board editor's toolbar: a surface that shows one of three contents. These are the
 * editing row (undo, redo, feature buttons and settings), a shorter row for a protected board, or
 * the selection toolbar. setInputs stores the board's inputs, subscribes to that board's undo and
 * redo state, and calls refresh. refresh picks the content and reapplies colours, minimum height,
 * highlighting and which settings button shows. Undo and redo run as coroutines that nothing
 * awaits, and they report a failure only if the toolbar still exists. Language, palette and resize
 * changes call refresh again.
 */
#include "presentation/board_edit/edit_toolbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/board_edit_colors.h"
#include "core/theme/color_math.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/analytics_service.h"
#include "data/services/undo_redo_service.h"
#include "domain/repositories/watch_subscription.h"
#include "presentation/board_edit/edit_toolbar_controls.h"
#include "presentation/board_edit/editor_toolbar_button.h"
#include "presentation/board_edit/horizontal_overflow_scroller.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

namespace {

// kGap spaces the buttons. After redo the gap grows to kAfterRedo, so 8 extra pixels are added
// there, since the row already adds kGap.
constexpr int kGap = 8;
constexpr int kAfterRedo = 16;
constexpr double kFadeWidth = 32;

// Runs the action when there is one; a copy, since the action may change the toolbar.
std::function<void()> forward(const std::function<void()>& action) {
    // The action is captured by value, so the forwarder keeps working even if the original action
    // is replaced.
    return [action] {
        if (action) action();
    };
}

QColor blend(const QColor& from, const QColor& to, double t) {
    // Each channel is interpolated linearly, and alpha comes from from. For example, red 0.2
    // toward 1.0 at t = 0.25 gives 0.4.
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF());
}

bool isDarkBoard(const QColor& color, bool highContrast) {
    // High contrast always counts as dark.
    return highContrast || color_math::isDark(color, color_math::AtLimit::dark);
}

// The services live as long as the program; the toolbar may go while the step runs (the editor was left).
QCoro::Task<void> step(QPointer<EditToolbar> toolbar, UndoRedoService& undo, AnalyticsService& analytics,
                       QString boardId, bool undoing) {
    QString failure;
    try {
        auto stepping = undoing ? undo.undo(boardId) : undo.redo(boardId);
        co_await stepping;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    // An empty failure text marks a step that threw nothing.
    if (failure.isEmpty()) {
        // Also when nothing was applied (another step was running, or the history was empty).
        analytics.undoTriggered(boardId);
        co_return;
    }
    // The step is one transaction: nothing of it was written and the entry waits to be tried again.
    qCWarning(lcBoard).noquote() << (undoing ? "[EditToolbar] undo failed:" : "[EditToolbar] redo failed:") << failure;
    if (toolbar) toolbar->reportFailure(failure);
}

void highlight(EditorToolbarButton* button, bool on, const AppPalette& palette) {
    // Turning the highlight off returns both colours to the button's own defaults. Turning it on
    // uses primary ink over primary at highlightFillAlpha.
    if (!on) {
        button->setForegroundColor(std::nullopt);
        button->setBackgroundColor(std::nullopt);
        return;
    }
    QColor fill = palette.primary;
    fill.setAlpha(board_edit_colors::highlightFillAlpha);
    button->setForegroundColor(palette.primary);
    button->setBackgroundColor(fill);
}

}  // namespace

EditToolbar::EditToolbar(EditToolbarServices services, EditToolbarActions actions, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("edit-toolbar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The widgets are built before refresh, which reads them.
    build();
    refresh();
}

EditToolbar::~EditToolbar() = default;

QColor EditToolbar::surfaceColorFor(const QColor& boardColor, bool highContrast, const QColor& card) {
    // High contrast uses the card colour. Otherwise a dark board is lightened toward white, and a
    // light board is darkened toward black, by the fractions in board_edit_colors.
    if (highContrast) return card;
    if (isDarkBoard(boardColor, false))
        return blend(boardColor, QColor::fromRgba(color_math::white), board_edit_colors::surfaceLightenOnDark);
    return blend(boardColor, QColor::fromRgba(color_math::black), board_edit_colors::surfaceDarkenOnLight);
}

int EditToolbar::minHeightFor(bool phone, ReadingLineDisplayMode mode) {
    // On a phone there is no minimum height.
    if (phone) return 0;
    return mode == ReadingLineDisplayMode::wordOnly ? 76 : 120;
}

void EditToolbar::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    surface_ = new EditorToolbarSurface(this);
    column->addWidget(surface_);
    const AppIcons* icons = services_.icons;

    // The editing buttons.
    normal_ = new QWidget(surface_);
    normal_->setObjectName(QStringLiteral("edit-toolbar-normal"));
    auto* normalRow = new QHBoxLayout(normal_);
    normalRow->setContentsMargins(0, 0, 0, 0);
    normalRow->setSpacing(kGap);
    // This widget has no parent until the scroller below is given it.
    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("edit-toolbar-buttons"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    undo_ = new ToolbarIconButton(icons, QStringLiteral("undo"), buttons);
    undo_->setObjectName(QStringLiteral("toolbar-undo"));
    redo_ = new ToolbarIconButton(icons, QStringLiteral("redo"), buttons);
    redo_->setObjectName(QStringLiteral("toolbar-redo"));
    ai_ = new AiToolbarButton(icons, buttons);
    ai_->setOnPressed(forward(actions_.onAi));
    organize_ = new EditorToolbarButton(icons, QStringLiteral("magic_wand"), QString(), buttons);
    organize_->setObjectName(QStringLiteral("toolbar-organize"));
    organize_->setOnPressed(forward(actions_.onOrganize));
    pdf_ = new EditorToolbarButton(icons, QStringLiteral("pdf"), QString(), buttons);
    pdf_->setObjectName(QStringLiteral("toolbar-pdf"));
    pdf_->setOnPressed(forward(actions_.onPdf));
    multiAdd_ = new EditorToolbarButton(icons, QStringLiteral("library_add"), QString(), buttons);
    multiAdd_->setObjectName(QStringLiteral("toolbar-multi-add"));
    multiAdd_->setOnPressed(forward(actions_.onMultiAdd));
    dynamicRow_ = new EditorToolbarButton(icons, QStringLiteral("table_rows"), QString(), buttons);
    dynamicRow_->setObjectName(QStringLiteral("toolbar-dynamic-row"));
    dynamicRow_->setOnPressed(forward(actions_.onDynamicRow));
    preview_ = new EditorToolbarButton(icons, QStringLiteral("play"), QString(), buttons);
    preview_->setObjectName(QStringLiteral("toolbar-preview"));
    preview_->setOnPressed(forward(actions_.onPreview));
    row->addWidget(undo_);
    row->addWidget(redo_);
    row->addSpacing(kAfterRedo - kGap);
    for (QWidget* w :
         {static_cast<QWidget*>(ai_), static_cast<QWidget*>(organize_), static_cast<QWidget*>(pdf_),
          static_cast<QWidget*>(multiAdd_), static_cast<QWidget*>(dynamicRow_), static_cast<QWidget*>(preview_)})
        row->addWidget(w);
    // The stretch keeps the buttons packed at the start of the row.
    row->addStretch(1);
    scroller_ = new HorizontalOverflowScroller(buttons, kFadeWidth, normal_);
    normalRow->addWidget(scroller_, 1);
    settings_ = new EditorToolbarButton(icons, QStringLiteral("settings"), QString(), normal_);
    settings_->setObjectName(QStringLiteral("toolbar-settings"));
    settings_->setOnPressed(forward(actions_.onSettings));
    // The settings action has a labelled button and an icon-only button, and refresh shows exactly
    // one of them.
    settingsIcon_ = new ToolbarIconButton(icons, QStringLiteral("settings"), normal_);
    settingsIcon_->setObjectName(QStringLiteral("toolbar-settings-icon"));
    settingsIcon_->setAction(true, forward(actions_.onSettings));
    settingsIcon_->finishFade();
    normalRow->addWidget(settings_);
    normalRow->addWidget(settingsIcon_);

    // A protected board: what stays possible.
    protected_ = new QWidget(surface_);
    protected_->setObjectName(QStringLiteral("edit-toolbar-protected"));
    auto* protectedRow = new QHBoxLayout(protected_);
    protectedRow->setContentsMargins(0, 0, 0, 0);
    protectedRow->setSpacing(kGap);
    protectedDynamicRow_ = new EditorToolbarButton(icons, QStringLiteral("table_rows"), QString(), protected_);
    protectedDynamicRow_->setObjectName(QStringLiteral("toolbar-dynamic-row"));
    protectedDynamicRow_->setOnPressed(forward(actions_.onDynamicRow));
    protectedPdf_ = new EditorToolbarButton(icons, QStringLiteral("pdf"), QString(), protected_);
    protectedPdf_->setObjectName(QStringLiteral("toolbar-pdf"));
    protectedPdf_->setOnPressed(forward(actions_.onPdf));
    protectedPreview_ = new EditorToolbarButton(icons, QStringLiteral("play"), QString(), protected_);
    protectedPreview_->setObjectName(QStringLiteral("toolbar-preview"));
    protectedPreview_->setOnPressed(forward(actions_.onPreview));
    protectedRow->addWidget(protectedDynamicRow_);
    protectedRow->addWidget(protectedPdf_);
    protectedRow->addWidget(protectedPreview_);
    protectedRow->addStretch(1);

    selection_ =
        new SelectionToolbar(icons,
                             SelectionToolbar::Actions{.onCancel = forward(actions_.onCancelSelection),
                                                       .onToggleSelectAll = forward(actions_.onToggleSelectAll),
                                                       .onBatchEdit = forward(actions_.onBatchEdit),
                                                       .onDelete = forward(actions_.onDelete)},
                             surface_);
    // All three contents start hidden; surface_->setContent in refresh chooses one.
    normal_->hide();
    protected_->hide();
    selection_->hide();
    retranslate();
}

void EditToolbar::setInputs(const EditToolbarInputs& inputs) {
    // Unchanged inputs return early only once a board is being watched. While watchedBoardId_ is
    // empty, every call goes through.
    if (inputs == inputs_ && !watchedBoardId_.isEmpty()) return;
    inputs_ = inputs;
    watchUndoState();
    refresh();
}

void EditToolbar::watchUndoState() {
    // A new subscription is made only when the board changes. Both flags reset to false first, so
    // undo and redo are off until the first state arrives. An empty board id leaves nothing
    // watched.
    if (watchedBoardId_ == inputs_.boardId) return;
    watchedBoardId_ = inputs_.boardId;
    canUndo_ = false;
    canRedo_ = false;
    undoWatch_.reset();
    if (inputs_.boardId.isEmpty()) return;
    // The callback captures this, and the subscription handle undoWatch_ belongs to the toolbar.
    undoWatch_ = services_.undo.watchUndoRedoState(inputs_.boardId).subscribe([this](const UndoRedoState& state) {
        canUndo_ = state.canUndo;
        canRedo_ = state.canRedo;
        refresh();
    });
}

QCoro::Task<void> EditToolbar::undo() {
    // The board id is taken at the moment of the call and is not affected by later inputs.
    return step(QPointer<EditToolbar>(this), services_.undo, services_.analytics, inputs_.boardId, true);
}

QCoro::Task<void> EditToolbar::redo() {
    return step(QPointer<EditToolbar>(this), services_.undo, services_.analytics, inputs_.boardId, false);
}

void EditToolbar::reportFailure(const QString& text) {
    // The catalogue's general "Error: <text>", over the editor.
    const QString message = AppLocalizations::of(this).text(MessageId::homeError, {text});
    if (services_.showMessage)
        services_.showMessage(message);
    else
        AppToast::show(this, message, ToastType::error);
}

EditorToolbarButton* EditToolbar::pdfButton() const {
    // These accessors return the button of the content currently selected.
    return content_ == Content::protectedBoard ? protectedPdf_ : pdf_;
}

EditorToolbarButton* EditToolbar::dynamicRowButton() const {
    return content_ == Content::protectedBoard ? protectedDynamicRow_ : dynamicRow_;
}

EditorToolbarButton* EditToolbar::previewButton() const {
    return content_ == Content::protectedBoard ? protectedPreview_ : preview_;
}

bool EditToolbar::wantsSettingsIconOnly(int width) const {
    // A phone always gets the icon.
    if (ResponsiveContext(static_cast<const QWidget*>(this)).isPhone()) return true;
    // The labelled button only where every editing button still shows whole beside it (a long language fills a
    // desktop's row): the icon leaves them the room, and the row scrolls only where even that is not enough.
    QWidget* row = scroller_->content();
    // The layout is invalidated so the size hint reflects the current labels.
    if (QLayout* layout = row->layout()) layout->invalidate();
    const int needed = row->sizeHint().width() + kGap + settings_->sizeHint().width();
    // For example, a row of 500 plus 8 plus a settings button of 140 gives 648. Against a content
    // width of 600, that means icon only.
    return needed > EditorToolbarSurface::contentWidthFor(width);
}

QWidget* EditToolbar::settingsButton() const {
    // This returns whichever settings button is shown now.
    return settingsIcon_->isVisibleTo(normal_) ? static_cast<QWidget*>(settingsIcon_)
                                               : static_cast<QWidget*>(settings_);
}

void EditToolbar::refresh() {
    const AppPalette& palette = AppPaletteContext::colors(this);
    const bool phone = ResponsiveContext(static_cast<const QWidget*>(this)).isPhone();
    const bool highContrast = palette.isHighContrast;
    surface_->setColor(surfaceColorFor(inputs_.color, highContrast, palette.card));
    surface_->setMinHeight(minHeightFor(phone, inputs_.readingLineDisplayMode));

    // A protected board wins over multi-select.
    content_ = inputs_.isProtected   ? Content::protectedBoard
               : inputs_.multiSelect ? Content::multiSelect
                                     : Content::normal;
    switch (content_) {
        case Content::protectedBoard:
            protectedPreview_->setVisible(inputs_.hasPreview);
            highlight(protectedDynamicRow_, inputs_.dynamicRowOn, palette);
            surface_->setContent(protected_);
            break;
        case Content::multiSelect: {
            const QColor ink =
                isDarkBoard(inputs_.color, highContrast) ? QColor::fromRgba(color_math::white) : palette.textPrimary;
            selection_->setState(inputs_.selectionCount, inputs_.allSelected, ink);
            surface_->setContent(selection_);
            break;
        }
        case Content::normal: {
            // The undo and redo actions are rebuilt on each refresh with the current flags. The
            // returned task is dropped, so the step runs on its own.
            undo_->setAction(canUndo_, [this] {
                auto task = undo();
                Q_UNUSED(task);
            });
            redo_->setAction(canRedo_, [this] {
                auto task = redo();
                Q_UNUSED(task);
            });
            preview_->setVisible(inputs_.hasPreview);
            highlight(dynamicRow_, inputs_.dynamicRowOn, palette);
            const bool iconOnly = wantsSettingsIconOnly(width());
            settings_->setVisible(!iconOnly);
            settingsIcon_->setVisible(iconOnly);
            surface_->setContent(normal_);
            break;
        }
    }
    // The minimum height may have changed.
    updateGeometry();
}

void EditToolbar::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    undo_->setAccessibleName(l10n.text(MessageId::beUndo));
    undo_->setToolTip(l10n.text(MessageId::beUndo));
    redo_->setAccessibleName(l10n.text(MessageId::beRedo));
    redo_->setToolTip(l10n.text(MessageId::beRedo));
    ai_->setLabel(l10n.text(MessageId::beAiAssistant));
    organize_->setLabel(l10n.text(MessageId::beOrganize));
    // The shared labels go to both copies of each button.
    for (EditorToolbarButton* b : {pdf_, protectedPdf_}) b->setLabel(l10n.text(MessageId::bePdfPrint));
    multiAdd_->setLabel(l10n.text(MessageId::beMultiAdd));
    for (EditorToolbarButton* b : {dynamicRow_, protectedDynamicRow_}) b->setLabel(l10n.text(MessageId::beDynamicRow));
    for (EditorToolbarButton* b : {preview_, protectedPreview_}) b->setLabel(l10n.text(MessageId::bePreview));
    settings_->setLabel(l10n.text(MessageId::beBoardSettings));
    settingsIcon_->setAccessibleName(l10n.text(MessageId::beBoardSettings));
    settingsIcon_->setToolTip(l10n.text(MessageId::beBoardSettings));
}

void EditToolbar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        // Language and locale changes update the texts before anything else.
        retranslate();
        // Labels of another length may need another settings button.
        refresh();
    }
    if (event->type() == QEvent::PaletteChange) refresh();
}

void EditToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The phone size class follows the window, and the settings button the room.
    const bool phone = ResponsiveContext(static_cast<const QWidget*>(this)).isPhone();
    // A resize refreshes only when the settings button or the minimum height would change.
    if (settingsIcon_->isVisibleTo(normal_) != wantsSettingsIconOnly(width()) ||
        surface_->minHeight() != minHeightFor(phone, inputs_.readingLineDisplayMode))
        refresh();
}

}  // namespace tovaka
