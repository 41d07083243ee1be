/*
 * Builds the tile editor's "Tile function" part: a heading, an action field that opens the action
 * picker, and a system panel holding a note, an app button and a website field. All values live in
 * state_. Each change goes through commit, which redraws from state_ in refresh and then emits
 * changed. The picker flows are static coroutines that take a QPointer to the section. After each
 * co_await they stop if the section was deleted, so a dialog closing late never touches a dead
 * widget. The constructor ends by drawing once and starting the read of the target board's name.
 */
#include "presentation/board_edit/function/tile_function_section.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "domain/entities/tile_entity.h"
#include "domain/repositories/board_repository.h"
#include "presentation/board_edit/function/action_picker_dialog.h"
#include "presentation/board_edit/function/tappable_box.h"
#include "presentation/board_edit/function/tile_action_label.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Board names longer than this are cut: a 25-character name shows its first 18 characters plus
// "...", 21 in all.
constexpr qsizetype kBoardNameLength = 18;
const QString kSampleWebsite = QStringLiteral("www.example.org");

// These four actions are the ones that show the system panel; refresh hides the panel for every
// other action.
bool isSystemAction(TileAction action) {
    return action == TileAction::openCamera || action == TileAction::openApp || action == TileAction::openUrl ||
           action == TileAction::goToHomeScreen;
}

// Only the two navigation forms: loadDynamicRow also targets a board but is left out here. For it,
// no board name goes to the action picker and no navigation switches are offered.
bool isNavigation(TileAction action) {
    return action == TileAction::navigate || action == TileAction::navigateAndReturn;
}

// Starts from the theme's body font so the family stays the same, then sets a pixel size and a
// weight.
QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = AppTheme::font(TextRole::bodyMedium);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QLabel* noteLabel(QWidget* parent, const QColor& color) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(pixelFont(13));
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, color);
    label->setPalette(ink);
    return label;
}

}  // namespace

// A null tile gives the defaults: add word with every other field empty. A stored
// navigateAndReturn is split into navigate plus returnAfterTap. A stored target fills the website
// field for every action except openApp, so an app's target never appears as an address.
TileFunctionState TileFunctionState::fromTile(const TileEntity* tile) {
    TileFunctionState state;
    if (!tile) return state;
    state.action = tile->tileAction == TileAction::navigateAndReturn ? TileAction::navigate : tile->tileAction;
    state.returnAfterTap = tile->tileAction == TileAction::navigateAndReturn;
    state.navigationBoardId = tile->navigationBoardId;
    state.speakOnNavigate = tile->speakOnNavigate;
    state.actionTarget = tile->actionTarget;
    if (tile->actionTarget && tile->tileAction != TileAction::openApp) state.websiteText = *tile->actionTarget;
    state.word = tile->wordHebrew;
    return state;
}

// This undoes the split made in fromTile. returnAfterTap only counts with navigate: loadDynamicRow
// with the flag on stays loadDynamicRow.
TileAction TileFunctionState::effectiveAction() const {
    return action == TileAction::navigate && returnAfterTap ? TileAction::navigateAndReturn : action;
}

// The action and app pickers capture icons by reference. boardPicker is copied, but its members
// are references, so every object it names must outlive the returned pickers.
TileFunctionPickers TileFunctionPickers::real(const AppIcons& icons, const TargetBoardPickerServices& boardPicker) {
    return TileFunctionPickers{
        .pickAction =
            [&icons](QWidget* context, TileAction current, std::optional<QString> name) {
                return ActionPickerDialog::show(context, icons, current, std::move(name));
            },
        .pickBoard =
            [boardPicker](QWidget* context, TargetBoardPickerArgs args) {
                return TargetBoardPicker::show(context, boardPicker, std::move(args));
            },
        .pickApp = [&icons](QWidget* context) { return AppPickerSheet::show(context, icons); },
    };
}

TileFunctionSection::TileFunctionSection(const TileFunctionServices& services, QString boardId,
                                         std::optional<QString> workspace, TileFunctionState initial, QWidget* parent)
    : QWidget(parent),
      services_(services),
      boardId_(std::move(boardId)),
      workspace_(std::move(workspace)),
      state_(std::move(initial)) {
    setObjectName(QStringLiteral("tileFunctionSection"));
    const AppLocalizations& texts = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = new QLabel(texts.text(MessageId::tfTitle), this);
    heading->setObjectName(QStringLiteral("tileFunctionHeading"));
    heading->setFont(pixelFont(18, QFont::DemiBold));
    column->addWidget(heading);
    column->addSpacing(4);

    actionField_ = new TappableBox(Qt::Horizontal, this);
    actionField_->setObjectName(QStringLiteral("tileFunctionAction"));
    actionField_->setRadius(10);
    // The handle is kept so refresh can swap the icon when the action changes.
    actionIcon_ = actionField_->addIcon(services_.icons, tileActionIconName(state_.action), 22);
    // The whole action, on as many lines as the field's width needs: a cut name would not tell which it is.
    actionLabel_ = new QLabel(actionField_);
    actionLabel_->setTextFormat(Qt::PlainText);
    actionLabel_->setWordWrap(true);
    actionLabel_->setFont(pixelFont(15, QFont::DemiBold));
    // Clicks on the label pass through to the field, which opens the picker.
    actionLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With an ignored horizontal hint, a long name does not widen the field; it wraps onto more
    // lines instead.
    actionLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    actionField_->boxLayout()->addWidget(actionLabel_, 1);
    actionField_->addIcon(services_.icons, QStringLiteral("expand_more"), 22);
    actionField_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Every resize of the field refits its height, through eventFilter.
    actionField_->installEventFilter(this);
    connect(actionField_, &QAbstractButton::clicked, this,
            [this] { openActionPicker(QPointer<TileFunctionSection>(this)); });
    column->addWidget(actionField_);

    auto* system = new QWidget(this);
    auto* systemColumn = new QVBoxLayout(system);
    systemColumn->setContentsMargins(0, 8, 0, 0);
    systemColumn->setSpacing(4);
    note_ = noteLabel(system, colors.textSecondary);
    note_->setObjectName(QStringLiteral("tileFunctionNote"));
    systemColumn->addWidget(note_);
    appButton_ = new QPushButton(system);
    appButton_->setObjectName(QStringLiteral("tileFunctionApp"));
    appButton_->setProperty("variant", QStringLiteral("outlined"));
    appButton_->setIcon(services_.icons.icon(QStringLiteral("apps"), colors.outlinedButton));
    connect(appButton_, &QPushButton::clicked, this, [this] { pickApp(QPointer<TileFunctionSection>(this)); });
    systemColumn->addWidget(appButton_);
    websiteBox_ = new QWidget(system);
    auto* websiteColumn = new QVBoxLayout(websiteBox_);
    websiteColumn->setContentsMargins(0, 0, 0, 0);
    websiteColumn->setSpacing(2);
    auto* websiteLabel = noteLabel(websiteBox_, colors.textSecondary);
    websiteLabel->setText(texts.text(MessageId::tfWebsiteAddress));
    websiteColumn->addWidget(websiteLabel);
    website_ = new QLineEdit(state_.websiteText, websiteBox_);
    website_->setObjectName(QStringLiteral("tileFunctionWebsite"));
    website_->setAccessibleName(texts.text(MessageId::tfWebsiteAddress));
    // Addresses read left to right whatever the interface language.
    website_->setLayoutDirection(Qt::LeftToRight);
    website_->setPlaceholderText(texts.text(MessageId::tfForExample, {kSampleWebsite}));
    website_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    website_->addAction(services_.icons.icon(QStringLiteral("public"), colors.textSecondary),
                        QLineEdit::LeadingPosition);
    websiteLabel->setBuddy(website_);
    websiteColumn->addWidget(website_);
    // textEdited fires only for the user's typing, not for the setText in refresh, so redrawing
    // never emits a second changed.
    connect(website_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_.websiteText = text;
        emit changed();
    });
    systemColumn->addWidget(websiteBox_);
    column->addWidget(system);
    column->addStretch(1);

    refresh();
    // Runs in the background; until it completes, a board action shows its plain action name.
    resolveNavigationBoardName(QPointer<TileFunctionSection>(this));
}

// Example: a navigate tile with target "Breakfast and lunch foods" (25 characters) reads the
// tfGoToBoard text built from "Breakfast and lunc...". A loadDynamicRow tile uses tfShowInRow
// instead. With no name known, the action's own name is used.
QString TileFunctionSection::actionDisplayLabel() const {
    const AppLocalizations& texts = AppLocalizations::of(this);
    if (actionNeedsBoardTarget(state_.action) && state_.navigationBoardName) {
        QString name = *state_.navigationBoardName;
        if (name.size() > kBoardNameLength) name = name.left(kBoardNameLength) + QStringLiteral("...");
        return texts.text(state_.action == TileAction::loadDynamicRow ? MessageId::tfShowInRow : MessageId::tfGoToBoard,
                          {name});
    }
    return tileActionLabel(texts, state_.action);
}

// An empty target counts as none; a target without a label shows the raw target.
QString TileFunctionSection::appTargetLabel() const {
    if (state_.actionTarget && !state_.actionTarget->isEmpty())
        return state_.actionTargetLabel.value_or(*state_.actionTarget);
    return AppLocalizations::of(this).text(MessageId::tfChooseApp);
}

void TileFunctionSection::refresh() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    actionField_->setIconName(actionIcon_, tileActionIconName(state_.action));
    actionLabel_->setText(actionDisplayLabel());
    actionField_->setAccessibleName(actionDisplayLabel());
    fitActionField();
    QPalette ink = actionLabel_->palette();
    ink.setColor(QPalette::WindowText, colors.textPrimary);
    actionLabel_->setPalette(ink);

    const TileAction action = state_.action;
    // The note is shown only for the camera and home-screen actions; its text is set only for the
    // one that is current.
    note_->setVisible(action == TileAction::openCamera || action == TileAction::goToHomeScreen);
    if (action == TileAction::openCamera) note_->setText(texts.text(MessageId::tfCameraNote));
    if (action == TileAction::goToHomeScreen) note_->setText(texts.text(MessageId::tfHomeScreenNote));
    appButton_->setVisible(action == TileAction::openApp);
    appButton_->setText(appTargetLabel());
    websiteBox_->setVisible(action == TileAction::openUrl);
    // The field is set only when it differs, so a redraw during typing, when the two already
    // match, leaves the cursor where it is.
    if (website_->text() != state_.websiteText) website_->setText(state_.websiteText);
    note_->parentWidget()->setVisible(isSystemAction(action));
}

// heightForWidth gives a value of zero or less when no height is known; the minimum is then left
// as it was.
void TileFunctionSection::fitActionField() {
    // The layouts above the field do not ask a wrapping label for its height at the width it gets: it is set here.
    const int height = actionField_->heightForWidth(actionField_->width());
    if (height > 0 && actionField_->minimumHeight() != height) actionField_->setMinimumHeight(height);
}

bool TileFunctionSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == actionField_ && event->type() == QEvent::Resize) fitActionField();
    // The event is not consumed, so the field still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// The widgets are redrawn before changed is emitted, so listeners see the new state drawn.
void TileFunctionSection::commit() {
    refresh();
    emit changed();
}

// The flow begins from a snapshot of the state, which is given to the board picker so closing it
// without a board can restore it. Choosing a different action clears the app target, its label and
// the typed address. An openApp without a target opens the app picker at once. Board actions then
// go to the board picker. Any other action drops the board and both switches, and commits a second
// time.
QCoro::Task<void> TileFunctionSection::openActionPicker(QPointer<TileFunctionSection> self) {
    if (!self) co_return;
    const TileFunctionState before = self->state_;
    const TileAction previous = before.action;
    const std::optional<QString> targetName = isNavigation(previous) ? before.navigationBoardName : std::nullopt;
    auto picking = self->services_.pickers.pickAction(self, previous, targetName);
    const std::optional<TileAction> chosen = co_await picking;
    // A cancelled picker leaves the state as it was.
    if (!self || !chosen) co_return;
    // The same action again changes nothing, except for the board actions: it reopens the board picker.
    if (*chosen == previous && !actionNeedsBoardTarget(*chosen)) co_return;

    self->state_.action = *chosen;
    if (*chosen != previous) {
        self->state_.actionTarget.reset();
        self->state_.actionTargetLabel.reset();
        self->state_.websiteText.clear();
    }
    self->commit();

    // If the app picker is cancelled, the action stays openApp without a target and the flow goes
    // on to clear the navigation values.
    if (*chosen == TileAction::openApp && !self->state_.actionTarget) {
        auto pickingApp = pickApp(self);
        co_await pickingApp;
        if (!self) co_return;
    }
    if (actionNeedsBoardTarget(*chosen)) {
        auto choosing = showBoardPicker(self, before);
        co_await choosing;
        co_return;
    }
    self->state_.navigationBoardId.reset();
    self->state_.navigationBoardName.reset();
    self->state_.speakOnNavigate = false;
    self->state_.returnAfterTap = false;
    self->commit();
}

// The navigation switches are offered only for the navigation forms. onChanged copies the board
// only when a change carries both an id and a name, which is what a choice sends. The switches are
// copied from every change. After the picker closes, any board id, chosen now or held before,
// keeps the board action.
QCoro::Task<void> TileFunctionSection::showBoardPicker(QPointer<TileFunctionSection> self, TileFunctionState before) {
    if (!self) co_return;
    TargetBoardPickerArgs args{
        .boardId = self->boardId_,
        .workspace = self->workspace_,
        .selectedBoardId = self->state_.navigationBoardId,
        .speakOnNavigate = self->state_.speakOnNavigate,
        .returnAfterTap = self->state_.returnAfterTap,
        .showNavigationToggles = isNavigation(self->state_.action),
    };
    args.onChanged = [self](const TargetBoardChange& change) {
        if (!self) return;
        if (change.boardId && change.boardName) {
            self->state_.navigationBoardId = change.boardId;
            self->state_.navigationBoardName = change.boardName;
        }
        self->state_.speakOnNavigate = change.speakOnNavigate;
        self->state_.returnAfterTap = change.returnAfterTap;
        self->commit();
    };
    auto picking = self->services_.pickers.pickBoard(self, std::move(args));
    co_await picking;
    if (!self || self->state_.navigationBoardId) co_return;
    // Closed without a board: the previous action comes back, with the switches off, and with the app or the
    // address it had (choosing the new action had cleared them), so that nothing typed or chosen is lost.
    self->state_.action = before.action;
    self->state_.speakOnNavigate = false;
    self->state_.returnAfterTap = false;
    self->state_.actionTarget = before.actionTarget;
    self->state_.actionTargetLabel = before.actionTargetLabel;
    self->state_.websiteText = before.websiteText;
    self->commit();
}

// A cancelled app picker changes nothing. A blank or whitespace-only word is replaced by the app's
// label. wordFilled is emitted after commit, so the editor can show the new word in its own field.
QCoro::Task<void> TileFunctionSection::pickApp(QPointer<TileFunctionSection> self) {
    if (!self) co_return;
    auto picking = self->services_.pickers.pickApp(self);
    const std::optional<PickedAppTarget> picked = co_await picking;
    if (!self || !picked) co_return;
    self->state_.actionTarget = picked->target;
    self->state_.actionTargetLabel = picked->label;
    const bool fillWord = self->state_.word.trimmed().isEmpty();
    if (fillWord) self->state_.word = picked->label;
    self->commit();
    if (fillWord) emit self->wordFilled(picked->label);
}

// A tile without a board id reads nothing. If the id changed while the read was pending, the
// result is dropped, because that board's name was already set. A failed read is only logged, so
// the field keeps the plain action name.
QCoro::Task<void> TileFunctionSection::resolveNavigationBoardName(QPointer<TileFunctionSection> self) {
    if (!self || !self->state_.navigationBoardId) co_return;
    const QString id = *self->state_.navigationBoardId;
    BoardRepository& boards = self->services_.boards;
    try {
        auto reading = boards.getBoardById(id);
        const BoardPtr board = co_await reading;
        // A board chosen meanwhile has its own name already.
        if (!self || !board || self->state_.navigationBoardId != id) co_return;
        self->state_.navigationBoardName = board->name;
        self->refresh();
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[TileFunction] reading the target board failed:"
                                     << describeError(std::current_exception());
    }
}

}  // namespace tovaka
