/*
 * Offers a target language and a button that translates a board. The button starts run, a static
 * coroutine that reads the board's tiles, sends their words and the board's name to the translate
 * function, and writes any non-empty answer through the write function. A window-modal progress
 * dialog covers the wait, and busy_ keeps the box and the button disabled, so only one run goes at
 * a time. The coroutine holds its own copies of the services and the board and reaches the widget
 * only through a QPointer, to close the dialog and to show the toast that finish picks from the
 * outcome.
 */
#include "presentation/board_settings/translate_board_section.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board/help_bubble.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/wheel_scrolls_page.h"

namespace tovaka {

namespace {

// Order of the combo box entries: an entry's index in the box is its index here, which both the
// activated handler and retranslate rely on.
constexpr AppLanguage kLanguages[] = {AppLanguage::he, AppLanguage::ar, AppLanguage::en};

}  // namespace

TranslateProgressDialog::TranslateProgressDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("translate-progress"));
    // Window-modal blocks input to the parent's window while the dialog is open.
    setWindowModality(Qt::WindowModal);
    // With no close button and reject() overridden to do nothing, the dialog goes away only
    // through closeProgress.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setLocale(parent->locale());
    setLayoutDirection(parent->layoutDirection());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    auto* spinner = new QProgressBar(this);
    // A range of 0 to 0 makes the bar an endless busy indicator rather than a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(24, 24);
    auto* message = new QLabel(AppLocalizations::of(parent).text(MessageId::bsTranslating), this);
    message->setObjectName(QStringLiteral("translate-progress-message"));
    row->addWidget(spinner);
    row->addWidget(message, 1);
}

TranslateBoardSection::TranslateBoardSection(TranslateBoardServices services, HelpBubble& helpBubble,
                                             const AppIcons* icons, BoardEntity board, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      helpBubble_(helpBubble),
      icons_(icons),
      board_(std::move(board)),
      heading_(new QLabel(this)),
      help_(new QToolButton(this)),
      languageLabel_(new QLabel(this)),
      languageBox_(new QComboBox(this)),
      button_(new QPushButton(this)) {
    setObjectName(QStringLiteral("translate-board-section"));
    scrollPageOnWheel(languageBox_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(4);
    heading_->setObjectName(QStringLiteral("translate-heading"));
    heading_->setProperty("textRole", QStringLiteral("titleLarge"));
    help_->setObjectName(QStringLiteral("translate-help"));
    help_->setAutoRaise(true);
    help_->setIconSize(QSize(20, 20));
    connect(help_, &QToolButton::clicked, this,
            [this] { helpBubble_.show(help_, AppLocalizations::of(this).text(MessageId::bsTranslateHelp)); });
    headingRow->addWidget(heading_);
    headingRow->addWidget(help_);
    headingRow->addStretch();
    column->addLayout(headingRow);
    column->addSpacing(12);

    languageLabel_->setObjectName(QStringLiteral("translate-language-label"));
    column->addWidget(languageLabel_);
    column->addSpacing(4);
    languageBox_->setObjectName(QStringLiteral("translate-language"));
    for (AppLanguage language : kLanguages) languageBox_->addItem(languageNativeName(language));
    connect(languageBox_, &QComboBox::activated, this,
            [this](int index) { chosen_ = kLanguages[std::clamp(index, 0, 2)]; });
    column->addWidget(languageBox_, 0, Qt::AlignLeading);
    column->addSpacing(12);

    button_->setObjectName(QStringLiteral("translate-button"));
    connect(button_, &QPushButton::clicked, this, &TranslateBoardSection::translate);
    column->addWidget(button_, 0, Qt::AlignLeading);
    retranslate();
}

// The dialog is parented to this section; closing it here hides it before the section goes away.
TranslateBoardSection::~TranslateBoardSection() { closeProgress(); }

AppLanguage TranslateBoardSection::targetLanguage() const {
    // Without a user choice the target is the current UI language, read again on each call.
    return chosen_.value_or(AppLocalizations::of(this).language());
}

void TranslateBoardSection::translate() {
    // A second click while a run is going is ignored.
    if (busy_) return;
    setBusy(true);
    progress_ = new TranslateProgressDialog(this);
    progress_->open();
    // The task is not awaited. The services and the board are passed by value, so the run works
    // from the board as it was when the button was pressed, even if setBoard replaces it
    // meanwhile.
    run(QPointer<TranslateBoardSection>(this), services_, board_, targetLanguage());
}

QCoro::Task<void> TranslateBoardSection::run(QPointer<TranslateBoardSection> self, TranslateBoardServices services,
                                             BoardEntity board, AppLanguage target) {
    // The outcome starts as translated with zero untranslated, and the branches below only
    // overwrite it.
    Outcome outcome;
    BoardTranslationResult result;
    QSet<QString> tileIds;
    bool answered = false;
    try {
        auto reading = services.tiles.getTilesForBoard(board.id);
        const TileList tiles = co_await reading;
        QList<TileTranslationInput> inputs;
        for (const auto& tile : tiles) {
            // Every tile's id is collected, not only those whose words change, and the whole set
            // is handed to write as the tiles translated.
            tileIds.insert(tile->id);
            inputs.append(TileTranslationInput{.id = tile->id,
                                               .word = tile->wordHebrew,
                                               .category = storedName(tile->wordCategory),
                                               .tovakaId = tile->tovakaId,
                                               .arasaacId = tile->arasaacId,
                                               .imagePath = tile->imagePath});
        }
        auto translating = services.translate(board.name, languageCode(target), inputs);
        result = co_await translating;
        // answered records that the translate call returned. After an exception the result stays
        // default and no write is tried.
        answered = true;
    } catch (...) {
        qCWarning(lcSettings).noquote() << "Board translation failed:" << describeError(std::current_exception());
        outcome.kind = Outcome::Kind::failed;
    }
    // The dialog closes before any write, so the wait ends as soon as the answer is in.
    if (self) self->closeProgress();
    if (answered && result.isEmpty()) {
        // Nothing came back: either every word and the name are already in that language, or the words that
        // needed the backend got no answer.
        outcome.kind = result.untranslatedCount > 0 ? Outcome::Kind::failed : Outcome::Kind::nothingToTranslate;
    } else if (answered) {
        try {
            auto writing = services.write(board.id, tileIds, result);
            co_await writing;
            // After a stored write, kind stays translated and the toast reports how many items
            // were left untranslated.
            outcome.untranslated = result.untranslatedCount;
        } catch (...) {
            outcome.kind = Outcome::Kind::writeFailed;
            outcome.error = describeError(std::current_exception());
            qCWarning(lcSettings).noquote() << "Board translation not stored:" << outcome.error;
        }
    }
    // If the section was destroyed meanwhile, no toast appears; only the failures logged above
    // leave a trace.
    if (self) self->finish(outcome);
}

void TranslateBoardSection::closeProgress() {
    if (!progress_) return;
    progress_->hide();
    // The dialog is hidden at once and deleted later from the event loop. Clearing progress_ makes
    // a second call a no-op.
    progress_->deleteLater();
    progress_ = nullptr;
}

void TranslateBoardSection::finish(const Outcome& outcome) {
    // The controls are enabled again before the result is shown, so a new run can start right
    // away.
    setBusy(false);
    const AppLocalizations& l10n = AppLocalizations::of(this);
    switch (outcome.kind) {
        case Outcome::Kind::failed:
            AppToast::show(this, l10n.text(MessageId::bsTranslateFailed), ToastType::error);
            return;
        case Outcome::Kind::writeFailed:
            AppToast::show(this, l10n.boardSettingsError(outcome.error), ToastType::error);
            return;
        case Outcome::Kind::nothingToTranslate:
            AppToast::show(this, l10n.text(MessageId::bsNothingToTranslate), ToastType::info);
            return;
        case Outcome::Kind::translated:
            if (outcome.untranslated == 0) {
                AppToast::show(this, l10n.text(MessageId::bsTranslated), ToastType::success);
            } else {
                // The count is filled into the partial message; for example, 2 untranslated words
                // give that message with "2".
                AppToast::show(this, l10n.text(MessageId::bsTranslatedPartly, {QString::number(outcome.untranslated)}),
                               ToastType::info);
            }
            return;
    }
}

void TranslateBoardSection::setBusy(bool busy) {
    busy_ = busy;
    languageBox_->setEnabled(!busy);
    button_->setEnabled(!busy);
}

void TranslateBoardSection::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    heading_->setText(l10n.text(MessageId::bsTranslateBoard));
    button_->setText(l10n.text(MessageId::bsTranslateBoard));
    languageLabel_->setText(l10n.text(MessageId::bsTargetLanguage));
    languageBox_->setAccessibleName(l10n.text(MessageId::bsTargetLanguage));
    const AppLanguage shown = targetLanguage();
    // Moves the box to the entry for the current target. If the target is not one of the three,
    // the index is left as it was.
    for (int i = 0; i < 3; ++i)
        if (kLanguages[i] == shown) languageBox_->setCurrentIndex(i);
    const AppPalette& palette = AppPaletteContext::colors(this);
    if (icons_) {
        help_->setIcon(icons_->icon(QStringLiteral("help"), palette.primary));
        button_->setIcon(icons_->icon(QStringLiteral("language"), palette.onPrimary));
    } else {
        help_->setText(QStringLiteral("?"));
    }
}

void TranslateBoardSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Without a choice of its own the box follows the UI language.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
}

}  // namespace tovaka
