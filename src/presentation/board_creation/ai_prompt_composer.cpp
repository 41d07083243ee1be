#include "presentation/board_creation/ai_prompt_composer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/responsive/responsive.h"
#include "core/theme/ai_create_style.h"
#include "core/theme/app_borders.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/board_create_colors.h"
#include "core/utils/text_script.h"
#include "presentation/board_creation/ai_prompt_examples.h"
#include "presentation/board_creation/prompt_dictation_controller.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

constexpr int kMaxContentWidth = 880;
constexpr int kSideMinScrollHeight = 168;

QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

void detach(QWidget* widget) {
    if (QWidget* parent = widget->parentWidget())
        if (QLayout* layout = parent->layout()) layout->removeWidget(widget);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// PromptBox

PromptBox::PromptBox(QWidget* field, QWidget* footer, int minHeight, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ai-prompt-box"));
    setFocusPolicy(Qt::NoFocus);
    setMinHeight(minHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(6);
    column->addWidget(field, 1);
    if (footer) column->addWidget(footer, 0, Qt::AlignLeading);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

void PromptBox::setMinHeight(int minHeight) { setMinimumHeight(minHeight); }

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
    QTextDocument* document = args_.prompt;
    dictation_ = new PromptDictationController(PromptTextAccess{
                                                   .text = [document] { return document->toPlainText(); },
                                                   .replace =
                                                       [this](const QString& text) {
                                                           field_->setPlainText(text);
                                                           field_->moveCursor(QTextCursor::End);
                                                       },
                                               },
                                               *args_.dictation, this);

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
    auto* centred = new QWidget(mainScroll_);
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(mainContent_, 1, Qt::AlignHCenter | Qt::AlignTop);
    mainScroll_->setWidget(centred);
    row->addWidget(mainScroll_, 3);

    side_ = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side_);
    sideLayout->setContentsMargins(0, 16, 16, 16);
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

    examplesBlock_ = new QWidget(mainContent_);
    examplesBlock_->setObjectName(QStringLiteral("ai-examples"));
    examplesLabel_ = new QLabel(examplesBlock_);
    buildExamples();

    field_ = new QPlainTextEdit(this);
    field_->setObjectName(QStringLiteral("ai-prompt"));
    field_->setDocument(document);
    field_->setFrameShape(QFrame::NoFrame);
    field_->viewport()->setAutoFillBackground(false);
    field_->setBackgroundVisible(false);
    field_->setTabChangesFocus(true);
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
    glow_ = new QGraphicsDropShadowEffect(emphasis_);
    glow_->setOffset(0, 0);
    emphasis_->setGraphicsEffect(glow_);
    connect(create_, &QPushButton::clicked, this, [this] {
        if (!canCreate()) return;
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (args_.onCreate) args_.onCreate();
    });

    connect(document, &QTextDocument::contentsChanged, this, &AiPromptComposer::refresh);
    connect(dictation_, &PromptDictationController::changed, this, &AiPromptComposer::refresh);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &AiPromptComposer::applicationStateChanged);

    retranslate();
    relayout();
    refresh();
}

AiPromptComposer::~AiPromptComposer() {
    if (dictation_) dictation_->dispose();
}

void AiPromptComposer::buildExamples() {
    auto* wrap = new WrapLayout(examplesBlock_, 8);
    examplesLabel_->setObjectName(QStringLiteral("ai-examples-label"));
    wrap->addWidget(examplesLabel_);
    for (const AiPromptExample* example : examples_) {
        auto* chip = new QPushButton(examplesBlock_);
        chip->setObjectName(QStringLiteral("ai-example-%1").arg(example->id));
        chip->setProperty("variant", QStringLiteral("chip"));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, example] { useExample(example); });
        chips_.append(chip);
        wrap->addWidget(chip);
    }
}

void AiPromptComposer::useExample(const AiPromptExample* example) {
    if (isBusy()) return;
    field_->setPlainText(example->prompt(language_));
    field_->moveCursor(QTextCursor::End);
}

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

bool AiPromptComposer::hasText() const { return !isBusy() && !args_.prompt->toPlainText().trimmed().isEmpty(); }

bool AiPromptComposer::canCreate() const { return !isBusy() && (hasText() || hasPhoto_); }

bool AiPromptComposer::isGlowing() const { return glow_->isEnabled(); }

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

    examplesBlock_->setVisible(prompt.trimmed().isEmpty());
    for (QPushButton* chip : chips_) chip->setEnabled(!busy);
    field_->setReadOnly(busy);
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

    mic_->setEnabled(!(dictation_ && dictation_->isUnsupported()));
    mic_->setChecked(listening);
    const QString micName = listening ? QStringLiteral("stop") : QStringLiteral("mic");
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
    const QList<ShadowSpec> glow = AiCreateStyle::readyGlow(colors);
    const bool glowing = hasText() && !glow.isEmpty();
    glow_->setEnabled(glowing);
    if (glowing) {
        glow_->setColor(glow.first().color);
        glow_->setBlurRadius(glow.first().blurRadius + glow.first().spread);
    }
    status_->setText(statusText());
    if (args_.setSettingsBusy) args_.setSettingsBusy(busy);
}

void AiPromptComposer::retranslate() {
    const auto& texts = AppLocalizations::of(this);
    heading_->setText(texts.text(MessageId::bcAiHeading));
    subtitle_->setText(texts.text(MessageId::bcAiSubheading));
    examplesLabel_->setText(texts.text(MessageId::bcAiExamplesLabel));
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
    refresh();
}

void AiPromptComposer::relayout() {
    const ResponsiveContext responsive(this);
    const QString name = responsive.isPhoneLandscape() ? QStringLiteral("two-columns")
                         : responsive.isPhone()        ? QStringLiteral("column-phone")
                                                       : QStringLiteral("column-tablet");
    if (name == layoutName_) return;
    layoutName_ = name;
    const bool phone = responsive.isPhone();
    const bool twoColumns = name == QLatin1String("two-columns");

    for (QWidget* w :
         std::initializer_list<QWidget*>{heading_, subtitle_, examplesBlock_, box_, status_, actions_, mic_, emphasis_})
        detach(w);
    if (args_.settings) detach(args_.settings);
    for (QBoxLayout* column : {static_cast<QBoxLayout*>(mainColumn_), static_cast<QBoxLayout*>(sideColumn_)})
        for (int i = column->count() - 1; i >= 0; --i)
            if (column->itemAt(i)->spacerItem()) delete column->takeAt(i);

    const int controlHeight = phone ? 56 : 88;
    mic_->setFixedSize(phone ? QSize(56, 56) : QSize(112, 88));
    create_->setFixedHeight(controlHeight);
    create_->setMinimumWidth(phone ? 0 : 248);
    box_->setMinHeight(phone ? 120 : 184);
    field_->setProperty("textRole", phone ? QStringLiteral("titleMedium") : QStringLiteral("titleLarge"));
    const int lineHeight = field_->fontMetrics().lineSpacing();
    field_->setMinimumHeight(lineHeight * (phone ? 3 : 4) + 8);
    field_->setMaximumHeight(lineHeight * (phone ? 5 : 7) + 8);

    actionsLayout_->addWidget(mic_);
    if (!phone) actionsLayout_->addWidget(status_, 1);
    actionsLayout_->addWidget(emphasis_, phone ? 1 : 0);

    mainColumn_->addWidget(heading_);
    subtitle_->setVisible(!twoColumns);
    if (!twoColumns) mainColumn_->addWidget(subtitle_);
    mainColumn_->addWidget(examplesBlock_);
    mainColumn_->addWidget(box_);
    if (phone) mainColumn_->addWidget(status_);
    if (twoColumns) {
        side_->show();
        if (args_.settings) sideColumn_->addWidget(args_.settings);
        sideColumn_->addStretch(1);
        side_->layout()->addWidget(actions_);
    } else {
        side_->hide();
        mainColumn_->addWidget(actions_);
        if (args_.settings) mainColumn_->addWidget(args_.settings);
    }
    mainColumn_->addStretch(1);
    Q_UNUSED(kSideMinScrollHeight);
    refresh();
}

void AiPromptComposer::applicationStateChanged(Qt::ApplicationState state) {
    if (!dictation_) return;
    if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) dictation_->cancel();
    if (state == Qt::ApplicationInactive && !dictation_->isStarting()) dictation_->cancel();
}

void AiPromptComposer::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) retranslate();
    QWidget::changeEvent(event);
}

void AiPromptComposer::resizeEvent(QResizeEvent* event) {
    relayout();
    QWidget::resizeEvent(event);
}

}  // namespace tovaka
