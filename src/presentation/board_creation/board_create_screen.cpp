/*
 * Runs the board creation screen: a top bar with back and title over a two-page slide stack, with
 * the picker of type cards on page 0 and the detail for the chosen type on page 1. Picking a card
 * builds the detail and then slides to it. Back from the detail slides to the picker and then
 * drops the detail. Back from the picker fades the whole screen out and navigates away. Creation
 * from scratch and from a template runs as coroutines holding a QPointer to the screen and
 * checking it after each await, while `creating_` stops a second run. The AI detail gets its
 * workspace markers and after-create navigation through `aiHandoff`.
 */
#include "presentation/board_creation/board_create_screen.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/board_create_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/home_board_lists.h"
#include "data/providers/home_ui_state.h"
#include "data/services/analytics_service.h"
#include "platform/clock.h"
#include "platform/uuid_generator.h"
#include "presentation/ai_generation/ai_loading_overlay.h"
#include "presentation/board_creation/ai_create_detail.h"
#include "presentation/board_creation/board_settings_form.h"
#include "presentation/board_creation/create_motion.h"
#include "presentation/board_creation/import_detail.h"
#include "presentation/board_creation/template_detail.h"
#include "presentation/board_creation/type_card.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/back_intercept.h"

namespace tovaka {

namespace bcc = board_create_colors;

namespace {

constexpr int kCardGap = 16;
constexpr int kEntranceMs = 250;
constexpr int kSlideMs = 300;

}  // namespace

BoardCreateScreen::BoardCreateScreen(BoardCreateServices services, BoardCreateArgs args, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), args_(std::move(args)), prompt_(new QTextDocument(this)) {
    setObjectName(QStringLiteral("board-create-screen"));
    // QPlainTextEdit requires this layout on any document it shows, so the prompt document gets it
    // before anything can display it.
    prompt_->setDocumentLayout(new QPlainTextDocumentLayout(prompt_));
    // An empty workspace id counts as no workspace, so every later `has_value` check means a real
    // one.
    if (args_.workspace && args_.workspace->isEmpty()) args_.workspace.reset();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    backButton_ = new QToolButton(bar);
    backButton_->setObjectName(QStringLiteral("create-back"));
    backButton_->setAutoRaise(true);
    backButton_->setIconSize(QSize(24, 24));
    connect(backButton_, &QToolButton::clicked, this, &BoardCreateScreen::back);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("create-title"));
    title_->setProperty("textRole", QStringLiteral("titleLarge"));
    barRow->addWidget(backButton_);
    barRow->addWidget(title_, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    column->addWidget(bar);
    column->addWidget(line);

    slides_ = new SlideStack(this);
    slides_->setObjectName(QStringLiteral("create-slides"));
    column->addWidget(slides_, 1);
    buildPicker();
    detailHost_ = new QWidget(slides_);
    auto* detailColumn = new QVBoxLayout(detailHost_);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    // The picker is page 0 and the detail host is page 1: a slide progress of 0 shows the picker
    // and 1 shows the detail.
    slides_->setPages(pickerScroll_, detailHost_);
    // Run backwards, the entrance eases in: the same curve from the other end.
    entrance_ = new MotionValue(0, kEntranceMs, QEasingCurve::OutCubic, this);
    connect(entrance_, &MotionValue::changed, this, &BoardCreateScreen::followEntrance);
    slide_ = new MotionValue(0, kSlideMs, QEasingCurve::InOutCubic, this);
    // The slide value drives the stack directly; each step moves both pages.
    connect(slide_, &MotionValue::changed, slides_, &SlideStack::setProgress);

    // Dev mode decides whether the import card exists, so a change rebuilds the whole card set.
    connect(&services_.homeUi, &HomeUiState::devModeChanged, this, [this] { rebuildCards(); });
    new BackIntercept(this, services_.guidedMode, services_.closeApplication, [this] { back(); });
    retranslate();
    rebuildCards();
    // Starts loading the remembered AI language without awaiting it; the coroutine applies the
    // result itself if the screen still exists.
    auto loading = loadRememberedLanguage(this);
    Q_UNUSED(loading);
}

BoardCreateScreen::~BoardCreateScreen() = default;

void BoardCreateScreen::buildPicker() {
    pickerScroll_ = new QScrollArea(slides_);
    pickerScroll_->setObjectName(QStringLiteral("create-picker"));
    pickerScroll_->setWidgetResizable(true);
    pickerScroll_->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(pickerScroll_);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    pickerHeading_ = new QLabel(content);
    pickerHeading_->setObjectName(QStringLiteral("create-picker-heading"));
    pickerHeading_->setAlignment(Qt::AlignCenter);
    pickerHeading_->setWordWrap(true);
    pickerHeading_->setProperty("textRole", QStringLiteral("headlineMedium"));
    pickerSubtitle_ = new QLabel(content);
    pickerSubtitle_->setAlignment(Qt::AlignCenter);
    pickerSubtitle_->setWordWrap(true);
    pickerSubtitle_->setProperty("textRole", QStringLiteral("bodyMedium"));
    cardsHost_ = new QWidget(content);
    cardsGrid_ = new QGridLayout(cardsHost_);
    cardsGrid_->setContentsMargins(0, 16, 0, 0);
    cardsGrid_->setSpacing(kCardGap);
    column->addStretch(1);
    column->addWidget(pickerHeading_);
    column->addWidget(pickerSubtitle_);
    column->addWidget(cardsHost_);
    column->addStretch(1);
    pickerScroll_->setWidget(content);
}

void BoardCreateScreen::rebuildCards() {
    // Each card leaves the grid first and is deleted later, so the grid is empty before the new
    // set is added.
    for (auto& [key, card] : cards_) {
        cardsGrid_->removeWidget(card);
        card->deleteLater();
    }
    cards_.clear();
    const bool workspace = args_.workspace.has_value();
    const QColor primary = AppPaletteContext::colors(this).primary;
    const bool motion = !services_.previews.pictures.animationsReduced();
    auto add = [this, motion](const QString& key, const QString& icon, QColor accent, std::function<void()> action) {
        auto* card = new TypeCard(services_.icons, icon, accent, std::move(action), cardsHost_);
        card->setObjectName(QStringLiteral("create-card-") + key);
        card->setAnimationsEnabled(motion);
        cards_.append({key, card});
    };
    add(QStringLiteral("ai"), QStringLiteral("sparkle"), QColor::fromRgba(bcc::aiAccent),
        [this] { selectType(CreateType::ai); });
    // Import shows only in dev mode outside a workspace; template only when not making a template
    // and outside a workspace; copy only inside one. In a workspace the cards are ai, scratch and
    // copy, and at most four cards are ever added.
    if (services_.homeUi.devMode() && !workspace)
        add(QStringLiteral("import"), QStringLiteral("image"), QColor::fromRgba(bcc::importAccent),
            [this] { selectType(CreateType::import); });
    add(QStringLiteral("scratch"), QStringLiteral("grid_view"), primary, [this] { selectType(CreateType::scratch); });
    if (!args_.isTemplate && !workspace)
        add(QStringLiteral("template"), QStringLiteral("dashboard"), QColor::fromRgba(bcc::templateAccent),
            [this] { selectType(CreateType::templateCopy); });
    if (workspace)
        add(QStringLiteral("copy"), QStringLiteral("content_copy"), QColor::fromRgba(bcc::templateAccent), [this] {
            auto copying = copyFromMyBoards(this);
            Q_UNUSED(copying);
        });
    // Clearing the remembered arrangement makes arrangeCards place the new cards even when the
    // shape has not changed.
    arrangement_.clear();
    // Gives the new cards their texts.
    retranslate();
    arrangeCards();
}

// Picks the shape from the viewport. Wider than tall gives one row, or two per row on a phone with
// more than two cards; otherwise one column. A sideways phone with four cards gives pairs at
// (0,0), (0,1), (1,0), (1,1).
void BoardCreateScreen::arrangeCards() {
    const QSize room = pickerScroll_->viewport()->size();
    const bool wide = room.width() > room.height();
    const bool pairs = wide && ResponsiveContext(this).isPhone() && cards_.size() > 2;
    const QString arrangement = pairs  ? QStringLiteral("pairs")
                                : wide ? QStringLiteral("row")
                                       : QStringLiteral("column");
    // An unchanged shape moves nothing, so frequent resizes stay cheap.
    if (arrangement == arrangement_) return;
    arrangement_ = arrangement;
    for (auto& [key, card] : cards_) cardsGrid_->removeWidget(card);
    // Four columns cover the widest row, since no more than four cards are added.
    for (int c = 0; c < 4; ++c) cardsGrid_->setColumnStretch(c, 0);
    for (int i = 0; i < cards_.size(); ++i) {
        TypeCard* card = cards_[i].second;
        if (pairs)
            cardsGrid_->addWidget(card, i / 2, i % 2);
        else if (wide)
            cardsGrid_->addWidget(card, 0, i);
        else
            cardsGrid_->addWidget(card, i, 0);
    }
    // Only the used columns stretch, so the cards share the width evenly; a row of three gets
    // three equal columns.
    const int columns = pairs ? 2 : wide ? int(cards_.size()) : 1;
    for (int c = 0; c < columns; ++c) cardsGrid_->setColumnStretch(c, 1);
}

QStringList BoardCreateScreen::cardKeys() const {
    QStringList keys;
    for (const auto& [key, card] : cards_) keys.append(key);
    return keys;
}

TypeCard* BoardCreateScreen::card(const QString& key) const {
    for (const auto& [k, card] : cards_)
        if (k == key) return card;
    return nullptr;
}

// Without a workspace the result is empty. The email comes from the arguments when it is not
// empty, else from the first patient whose recipient id matches; an empty email there leaves none.
CreateWorkspace BoardCreateScreen::workspace() const {
    if (!args_.workspace) return {};
    CreateWorkspace workspace{.id = args_.workspace, .email = std::nullopt};
    if (args_.email && !args_.email->isEmpty()) {
        workspace.email = args_.email;
    } else if (services_.patients) {
        for (const Patient& patient : services_.patients->patients())
            if (patient.recipientId == *args_.workspace) {
                if (!patient.recipientEmail.isEmpty()) workspace.email = patient.recipientEmail;
                break;
            }
    }
    return workspace;
}

void BoardCreateScreen::selectType(CreateType type) {
    // Once leaving has begun, no card can start a new detail.
    if (leaving_) return;
    selected_ = type;
    step_ = 1;
    // The detail is built before the slide starts, so the page slides in already filled.
    showDetail();
    // A slide back to the picker still under way turns round, and the picker it was going to is never reached.
    slides_->showBoth();
    slide_->moveTo(1, animated(), [this] { slides_->settle(); });
}

void BoardCreateScreen::back() {
    if (leaving_) return;
    // From the detail, step, selection and detail are cleared only when the slide has arrived, so
    // the detail stays drawn while it slides out.
    if (step_ == 1) {
        slides_->showBoth();
        slide_->moveTo(0, animated(), [this] {
            slides_->settle();
            step_ = 0;
            selected_.reset();
            dropDetail();
        });
        return;
    }
    // From the picker: leaving_ locks out further back and selection presses while the screen
    // fades, then navigates to the return location.
    leaving_ = true;
    entrance_->moveTo(0, animated(), [this] {
        if (services_.go) services_.go(returnLocationFor(workspace()));
    });
}

qreal BoardCreateScreen::slideProgress() const { return slide_->value(); }

qreal BoardCreateScreen::entranceProgress() const { return entrance_->value(); }

// Hidden screens and reduced animations both count as not animated.
bool BoardCreateScreen::animated() const { return isVisible() && !services_.previews.pictures.animationsReduced(); }

// The effect is created only on demand and removed at full progress.
void BoardCreateScreen::followEntrance(qreal progress) {
    auto* effect = qobject_cast<ScaleFadeEffect*>(graphicsEffect());
    if (progress >= 1) {
        // Drawing through an effect costs a picture of the whole screen per frame: only while it moves.
        if (effect) setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new ScaleFadeEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setProgress(progress);
}

void BoardCreateScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show plays the entrance; later shows leave it as it is.
    if (std::exchange(entered_, true)) return;
    // The first frame is already the faded one.
    if (animated()) followEntrance(entrance_->value());
    entrance_->moveTo(1, animated());
}

void BoardCreateScreen::dropDetail() {
    // Hidden at once because deleteLater deletes only when control returns to the event loop;
    // nullptr marks that no detail is shown.
    if (!detail_) return;
    detail_->hide();
    detail_->deleteLater();
    detail_ = nullptr;
}

void BoardCreateScreen::showDetail() {
    // The old detail always goes first, and the shown one is replaced even when the same type is
    // picked again.
    dropDetail();
    if (!selected_) return;
    const auto& texts = AppLocalizations::of(this);
    switch (*selected_) {
        case CreateType::scratch:
            detail_ = makeDetailLayout(buildScratchDetail(), services_.icons, QStringLiteral("grid_view"),
                                       AppPaletteContext::colors(this).primary, texts.text(MessageId::bcScratchTitle),
                                       detailHost_);
            break;
        case CreateType::templateCopy: {
            auto* content = new TemplateDetail(
                services_,
                [this](BoardPtr board) {
                    auto creating = createFromTemplate(this, std::move(board));
                    Q_UNUSED(creating);
                },
                detailHost_);
            detail_ = makeDetailLayout(content, services_.icons, QStringLiteral("dashboard"),
                                       QColor::fromRgba(bcc::templateAccent), texts.text(MessageId::bcTemplateTitle),
                                       detailHost_);
            break;
        }
        // The AI detail builds its own frame; the others are wrapped in the shared layout with an
        // icon, an accent and a title.
        case CreateType::ai:
            detail_ = new AiCreateDetail(this, detailHost_);
            break;
        case CreateType::import: {
            auto* content = new ImportDetail(this);
            detail_ =
                makeDetailLayout(content, services_.icons, QStringLiteral("image"), QColor::fromRgba(bcc::importAccent),
                                 texts.text(MessageId::bcImportTitle), detailHost_);
            break;
        }
    }
    detailHost_->layout()->addWidget(detail_);
}

QWidget* BoardCreateScreen::buildScratchDetail() {
    const auto& texts = AppLocalizations::of(this);
    auto* content = new QWidget(detailHost_);
    content->setObjectName(QStringLiteral("scratch-detail"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* nameLabel = new QLabel(texts.text(MessageId::bcBoardName), content);
    nameLabel->setProperty("textRole", QStringLiteral("titleMedium"));
    auto* name = new QLineEdit(content);
    name->setObjectName(QStringLiteral("board-name"));
    name->setPlaceholderText(texts.text(args_.isTemplate ? MessageId::bcNewTemplate : MessageId::bcNewBoard));
    // The field starts from the kept state, so a rebuild after a language change keeps what was
    // typed.
    name->setText(state_.name);
    auto followScript = [this, name] {
        const auto direction = inputDirectionOf(name->text(), services_.neutral);
        // The field follows the script of its text, and falls back to the screen's direction when
        // the text gives none.
        name->setLayoutDirection(direction.value_or(layoutDirection()));
    };
    followScript();
    // The connection belongs to the detail content and ends with it.
    connect(name, &QLineEdit::textChanged, content, [this, followScript](const QString& text) {
        state_.name = text;
        followScript();
    });
    auto* form = new BoardSettingsForm(state_, services_.icons, services_.helpBubble, {}, content);
    form->setAnimationsEnabled(!services_.previews.pictures.animationsReduced());
    auto* create = new QPushButton(texts.text(MessageId::bcCreateBoard), content);
    create->setObjectName(QStringLiteral("create-board"));
    create->setProperty("variant", QStringLiteral("primary"));
    create->setIcon(services_.icons.icon(QStringLiteral("add"), AppPaletteContext::colors(this).onPrimary));
    create->setMinimumHeight(48);
    connect(create, &QPushButton::clicked, this, [this] {
        auto creating = createFromScratch(this);
        Q_UNUSED(creating);
    });
    column->addWidget(nameLabel);
    column->addWidget(name);
    column->addWidget(form);
    column->addWidget(create);
    column->addStretch(1);
    return content;
}

// Does nothing while another creation runs. On success creating_ stays set and the screen
// navigates to the editor; on failure it is reset and an error toast shows.
QCoro::Task<void> BoardCreateScreen::createFromScratch(QPointer<BoardCreateScreen> self) {
    if (!self || self->creating_) co_return;
    self->creating_ = true;
    BoardRepository* boards = &self->services_.boards;
    const bool isTemplate = self->args_.isTemplate;
    const QString id = self->services_.uuids.newUuid();
    // Everything taken from self is read before the await, because self may be gone after it.
    const BoardEntity board = applyWorkspaceMarkers(
        newCreatedBoard(self->state_, id,
                        newBoardName(AppLocalizations::of(self.data()), self->state_.name, isTemplate), isTemplate,
                        QString::fromLatin1("scratch"), self->services_.clock.now()),
        self->workspace());
    try {
        auto storing = boards->createBoard(board);
        co_await storing;
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[BoardCreate] creating a board failed:"
                                     << describeError(std::current_exception());
        // The failure is only reported if the screen still exists; the warning is logged either
        // way.
        if (self) {
            self->creating_ = false;
            self->showCreateFailed();
        }
        co_return;
    }
    // Closed meanwhile: the board stays, nothing else follows.
    if (!self) co_return;
    // Analytics and navigation run only for a stored board and a screen that still exists.
    self->services_.analytics.boardCreated(id, QString::fromLatin1("scratch"), isTemplate, board.gridColumns,
                                           board.gridRows);
    self->afterCreateNavigate(id);
}

// Duplicates the template, marks the copy as made from a template and stores that mark; a failure
// at any step removes the copy if one was made.
QCoro::Task<void> BoardCreateScreen::createFromTemplate(QPointer<BoardCreateScreen> self, BoardPtr templateBoard) {
    if (!self || self->creating_ || !templateBoard) co_return;
    self->creating_ = true;
    // Also used for the cleanup delete, which runs even when the screen is gone by then.
    BoardRepository* boards = &self->services_.boards;
    // Set only once the duplicate succeeded, so the cleanup knows whether there is anything to
    // remove.
    std::optional<BoardEntity> copy;
    bool failed = false;
    try {
        auto copying = boards->duplicateBoard(templateBoard->id, templateBoard->name, false);
        copy = co_await copying;
        copy->creationMethod = QString::fromLatin1("template");
        auto marking = boards->updateBoard(*copy);
        co_await marking;
    } catch (...) {
        qCWarning(lcBoard).noquote() << "[BoardCreate] copying a template failed:"
                                     << describeError(std::current_exception());
        failed = true;
    }
    // The cleanup awaits, and co_await cannot appear inside a catch handler, so the failure is
    // carried out in a flag.
    if (failed) {
        // A copy that could not be finished is taken away again: no half-made board stays behind.
        if (copy) {
            try {
                auto removing = boards->deleteBoard(copy->id);
                co_await removing;
            } catch (...) {
                qCWarning(lcBoard).noquote()
                    << "[BoardCreate] removing an unfinished copy failed:" << describeError(std::current_exception());
            }
        }
        if (self) {
            self->creating_ = false;
            self->showCreateFailed();
        }
        co_return;
    }
    if (!self) co_return;
    self->services_.analytics.boardCreated(copy->id, QString::fromLatin1("template"), false, copy->gridColumns,
                                           copy->gridRows);
    self->services_.analytics.templateDuplicated(templateBoard->id, templateBoard->name);
    if (self->services_.pushBoard) self->services_.pushBoard(copy->id);
    // A template copy opens at the board route, not the editor location; the template card is
    // never offered in a workspace, so no workspace applies.
    if (self->services_.go) self->services_.go(QString::fromLatin1("/board/") + copy->id);
}

bool BoardCreateScreen::aiRunShown() const { return AiLoadingOverlay::openOver(this) != nullptr; }

// Shared by the scratch and AI paths: the new board is pushed first, then the screen navigates to
// its editor in the current workspace.
void BoardCreateScreen::afterCreateNavigate(const QString& boardId) {
    if (services_.pushBoard) services_.pushBoard(boardId);
    if (services_.go) services_.go(editorLocationFor(boardId, workspace()));
}

void BoardCreateScreen::showCreateFailed() {
    AppToast::show(this, AppLocalizations::of(this).text(MessageId::bcCreateFailed), ToastType::error);
}

// The workspace is read once, at the time of the call. The callbacks hold only a QPointer, so
// afterCreate does nothing and isShown reports false once the screen is gone.
AiCreateHandoff BoardCreateScreen::aiHandoff() {
    QPointer<BoardCreateScreen> self = this;
    const CreateWorkspace where = workspace();
    return AiCreateHandoff{
        .prepareBoard = [where](BoardEntity board) { return applyWorkspaceMarkers(std::move(board), where); },
        .afterCreate =
            [self](const QString& boardId) {
                if (self) self->afterCreateNavigate(boardId);
            },
        .isShown = [self] { return !self.isNull(); },
    };
}

QCoro::Task<void> BoardCreateScreen::copyFromMyBoards(QPointer<BoardCreateScreen> self) {
    // Copying from my boards only makes sense inside a workspace.
    if (!self || !self->args_.workspace) co_return;
    if (!self->services_.copyToPatient) {
        AppToast::show(self, AppLocalizations::of(self.data()).text(MessageId::bcAiUnavailable), ToastType::error);
        co_return;
    }
    const CreateWorkspace where = self->workspace();
    auto copying = self->services_.copyToPatient(self, *where.id, where.email);
    const bool sent = co_await copying;
    // Navigates back only when the copy was sent and the screen still exists.
    if (sent && self && self->services_.go) self->services_.go(returnLocationFor(where));
}

// A failed load, or no remembered language, leaves the state as it is without any message.
QCoro::Task<void> BoardCreateScreen::loadRememberedLanguage(QPointer<BoardCreateScreen> self) {
    if (!self || !self->services_.loadLastAiLanguage) co_return;
    std::optional<AppLanguage> language;
    try {
        auto loading = self->services_.loadLastAiLanguage();
        language = co_await loading;
    } catch (...) {
        co_return;
    }
    if (!self || !language) co_return;
    self->state_.rememberedAiLanguage = language;
    // A shown AI detail is told, so it can take the loaded language.
    if (auto* ai = qobject_cast<AiCreateDetail*>(self->detail_)) ai->languageChanged();
}

void BoardCreateScreen::retranslate() {
    const auto& texts = AppLocalizations::of(this);
    const bool tmpl = args_.isTemplate;
    title_->setText(texts.text(tmpl ? MessageId::bcTitleTemplate : MessageId::bcTitleBoard));
    // The icon depends on the layout direction, so it is set here, where direction changes also
    // lead.
    backButton_->setIcon(
        // The back arrow points toward the start side.
        services_.icons.icon(
            layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"),
            AppPaletteContext::colors(this).textPrimary));
    backButton_->setToolTip(texts.text(MessageId::commonBack));
    pickerHeading_->setText(texts.text(tmpl ? MessageId::bcPickerHeadingTemplate : MessageId::bcPickerHeadingBoard));
    pickerSubtitle_->setText(texts.text(MessageId::bcPickerSubtitle));
    // Any key other than these four gets the copy texts.
    for (auto& [key, card] : cards_) {
        if (key == QLatin1String("ai"))
            card->setTexts(texts.text(MessageId::bcAiTitle), texts.text(MessageId::bcAiSubtitle));
        else if (key == QLatin1String("import"))
            card->setTexts(texts.text(MessageId::bcImportTitle), texts.text(MessageId::bcImportSubtitle));
        else if (key == QLatin1String("scratch"))
            card->setTexts(texts.text(MessageId::bcScratchTitle), texts.text(MessageId::bcScratchSubtitle));
        else if (key == QLatin1String("template"))
            card->setTexts(texts.text(MessageId::bcTemplateTitle), texts.text(MessageId::bcTemplateSubtitle));
        else
            card->setTexts(texts.text(MessageId::bcCopyTitle), texts.text(MessageId::bcCopySubtitle));
    }
}

void BoardCreateScreen::changeEvent(QEvent* event) {
    // A direction change swaps the back arrow.
    if (event->type() == QEvent::LayoutDirectionChange) retranslate();
    if (event->type() == QEvent::LocaleChange) {
        retranslate();
        // The detail screens build their texts once; a new language rebuilds the shown one with the same state.
        if (step_ == 1 && selected_ && *selected_ != CreateType::ai) showDetail();
    }
    QWidget::changeEvent(event);
}

void BoardCreateScreen::resizeEvent(QResizeEvent* event) {
    // The viewport size changes with the screen, so the card shape is checked again.
    QWidget::resizeEvent(event);
    arrangeCards();
}

}  // namespace tovaka
