/*
 * Panel for creating a board with AI. It puts a prompt composer between a footer (photo
 * attachment, animated-tiles switch) and settings (board language, grid size), and every control
 * writes into the screen's BoardCreateState. A Create from the composer runs create(). When the
 * prompt's detected languages differ from the effective language, it first asks which board
 * language to use. startRun then copies the state into an AiCreateRequest for
 * services_.runAiCreation. The effective language is the one chosen this visit, else the
 * remembered one, else the screen's brand language. refreshFooter mirrors the state into the
 * widgets, and retranslate redoes the texts on a locale change.
 */
#include "presentation/board_creation/ai_create_detail.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "presentation/board_creation/ai_prompt_composer.h"
#include "presentation/board_creation/board_create_screen.h"
#include "presentation/board_creation/board_settings_form.h"
#include "presentation/board_settings/board_setting_controls.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// Also the segment order of the language choice: index 0 is he, 1 is ar, 2 is en.
const QList<AppLanguage> kLanguageOrder{AppLanguage::he, AppLanguage::ar, AppLanguage::en};

}  // namespace

// Gives nullopt when nothing should be asked; otherwise, the choices in kLanguageOrder. Detected
// [en] with effective he gives [he, en]. Detected [ar, en] with effective en gives [ar, en].
// Detected [he] with effective he gives nullopt.
std::optional<QList<AppLanguage>> languagesToOffer(const QList<AppLanguage>& promptLanguages, AppLanguage effective,
                                                   bool chosenThisVisit) {
    if (chosenThisVisit || promptLanguages.isEmpty()) return std::nullopt;
    if (promptLanguages.size() == 1 && promptLanguages.first() == effective) return std::nullopt;
    QList<AppLanguage> offered;
    for (AppLanguage language : kLanguageOrder)
        if (language == effective || promptLanguages.contains(language)) offered.append(language);
    return offered;
}

AiCreateDetail::AiCreateDetail(BoardCreateScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen), state_(screen->state()), services_(screen->services()) {
    setObjectName(QStringLiteral("ai-detail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The footer and settings are built first because the composer receives both in its arguments.
    footer_ = buildFooter();
    settings_ = buildSettings();
    // The Create callback captures a QPointer, so the coroutine it starts can tell whether the
    // panel was deleted.
    QPointer<AiCreateDetail> self = this;
    composer_ = new AiPromptComposer(
        AiPromptComposerArgs{
            .prompt = screen_->promptDocument(),
            .dictation = &services_.dictation,
            .icons = &services_.icons,
            .neutral = &services_.neutral,
            .footer = footer_,
            .settings = settings_,
            .setSettingsBusy =
                [this](bool busy) {
                    // While the composer is busy, the language and grid controls are disabled so
                    // the settings cannot change under it.
                    if (languageChoice_) languageChoice_->setEnabled(!busy);
                    if (grid_) grid_->setEnabled(!busy);
                },
            .onCreate =
                [self] {
                    auto creating = create(self);
                    Q_UNUSED(creating);
                },
            .reduceMotion = [pictures = &services_.previews.pictures] { return pictures->animationsReduced(); },
        },
        effectiveLanguage(), this);
    column->addWidget(composer_);
    // Texts are set first, then the widgets are brought in line with the state they start from.
    retranslate();
    refreshFooter();
}

AiCreateDetail::~AiCreateDetail() = default;

AppLanguage AiCreateDetail::effectiveLanguage() const {
    if (state_.chosenAiLanguage) return *state_.chosenAiLanguage;
    if (state_.rememberedAiLanguage) return *state_.rememberedAiLanguage;
    return brandLanguageOf(screen_);
}

void AiCreateDetail::languageChanged() {
    const AppLanguage language = effectiveLanguage();
    if (composer_) composer_->setLanguage(language);
    // Keeps the segmented choice on the same language the composer now uses.
    if (languageChoice_) languageChoice_->setSelected(int(kLanguageOrder.indexOf(language)));
}

QWidget* AiCreateDetail::buildFooter() {
    auto* footer = new QWidget(this);
    auto* wrap = new WrapLayout(footer, 12);
    addPhoto_ = new QPushButton(footer);
    addPhoto_->setObjectName(QStringLiteral("ai-attach-photo"));
    addPhoto_->setProperty("variant", QStringLiteral("text"));
    // The add button and photoItem_ are never both visible; refreshFooter swaps them on whether a
    // photo is attached.
    connect(addPhoto_, &QPushButton::clicked, this, &AiCreateDetail::showPhotoSource);

    photoItem_ = new QWidget(footer);
    photoItem_->setObjectName(QStringLiteral("ai-photo-item"));
    auto* photoRow = new QHBoxLayout(photoItem_);
    photoRow->setContentsMargins(0, 0, 0, 0);
    photoRow->setSpacing(6);
    photoThumb_ = new QLabel(photoItem_);
    photoThumb_->setFixedSize(32, 32);
    photoThumb_->setScaledContents(true);
    photoLabel_ = new QLabel(photoItem_);
    photoHelp_ = makeHelpButton(
        services_.helpBubble, [this] { return AppLocalizations::of(this).text(MessageId::bcPhotoHelp); }, photoItem_);
    removePhoto_ = new QToolButton(photoItem_);
    removePhoto_->setObjectName(QStringLiteral("ai-remove-photo"));
    removePhoto_->setAutoRaise(true);
    connect(removePhoto_, &QToolButton::clicked, this, &AiCreateDetail::removePhoto);
    photoRow->addWidget(photoThumb_);
    photoRow->addWidget(photoLabel_);
    photoRow->addWidget(photoHelp_);
    photoRow->addWidget(removePhoto_);

    auto* animatedItem = new QWidget(footer);
    animatedItem->setObjectName(QStringLiteral("ai-animated-tiles"));
    auto* animatedRow = new QHBoxLayout(animatedItem);
    animatedRow->setContentsMargins(0, 0, 0, 0);
    animatedRow->setSpacing(6);
    animated_ = new QCheckBox(animatedItem);
    animated_->setObjectName(QStringLiteral("ai-animated-switch"));
    animated_->setProperty("variant", QStringLiteral("switch"));
    // The switch writes the state first; refreshFooter then shows the help button only while it is
    // on.
    connect(animated_, &QCheckBox::toggled, this, [this](bool on) {
        state_.animatedTiles = on;
        refreshFooter();
    });
    animatedLabel_ = new QLabel(animatedItem);
    animatedHelp_ = makeHelpButton(
        services_.helpBubble, [this] { return AppLocalizations::of(this).text(MessageId::bcAnimatedHelp); },
        animatedItem);
    animatedRow->addWidget(animated_);
    animatedRow->addWidget(animatedLabel_);
    animatedRow->addWidget(animatedHelp_);

    wrap->addWidget(addPhoto_);
    wrap->addWidget(photoItem_);
    wrap->addWidget(animatedItem);
    return footer;
}

QWidget* AiCreateDetail::buildSettings() {
    auto* settings = new QWidget(this);
    settings->setObjectName(QStringLiteral("ai-settings"));
    auto* column = new QVBoxLayout(settings);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    languageHeading_ = new QLabel(settings);
    languageHeading_->setProperty("textRole", QStringLiteral("titleMedium"));
    languageChoice_ = new SegmentedChoice(
        3,
        [this](int index) {
            // A picked segment also counts as chosen this visit, so create() will not ask about
            // the language again. Segment 1, for example, stores ar.
            state_.chosenAiLanguage = kLanguageOrder.value(index);
            languageChanged();
        },
        settings);
    languageChoice_->setObjectName(QStringLiteral("ai-board-language"));
    QStringList names;
    for (AppLanguage language : kLanguageOrder) names.append(languageNativeName(language));
    languageChoice_->setTexts(names);
    languageChoice_->setSelected(int(kLanguageOrder.indexOf(effectiveLanguage())));
    gridHeading_ = new QLabel(settings);
    gridHeading_->setProperty("textRole", QStringLiteral("titleMedium"));
    // Column and row changes go straight into the state that startRun later reads.
    grid_ = new GridConfigRow([this](int columns) { state_.gridColumns = columns; },
                              [this](int rows) { state_.gridRows = rows; }, settings);
    grid_->setValues(state_.gridColumns, state_.gridRows);
    column->addWidget(languageHeading_);
    column->addWidget(languageChoice_, 0, Qt::AlignLeading);
    column->addWidget(gridHeading_);
    column->addWidget(grid_);
    return settings;
}

void AiCreateDetail::refreshFooter() {
    const bool hasPhoto = state_.aiPhoto.has_value();
    addPhoto_->setVisible(!hasPhoto);
    // The add button is disabled while a pick is running, so a second picker cannot start.
    addPhoto_->setEnabled(!state_.pickingPhoto);
    photoItem_->setVisible(hasPhoto);
    if (hasPhoto) {
        QPixmap thumb;
        // The thumbnail is decoded from the photo's bytes on every refresh.
        thumb.loadFromData(state_.aiPhoto->bytes);
        photoThumb_->setPixmap(thumb);
    }
    {
        // The blocker stops setChecked from firing toggled, which would otherwise call
        // refreshFooter again from inside it.
        const QSignalBlocker quiet(animated_);
        animated_->setChecked(state_.animatedTiles);
    }
    animatedHelp_->setVisible(state_.animatedTiles);
    if (composer_) composer_->setHasPhoto(hasPhoto);
}

void AiCreateDetail::retranslate() {
    const auto& texts = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    addPhoto_->setText(texts.text(MessageId::bcAddPhoto));
    addPhoto_->setIcon(services_.icons.icon(QStringLiteral("image"), colors.primaryDark));
    photoLabel_->setText(texts.text(MessageId::bcPhotoAttached));
    removePhoto_->setIcon(services_.icons.icon(QStringLiteral("close"), colors.textSecondary));
    removePhoto_->setToolTip(texts.text(MessageId::bcRemovePhoto));
    animatedLabel_->setText(texts.text(MessageId::bcAnimatedTiles));
    languageHeading_->setText(texts.text(MessageId::bcBoardLanguage));
    gridHeading_->setText(texts.text(MessageId::bcGridSettings));
}

void AiCreateDetail::showPhotoSource() {
    const auto& texts = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    auto* sheet = new QMenu(this);
    sheet->setObjectName(QStringLiteral("ai-photo-source"));
    // The menu deletes itself on close. Each of its two actions starts pickPhoto, for the gallery
    // or the camera.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AiCreateDetail> self = this;
    sheet->addAction(services_.icons.icon(QStringLiteral("image"), colors.textPrimary),
                     texts.text(MessageId::bcFromGallery), this, [self] {
                         auto picking = pickPhoto(self, false);
                         Q_UNUSED(picking);
                     });
    sheet->addAction(services_.icons.icon(QStringLiteral("photo_camera"), colors.textPrimary),
                     texts.text(MessageId::bcTakePhoto), this, [self] {
                         auto picking = pickPhoto(self, true);
                         Q_UNUSED(picking);
                     });
    // The menu pops up just below the add button.
    sheet->popup(addPhoto_->mapToGlobal(QPoint(0, addPhoto_->height())));
}

QCoro::Task<void> AiCreateDetail::pickPhoto(QPointer<AiCreateDetail> self, bool camera) {
    // Nothing starts if the panel is gone, a pick is already running, or no picker service is set.
    if (!self || self->state_.pickingPhoto || !self->services_.pickPhoto) co_return;
    // The state belongs to the screen, so it is reached through a plain pointer guarded by a
    // QPointer to the screen. The flag is then cleared even if this panel was deleted during the
    // pick.
    BoardCreateState* state = &self->state_;
    QPointer<BoardCreateScreen> screen = self->screen_;
    state->pickingPhoto = true;
    self->refreshFooter();
    std::optional<CreatePhoto> photo;
    try {
        auto picking = self->services_.pickPhoto(camera);
        photo = co_await picking;
    } catch (...) {
        qCWarning(lcMedia).noquote() << "[BoardCreate] picking a photo failed:"
                                     << describeError(std::current_exception());
    }
    if (!screen) co_return;
    state->pickingPhoto = false;
    // A cancelled or failed pick keeps whatever photo was attached before.
    if (photo) state->aiPhoto = std::move(photo);
    if (self) self->refreshFooter();
}

void AiCreateDetail::removePhoto() {
    state_.aiPhoto.reset();
    refreshFooter();
}

QCoro::Task<std::optional<AppLanguage>> AiCreateDetail::askBoardLanguage(QWidget* context, QList<AppLanguage> offered) {
    const auto& texts = AppLocalizations::of(context);
    QDialog* dialog = createScreenDialog(context, QString::fromLatin1("ai-language-question"),
                                         texts.text(MessageId::bcLanguageQuestionTitle));
    // The answer is shared between the button slots and this coroutine, so it survives until the
    // coroutine reads it.
    auto answer = std::make_shared<std::optional<AppLanguage>>();
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(texts.text(MessageId::bcLanguageQuestionTitle), dialog);
    title->setProperty("textRole", QString::fromLatin1("titleLarge"));
    auto* body = new QLabel(texts.text(MessageId::bcLanguageQuestionBody), dialog);
    body->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(body);
    for (AppLanguage language : offered) {
        auto* button = new QPushButton(languageNativeName(language), dialog);
        button->setObjectName(QString::fromLatin1("ai-language-") + languageCode(language));
        button->setProperty("variant", QString::fromLatin1("outlined"));
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, answer, language] {
            *answer = language;
            dialog->accept();
        });
        column->addWidget(button);
    }
    auto* cancel = new QPushButton(texts.text(MessageId::commonCancel), dialog);
    cancel->setObjectName(QString::fromLatin1("ai-language-cancel"));
    cancel->setProperty("variant", QString::fromLatin1("text"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addWidget(cancel, 0, Qt::AlignTrailing);
    auto waiting = openUntilGone(dialog);
    const bool accepted = co_await waiting;
    // Cancel, or a dialog closed without a choice, gives nullopt.
    if (!accepted) co_return std::nullopt;
    co_return *answer;
}

QCoro::Task<void> AiCreateDetail::create(QPointer<AiCreateDetail> self) {
    // One run at a time: a Create that reaches the composer while a run holds the window starts nothing.
    if (!self || !self->composer_ || !self->composer_->canCreate() || self->screen_->aiRunShown()) co_return;
    const QString prompt = self->screen_->promptDocument()->toPlainText().trimmed();
    AppLanguage language = self->effectiveLanguage();
    // Without a detection service, the list is empty and no question is asked.
    const QList<AppLanguage> promptLanguages =
        self->services_.promptLanguages ? self->services_.promptLanguages(prompt) : QList<AppLanguage>{};
    if (const auto offered = languagesToOffer(promptLanguages, language, self->state_.chosenAiLanguage.has_value())) {
        auto asking = askBoardLanguage(self, *offered);
        const std::optional<AppLanguage> picked = co_await asking;
        // While the question was open, the panel may have gone, the user may have cancelled, or
        // another run may have started; in each case nothing runs.
        if (!self || !picked || self->screen_->aiRunShown()) co_return;
        // The answer is kept as this visit's choice, and languageChanged moves the composer and
        // segments to it.
        self->state_.chosenAiLanguage = picked;
        self->languageChanged();
        language = *picked;
    }
    self->startRun(prompt, language);
}

void AiCreateDetail::startRun(const QString& prompt, AppLanguage language) {
    // Repeats the one-run check because startRun can be reached apart from create.
    if (screen_->aiRunShown()) return;
    // Without a creation service, the user gets an error toast instead of a run.
    if (!services_.runAiCreation) {
        AppToast::show(screen_, AppLocalizations::of(this).text(MessageId::bcAiUnavailable), ToastType::error);
        return;
    }
    // The request is a snapshot of the state at this moment; the name is trimmed, and the photo is
    // copied as attached.
    AiCreateRequest request{
        .prompt = prompt,
        .language = language,
        .photo = state_.aiPhoto,
        .animatedTiles = state_.animatedTiles,
        .columns = state_.gridColumns,
        .rows = state_.gridRows,
        .name = state_.name.trimmed(),
        .backgroundColor = state_.backgroundColor,
        .showReadingLine = state_.showReadingLine,
        .readingLinePosition = state_.readingLinePosition,
        .readingLineDisplayMode = state_.readingLineDisplayMode,
        .isTemplate = screen_->args().isTemplate,
        .workspace = screen_->workspace(),
    };
    services_.runAiCreation(screen_, std::move(request), screen_->aiHandoff());
}

void AiCreateDetail::changeEvent(QEvent* event) {
    // On a locale change the texts are redone before the base class handles the event.
    if (event->type() == QEvent::LocaleChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace tovaka
