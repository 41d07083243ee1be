/*
 * Lays out the AI prompt screen: a scrolling main column (heading, subtitle, example chips, the
 * prompt box, dictation status, the mic and Create actions) and a side column that is shown only
 * in the phone-landscape "two-columns" arrangement. relayout picks one of three arrangements from
 * ResponsiveContext and moves the same widgets between the columns, placeActions decides whether
 * the actions sit under or inside the side column's scroll, and orderFocus rebuilds the Tab chain
 * after each move. refresh derives enabled states, text direction, mic look, glow and status from
 * the shared prompt document and the dictation controller, and runs on every text, dictation,
 * keyboard and photo change. PromptBox is the rounded frame around the field, drawn with a thicker
 * primary border while focus is anywhere inside it.
 */
#include "presentation/board_creation/ai_prompt_composer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/responsive/responsive.h"
#include "core/theme/ai_create_style.h"
#include "core/theme/app_borders.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/board_create_colors.h"
#include "core/utils/text_script.h"
#include "presentation/board_creation/ai_prompt_examples.h"
#include "presentation/board_creation/board_settings_form.h"
#include "presentation/board_creation/create_motion.h"
#include "presentation/board_creation/prompt_dictation_controller.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

constexpr int kMaxContentWidth = 880;
// Below this height the right column scrolls its settings and its action row together.
constexpr int kSideMinScrollHeight = 168;
// Duration of the examples reveal and of the Create glow fading in or out.
constexpr int kChangeMs = 220;
// Gap between the examples label and chips, in both the wrapped and the one-line arrangement.
constexpr int kExampleGap = 8;
// Delay before retrying a layout change that was put off because a press was held.
constexpr int kRetryMs = 50;
// Around the right column, except on the side it shares with the prompt.
constexpr int kSidePad = 16;

// Takes the colour by value, so the caller's colour keeps its alpha and only the returned copy
// changes.
QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

// Takes the widget out of the layout installed on its parent widget, if there is one; the widget
// keeps its parent, so it can be added to another layout straight after.
void detach(QWidget* widget) {
    if (QWidget* parent = widget->parentWidget())
        if (QLayout* layout = parent->layout()) layout->removeWidget(widget);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// PromptBox

PromptBox::PromptBox(QWidget* field, QWidget* footer, int minHeight, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ai-prompt-box"));
    // The frame itself never takes focus; Tab goes to the field and footer inside it.
    setFocusPolicy(Qt::NoFocus);
    setMinHeight(minHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(6);
    // The field gets the spare height; the footer keeps its own size at the leading edge.
    column->addWidget(field, 1);
    if (footer) column->addWidget(footer, 0, Qt::AlignLeading);
    // Listens to every focus change in the application so the border also lights when focus moves
    // to the footer, not only to the field.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

void PromptBox::setMinHeight(int minHeight) { setMinimumHeight(minHeight); }

// Repaints only when focus crosses the box's edge, not on moves within it or wholly outside it.
void PromptBox::focusMoved(QWidget* now) {
    const bool inside = now && isAncestorOf(now);
    if (inside == focused_) return;
    focused_ = inside;
    update();
}

void PromptBox::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rectangle is inset by half the pen width so the stroke is not clipped at the widget's
    // edge: a 2 px focused border is inset by 1 px on each side.
    const qreal width = focused_ ? 2 : 1;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2),
                        AppBorders::borderRadiusMd, AppBorders::borderRadiusMd);
    painter.fillPath(path, colors.surface);
    painter.setPen(QPen(focused_ ? colors.primary : colors.border, width));
    painter.drawPath(path);
}

// ---------------------------------------------------------------------------------------------------------------
// AiPromptComposer

AiPromptComposer::AiPromptComposer(AiPromptComposerArgs args, AppLanguage language, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), language_(language), examples_(chooseAiPromptExamples()) {
    setObjectName(QStringLiteral("ai-prompt-composer"));
    // The prompt lives in the document passed in the arguments; the field below only shows and
    // edits it, and hasText and refresh read it directly.
    QTextDocument* document = args_.prompt;
    // Dictation reads the prompt from the document but writes through the field, so that after a
    // replacement the cursor is left at the end of the new text.
    dictation_ = new PromptDictationController(PromptTextAccess{
                                                   .text = [document] { return document->toPlainText(); },
                                                   .replace =
                                                       [this](const QString& text) {
                                                           field_->setPlainText(text);
                                                           field_->moveCursor(QTextCursor::End);
                                                       },
                                               },
                                               *args_.dictation, this);

    // The main scroll takes three parts of the width and the side column two, when the side column
    // is shown.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    mainScroll_ = new QScrollArea(this);
    mainScroll_->setObjectName(QStringLiteral("ai-create-scroll"));
    mainScroll_->setWidgetResizable(true);
    mainScroll_->setFrameShape(QFrame::NoFrame);
    mainContent_ = new QWidget(mainScroll_);
    mainContent_->setMaximumWidth(kMaxContentWidth);
    mainColumn_ = new QVBoxLayout(mainContent_);
    mainColumn_->setContentsMargins(24, 24, 24, 24);
    mainColumn_->setSpacing(16);
    // The content is capped at kMaxContentWidth and held centred and top-aligned inside a wrapper,
    // so a wide scroll area leaves even space on both sides.
    auto* centred = new QWidget(mainScroll_);
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(mainContent_, 1, Qt::AlignHCenter | Qt::AlignTop);
    mainScroll_->setWidget(centred);
    row->addWidget(mainScroll_, 3);

    // The side column's outer layout holds its scroll area and, when the actions are pinned, the
    // actions under it.
    side_ = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side_);
    sideLayout->setContentsMargins(0, kSidePad, kSidePad, kSidePad);
    sideScroll_ = new QScrollArea(side_);
    sideScroll_->setWidgetResizable(true);
    sideScroll_->setFrameShape(QFrame::NoFrame);
    auto* sideContent = new QWidget(sideScroll_);
    sideColumn_ = new QVBoxLayout(sideContent);
    sideColumn_->setContentsMargins(0, 0, 0, 0);
    sideScroll_->setWidget(sideContent);
    sideLayout->addWidget(sideScroll_, 1);
    row->addWidget(side_, 2);

    heading_ = new QLabel(mainContent_);
    heading_->setObjectName(QStringLiteral("ai-heading"));
    heading_->setAlignment(Qt::AlignCenter);
    heading_->setWordWrap(true);
    heading_->setProperty("textRole", QStringLiteral("headlineMedium"));
    subtitle_ = new QLabel(mainContent_);
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    subtitle_->setProperty("textRole", QStringLiteral("bodyMedium"));

    examplesBlock_ = new QWidget;
    examplesBlock_->setObjectName(QStringLiteral("ai-examples"));
    examplesLabel_ = new QLabel(examplesBlock_);
    // buildExamples moves the label made just above into the chip arrangement, so it has to exist
    // first.
    buildExamples();
    examplesReveal_ = new RevealBox(examplesBlock_, kChangeMs, QEasingCurve::Linear, false, mainContent_);
    examplesReveal_->setObjectName(QStringLiteral("ai-examples-reveal"));

    field_ = new QPlainTextEdit(this);
    field_->setObjectName(QStringLiteral("ai-prompt"));
    field_->setDocument(document);
    field_->setFrameShape(QFrame::NoFrame);
    field_->viewport()->setAutoFillBackground(false);
    field_->setBackgroundVisible(false);
    // Tab leaves the field instead of inserting a tab, so the chain set by orderFocus is reachable
    // from the prompt.
    field_->setTabChangesFocus(true);
    // 184 is the tablet minimum; relayout sets 120 on phones.
    box_ = new PromptBox(field_, args_.footer, 184, mainContent_);

    status_ = new QLabel(mainContent_);
    status_->setObjectName(QStringLiteral("ai-status"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    status_->setAccessibleDescription(QStringLiteral("live"));

    actions_ = new QWidget(mainContent_);
    actionsLayout_ = new QHBoxLayout(actions_);
    actionsLayout_->setContentsMargins(0, 0, 0, 0);
    actionsLayout_->setSpacing(12);
    mic_ = new QToolButton(actions_);
    mic_->setObjectName(QStringLiteral("ai-dictation"));
    mic_->setCheckable(true);
    mic_->setIconSize(QSize(36, 36));
    // The button is checkable, so a click flips its own check; refresh puts the controller's state
    // back before the toggle starts, and the toggle task is started without being awaited.
    connect(mic_, &QToolButton::clicked, this, [this] {
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        refresh();  // the button shows the controller's state, not its own
        auto toggling = PromptDictationController::toggle(dictation_, languageCode(language_));
        Q_UNUSED(toggling);
    });
    emphasis_ = new QWidget(actions_);
    emphasis_->setObjectName(QStringLiteral("ai-create-emphasis"));
    auto* emphasisLayout = new QHBoxLayout(emphasis_);
    emphasisLayout->setContentsMargins(0, 0, 0, 0);
    create_ = new QPushButton(emphasis_);
    create_->setObjectName(QStringLiteral("ai-create-submit"));
    create_->setProperty("variant", QStringLiteral("primary"));
    emphasisLayout->addWidget(create_);
    // The glow is a drop shadow on the wrapper around Create, starting off; glowMotion_ animates a
    // strength between 0 and 1 that followGlow turns into colour and blur.
    glow_ = new QGraphicsDropShadowEffect(emphasis_);
    glow_->setOffset(0, 0);
    glow_->setEnabled(false);
    emphasis_->setGraphicsEffect(glow_);
    glowMotion_ = new MotionValue(0, kChangeMs, QEasingCurve::Linear, this);
    connect(glowMotion_, &MotionValue::changed, this, &AiPromptComposer::followGlow);
    // A click is ignored unless Create is allowed right now, even if the button still looks
    // enabled.
    connect(create_, &QPushButton::clicked, this, [this] {
        if (!canCreate()) return;
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (args_.onCreate) args_.onCreate();
    });

    // Single-shot timer: each restart while a press is held pushes the retry 50 ms further, and on
    // timeout both the layout choice and the actions placement are checked again.
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, [this] {
        relayout();
        placeActions(false);
    });
    // Resizes of the side column decide whether the actions are pinned under the settings.
    side_->installEventFilter(this);

    connect(document, &QTextDocument::contentsChanged, this, &AiPromptComposer::refresh);
    connect(dictation_, &PromptDictationController::changed, this, &AiPromptComposer::refresh);
    // Leaving the foreground stops dictation; see applicationStateChanged.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &AiPromptComposer::applicationStateChanged);
    if (QInputMethod* input = QGuiApplication::inputMethod()) {
        connect(input, &QInputMethod::keyboardRectangleChanged, this, &AiPromptComposer::followInputMethod);
        connect(input, &QInputMethod::visibleChanged, this, &AiPromptComposer::followInputMethod);
    }

    // retranslate fills the texts and already refreshes; relayout then places the widgets, padSide
    // sets the side padding for the current direction, and the keyboard inset and final refresh
    // follow.
    retranslate();
    relayout();
    padSide();
    followInputMethod();
    refresh();
}

AiPromptComposer::~AiPromptComposer() {
    // The controller is disposed here rather than left to the parent-child teardown alone.
    if (dictation_) dictation_->dispose();
}

void AiPromptComposer::buildExamples() {
    auto* column = new QVBoxLayout(examplesBlock_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Two arrangements of the same label and chips: wrapped, and one line that scrolls sideways (phones).
    examplesWrap_ = new QWidget(examplesBlock_);
    examplesWrapLayout_ = new WrapLayout(examplesWrap_, kExampleGap);
    // The one-line container has no parent of its own until SidewaysRow takes it.
    examplesLine_ = new QWidget;
    examplesLine_->setObjectName(QStringLiteral("ai-examples-line"));
    auto* line = new QHBoxLayout(examplesLine_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kExampleGap);
    // Fixed size makes the line exactly as wide as its chips, so on a narrow phone the row scrolls
    // sideways instead of squeezing them.
    line->setSizeConstraint(QLayout::SetFixedSize);
    examplesRow_ = new SidewaysRow(examplesLine_, examplesBlock_);
    examplesRow_->setObjectName(QStringLiteral("ai-examples-row"));
    column->addWidget(examplesWrap_);
    column->addWidget(examplesRow_);
    examplesLabel_->setObjectName(QStringLiteral("ai-examples-label"));
    for (const AiPromptExample* example : examples_) {
        auto* chip = new QPushButton(examplesWrap_);
        chip->setObjectName(QStringLiteral("ai-example-%1").arg(example->id));
        chip->setProperty("variant", QStringLiteral("chip"));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, example] { useExample(example); });
        chips_.append(chip);
    }
    styleChips();
    // With the flag already true, the call below does not hit arrangeExamples' early return and
    // places the chips into the wrapped arrangement.
    examplesInOneRow_ = true;  // so that the first arrangement is made
    arrangeExamples(false);
}

// Does nothing when the arrangement is already the one asked for.
void AiPromptComposer::arrangeExamples(bool oneRow) {
    if (oneRow == examplesInOneRow_) return;
    examplesInOneRow_ = oneRow;
    QList<QWidget*> items{examplesLabel_};
    for (QPushButton* chip : chips_) items.append(chip);
    // Each item is removed from both layouts, since only one of them holds it and removing from
    // the other does nothing.
    for (QWidget* item : items) {
        examplesWrapLayout_->removeWidget(item);
        examplesLine_->layout()->removeWidget(item);
    }
    QLayout* into = oneRow ? examplesLine_->layout() : examplesWrapLayout_;
    for (QWidget* item : items) {
        // Reparenting hides a widget, so each item is shown again after it is added.
        item->setParent(oneRow ? examplesLine_ : examplesWrap_);
        into->addWidget(item);
        item->show();
    }
    // Keeps the label level with the taller chips on the single line.
    if (oneRow) static_cast<QHBoxLayout*>(into)->setAlignment(examplesLabel_, Qt::AlignVCenter);
    examplesWrap_->setVisible(!oneRow);
    examplesRow_->setVisible(oneRow);
    // Reparented widgets move to the end of the Tab chain, so the chain is rebuilt.
    orderFocus();
}

// One sheet is built from the current palette and set on every chip; it is rebuilt on each palette
// change.
void AiPromptComposer::styleChips() {
    const AppPalette& colors = AppPaletteContext::colors(this);
    // A light wash of the primary colour; high contrast keeps the plain chip.
    const QColor fill =
        colors.isHighContrast ? colors.surface : withAlpha(colors.primary, board_create_colors::exampleChipAlpha);
    const QString sheet =
        QStringLiteral(
            "QPushButton[variant=\"chip\"] { background-color: %1; color: %2; border: 1px solid %3;"
            " border-radius: 8px; padding: 6px 12px; min-height: 20px; font-size: 16px; font-weight: 500; }"
            " QPushButton[variant=\"chip\"]:pressed { background-color: %4; }"
            " QPushButton[variant=\"chip\"]:disabled { color: %5; }")
            .arg(fill.name(QColor::HexArgb), colors.textPrimary.name(), colors.border.name(),
                 colors.disabledFill.name(QColor::HexArgb), colors.disabledText.name());
    for (QPushButton* chip : chips_) chip->setStyleSheet(sheet);
}

// Ignored while dictation is busy. The new text fires contentsChanged, so refresh closes the
// examples because the prompt is no longer empty.
void AiPromptComposer::useExample(const AiPromptExample* example) {
    if (isBusy()) return;
    field_->setPlainText(example->prompt(language_));
    field_->moveCursor(QTextCursor::End);
}

// Dictation is started with the language's code, so a running session is cancelled on a language
// change; chip titles and tooltips follow in retranslate.
void AiPromptComposer::setLanguage(AppLanguage language) {
    if (language == language_) return;
    language_ = language;
    if (dictation_) dictation_->cancel();
    retranslate();
}

void AiPromptComposer::setHasPhoto(bool hasPhoto) {
    if (hasPhoto_ == hasPhoto) return;
    hasPhoto_ = hasPhoto;
    refresh();
}

bool AiPromptComposer::isBusy() const { return dictation_ && dictation_->isBusy(); }

// Counts as having no text while dictation is busy, even if the document holds text.
bool AiPromptComposer::hasText() const { return !isBusy() && !args_.prompt->toPlainText().trimmed().isEmpty(); }

// A photo with an empty prompt is enough: hasPhoto_ true and no text still gives true, while busy
// dictation always gives false.
bool AiPromptComposer::canCreate() const { return !isBusy() && (hasText() || hasPhoto_); }

qreal AiPromptComposer::glowStrength() const { return glowMotion_->value(); }

QWidget* AiPromptComposer::promptBox() const { return box_; }

// Only the first shadow of the ready style is used. Alpha and blur scale with strength: a shadow
// of alpha 200 at strength 0.5 becomes alpha 100, with blur (blurRadius + spread) × 0.5.
void AiPromptComposer::followGlow(qreal strength) {
    const QList<ShadowSpec> glow = AiCreateStyle::readyGlow(AppPaletteContext::colors(this));
    if (glow.isEmpty() || strength <= 0) {
        glow_->setEnabled(false);
        return;
    }
    // The glow comes on by growing from nothing, its colour deepening with it.
    const ShadowSpec& shadow = glow.first();
    glow_->setColor(withAlpha(shadow.color, int(std::lround(shadow.color.alpha() * strength))));
    glow_->setBlurRadius((shadow.blurRadius + shadow.spread) * strength);
    glow_->setEnabled(true);
}

// Animation needs animationsEnabled_, a visible composer and no reduce-motion request; a missing
// reduceMotion callback counts as not asking for less motion.
bool AiPromptComposer::animated() const {
    return animationsEnabled_ && isVisible() && !(args_.reduceMotion && args_.reduceMotion());
}

// True only while some mouse button is down and the widget under the cursor is the composer or one
// of its descendants.
bool AiPromptComposer::pressHeld() const {
    if (QGuiApplication::mouseButtons() == Qt::NoButton) return false;
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    return under && (under == this || isAncestorOf(under));
}

// A hidden keyboard counts as zero height, even if its last rectangle was not empty.
void AiPromptComposer::followInputMethod() {
    const QInputMethod* input = QGuiApplication::inputMethod();
    setKeyboardInset(input && input->isVisible() ? input->keyboardRectangle().height() : 0);
}

void AiPromptComposer::setKeyboardInset(qreal inset) {
    // Negative insets are treated as no keyboard.
    keyboardInset_ = std::max<qreal>(0, inset);
    followKeyboard();
    refresh();
}

// Worked example: window height 800 and a keyboard 300 high put its top at 500; a composer whose
// bottom is at 700 in window coordinates has 200 covered, which becomes the row's bottom margin,
// clamped between 0 and the composer's height.
void AiPromptComposer::followKeyboard() {
    // The keyboard covers the bottom of the window: the part of the composer under it is left empty, so that the
    // prompt, the settings and the actions stay above it.
    int covered = 0;
    if (keyboardInset_ > 0 && window()) {
        const int bottom = mapTo(window(), QPoint(0, height())).y();
        const int keyboardTop = window()->height() - int(std::lround(keyboardInset_));
        covered = std::clamp(bottom - keyboardTop, 0, height());
    }
    QMargins margins = layout()->contentsMargins();
    if (margins.bottom() == covered) return;
    margins.setBottom(covered);
    layout()->setContentsMargins(margins);
}

// Starting, stopping and listening win over a stored failure; with no controller, or no state and
// no failure, the idle text is shown.
QString AiPromptComposer::statusText() const {
    const auto& texts = AppLocalizations::of(this);
    if (!dictation_) return texts.text(MessageId::bcDictIdle);
    if (dictation_->isStarting()) return texts.text(MessageId::bcDictStarting);
    if (dictation_->isStopping()) return texts.text(MessageId::bcDictStopping);
    if (dictation_->isListening()) return texts.text(MessageId::bcDictListening);
    if (const auto failure = dictation_->failure()) {
        switch (*failure) {
            case DictationFailure::permission:
                return texts.text(MessageId::bcDictPermission);
            case DictationFailure::unsupported:
                return texts.text(MessageId::bcDictUnsupported);
            case DictationFailure::language:
                return texts.text(MessageId::bcDictLanguage);
            case DictationFailure::unavailable:
                return texts.text(MessageId::bcDictUnavailable);
            case DictationFailure::noSpeech:
                return texts.text(MessageId::bcDictNoSpeech);
        }
    }
    return texts.text(MessageId::bcDictIdle);
}

void AiPromptComposer::refresh() {
    const auto& texts = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    const bool busy = isBusy();
    const bool listening = dictation_ && dictation_->isListening();
    const QString prompt = args_.prompt->toPlainText();

    // In two columns an on-screen keyboard leaves room for the prompt only: heading and examples go at once.
    const bool roomForTop = !(layoutName_ == QLatin1String("two-columns") && keyboardInset_ > 0);
    const bool topCame = roomForTop && !heading_->isVisibleTo(this);
    heading_->setVisible(roomForTop);
    // The examples show only while there is room at the top and the prompt is blank or whitespace,
    // so typing anything closes them.
    examplesReveal_->setOpen(roomForTop && prompt.trimmed().isEmpty(), roomForTop && !topCame && animated());
    for (QPushButton* chip : chips_) chip->setEnabled(!busy);
    field_->setReadOnly(busy);
    // Direction is decided only when the neutral setting was given; a prompt whose direction
    // cannot be told takes the widget's layout direction.
    if (args_.neutral) {
        const Qt::LayoutDirection direction = inputDirectionOf(prompt, *args_.neutral).value_or(layoutDirection());
        field_->setLayoutDirection(direction);
        // The plain text layout takes the alignment as it is, and the field's own mirroring on each direction
        // change is not its inverse: after a few changes the text stood at the wrong side. An absolute side
        // of the text's own direction keeps it at its reading start.
        QTextOption option = args_.prompt->defaultTextOption();
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        args_.prompt->setDefaultTextOption(option);
    }

    // The mic is disabled only when dictation is unsupported, and then its tooltip names that
    // instead of the action.
    mic_->setEnabled(!(dictation_ && dictation_->isUnsupported()));
    mic_->setChecked(listening);
    const QString micName = listening ? QStringLiteral("stop") : QStringLiteral("mic");
    // The icon turns primary while dictation is busy, matching the button's primary border below.
    if (args_.icons) mic_->setIcon(args_.icons->icon(micName, busy ? colors.primary : colors.textSecondary));
    mic_->setAccessibleName(texts.text(listening ? MessageId::bcAiStopDictation : MessageId::bcAiDictate));
    if (dictation_ && dictation_->isUnsupported())
        mic_->setToolTip(texts.text(MessageId::bcDictUnsupported));
    else
        mic_->setToolTip(texts.text(listening ? MessageId::bcAiStopDictation : MessageId::bcAiDictate));
    mic_->setStyleSheet(
        QStringLiteral("QToolButton#ai-dictation { border: 2px solid %1; border-radius: 12px; background: %2; }")
            .arg(busy ? colors.primary.name() : colors.border.name(),
                 busy ? withAlpha(colors.primary, board_create_colors::micBusyAlpha).name(QColor::HexArgb)
                      : colors.surface.name()));

    create_->setEnabled(canCreate());
    // A photo alone enables Create without lighting it.
    const bool glowing = hasText() && !AiCreateStyle::readyGlow(colors).isEmpty();
    // The motion is started only when the lit state changes; otherwise the current strength is
    // applied again so a palette change recolours the glow.
    if (glowing != glowing_) {
        glowing_ = glowing;
        glowMotion_->moveTo(glowing ? 1 : 0, animated());
    } else {
        followGlow(glowMotion_->value());
    }
    status_->setText(statusText());
    // Lets the settings lock while dictation is busy.
    if (args_.setSettingsBusy) args_.setSettingsBusy(busy);
}

void AiPromptComposer::retranslate() {
    const auto& texts = AppLocalizations::of(this);
    heading_->setText(texts.text(MessageId::bcAiHeading));
    subtitle_->setText(texts.text(MessageId::bcAiSubheading));
    examplesLabel_->setText(texts.text(MessageId::bcAiExamplesLabel));
    // chips_ and examples_ share one order from buildExamples, so index i in one matches index i
    // in the other.
    for (int i = 0; i < chips_.size(); ++i) {
        chips_[i]->setText(examples_[i]->title(language_));
        chips_[i]->setToolTip(examples_[i]->prompt(language_));
    }
    field_->setPlaceholderText(texts.text(MessageId::bcAiPromptHint));
    create_->setText(texts.text(MessageId::bcCreateBoard));
    if (args_.icons) {
        const AppPalette& colors = AppPaletteContext::colors(this);
        create_->setIcon(args_.icons->icon(QStringLiteral("sparkle"), colors.onPrimary));
    }
    // Refresh follows so the mic and status texts are in the new language.
    refresh();
}

void AiPromptComposer::relayout() {
    const ResponsiveContext responsive(this);
    // Phone landscape gets two columns; other phones and larger screens get a single column at two
    // sizes.
    const QString name = responsive.isPhoneLandscape() ? QStringLiteral("two-columns")
                         : responsive.isPhone()        ? QStringLiteral("column-phone")
                                                       : QStringLiteral("column-tablet");
    if (name == layoutName_) return;
    // What a finger holds stays where it is until it lets go.
    if (pressHeld()) {
        retry_->start();
        return;
    }
    layoutName_ = name;
    const bool phone = responsive.isPhone();
    const bool twoColumns = name == QLatin1String("two-columns");

    // Everything that moves is taken out of its current layout first, so each arrangement starts
    // from empty columns.
    for (QWidget* w : std::initializer_list<QWidget*>{heading_, subtitle_, examplesReveal_, box_, status_, actions_,
                                                      mic_, emphasis_})
        detach(w);
    if (args_.settings) detach(args_.settings);
    // Stretches added by earlier arrangements are deleted from both columns; without this they
    // would pile up on each relayout.
    for (QBoxLayout* column : {static_cast<QBoxLayout*>(mainColumn_), static_cast<QBoxLayout*>(sideColumn_)})
        for (int i = column->count() - 1; i >= 0; --i)
            if (column->itemAt(i)->spacerItem()) delete column->takeAt(i);

    const int controlHeight = phone ? 56 : 88;
    mic_->setFixedSize(phone ? QSize(56, 56) : QSize(112, 88));
    create_->setFixedHeight(controlHeight);
    create_->setMinimumWidth(phone ? 0 : 248);
    box_->setMinHeight(phone ? 120 : 184);
    field_->setProperty("textRole", phone ? QStringLiteral("titleMedium") : QStringLiteral("titleLarge"));
    // The field holds 3 to 5 lines on phones and 4 to 7 elsewhere, plus 8 px: with a 20 px line
    // spacing a phone field is 68 to 108 px high.
    const int lineHeight = field_->fontMetrics().lineSpacing();
    field_->setMinimumHeight(lineHeight * (phone ? 3 : 4) + 8);
    field_->setMaximumHeight(lineHeight * (phone ? 5 : 7) + 8);
    arrangeExamples(phone);

    actionsLayout_->addWidget(mic_);
    // Off phones the status sits between the mic and Create; on phones it goes under the prompt
    // box instead, and Create takes the row's spare width.
    if (!phone) actionsLayout_->addWidget(status_, 1);
    actionsLayout_->addWidget(emphasis_, phone ? 1 : 0);

    mainColumn_->addWidget(heading_);
    subtitle_->setVisible(!twoColumns);
    if (!twoColumns) mainColumn_->addWidget(subtitle_);
    mainColumn_->addWidget(examplesReveal_);
    mainColumn_->addWidget(box_);
    if (phone) mainColumn_->addWidget(status_);
    if (twoColumns) {
        side_->show();
        if (args_.settings) sideColumn_->addWidget(args_.settings);
        sideColumn_->addStretch(1);
        // Forced because the actions were just detached and must be placed again even if the
        // pinned state is unchanged.
        placeActions(true);
    } else {
        side_->hide();
        mainColumn_->addWidget(actions_);
        if (args_.settings) mainColumn_->addWidget(args_.settings);
    }
    // The trailing stretch keeps the content at the top of the main column.
    mainColumn_->addStretch(1);
    orderFocus();
    refresh();
}

// Applies only to the two-column arrangement. Worked example: a side column 150 px high is under
// kSideMinScrollHeight, so the actions go inside the scroll after the settings; at 168 px or more
// they are pinned below the scroll.
void AiPromptComposer::placeActions(bool force) {
    if (layoutName_ != QLatin1String("two-columns")) return;
    const bool pinned = side_->height() >= kSideMinScrollHeight;
    if (pinned == actionsPinned_ && !force) return;
    if (pressHeld()) {
        retry_->start();
        return;
    }
    actionsPinned_ = pinned;
    detach(actions_);
    if (pinned) {
        // The settings scroll on their own and the actions stay under them.
        side_->layout()->addWidget(actions_);
    } else {
        // Too low for both: the actions scroll with the settings, after them.
        sideColumn_->addWidget(actions_);
    }
    actions_->show();
    orderFocus();
}

void AiPromptComposer::orderFocus() {
    // Moving widgets between columns puts them at the end of the keyboard's focus chain: Tab walks the screen in
    // the order it reads instead, the examples, the prompt and what sits under it, then the actions and settings
    // in the order the layout shows them.
    if (!field_ || !mic_ || !create_) return;  // still being built
    QList<QWidget*> chain;
    // Adds the block itself, then each descendant that takes Tab focus, in the order findChildren
    // returns them.
    const auto addFocusable = [&chain](QWidget* block) {
        if (!block) return;
        if (block->focusPolicy() & Qt::TabFocus) chain.append(block);
        for (QWidget* inside : block->findChildren<QWidget*>())
            if (inside->focusPolicy() & Qt::TabFocus) chain.append(inside);
    };
    for (QPushButton* chip : std::as_const(chips_)) chain.append(chip);
    chain.append(field_);
    addFocusable(args_.footer);
    const bool actionsLast = layoutName_ == QLatin1String("two-columns");
    if (!actionsLast) chain.append({mic_, create_});
    addFocusable(args_.settings);
    if (actionsLast) chain.append({mic_, create_});
    // Links each widget to the next, so the whole list becomes one Tab sequence.
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

bool AiPromptComposer::eventFilter(QObject* watched, QEvent* event) {
    // The event is not consumed, only observed.
    if (watched == side_ && event->type() == QEvent::Resize) placeActions(false);
    return QWidget::eventFilter(watched, event);
}

void AiPromptComposer::applicationStateChanged(Qt::ApplicationState state) {
    if (!dictation_) return;
    // Suspended or hidden always cancels; merely inactive cancels only when dictation is not still
    // starting.
    if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) dictation_->cancel();
    if (state == Qt::ApplicationInactive && !dictation_->isStarting()) dictation_->cancel();
}

void AiPromptComposer::changeEvent(QEvent* event) {
    // Locale, palette and direction changes each redo only the part that depends on them.
    if (event->type() == QEvent::LocaleChange) retranslate();
    if (event->type() == QEvent::PaletteChange) styleChips();
    if (event->type() == QEvent::LayoutDirectionChange) padSide();
    QWidget::changeEvent(event);
}

void AiPromptComposer::padSide() {
    // Layout margins stay where they are set in either direction: the padding goes on the window's edge.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // In left-to-right this gives (0, 16, 16, 16), the same as the constructor; in right-to-left
    // the 16 moves to the left side.
    side_->layout()->setContentsMargins(rightToLeft ? kSidePad : 0, kSidePad, rightToLeft ? 0 : kSidePad, kSidePad);
}

void AiPromptComposer::resizeEvent(QResizeEvent* event) {
    // A resize can change the arrangement and how far the composer reaches under the keyboard, so
    // both are redone.
    relayout();
    followKeyboard();
    QWidget::resizeEvent(event);
}

void AiPromptComposer::moveEvent(QMoveEvent* event) {
    // Moving within the window shifts the composer's bottom relative to the keyboard, so the
    // covered part is recomputed.
    followKeyboard();
    QWidget::moveEvent(event);
}

}  // namespace tovaka
