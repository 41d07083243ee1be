/*
 * Shows the screen for a failed board load and offers a way back. Construction logs the error
 * through the debug log, then builds the mascot, title, hint, a monospace box with the error and
 * stack trace (visible only in dev mode), a hidden failure label and Refresh and Reset buttons.
 * Refresh calls refreshLists. Reset runs runReset: a PIN unlock when the home is locked, a
 * confirmation dialog, the data reset, then list refresh and a startup restart. The resetting_
 * flag stops overlapping runs, and a QPointer to the view is checked after every await because the
 * view can be destroyed while one is pending.
 */
#include "presentation/home/board_load_error.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_ui_state.h"
#include "data/services/debug_log_service.h"
#include "presentation/board/pin_lock_gate.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// Red destructive style with the palette's error background and onPrimary text, shared by the
// Reset button and the dialog's confirm button.
QString redButtonStyle(const QWidget* context) {
    const AppPalette& colors = AppPaletteContext::colors(context);
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 8px; padding: 8px 16px; }")
        .arg(colors.error.name(), colors.onPrimary.name());
}

}  // namespace

// The error is logged as soon as the view is built, so each constructed view logs once.
BoardLoadError::BoardLoadError(BoardLoadErrorServices services, QString error, std::optional<QString> stackTrace,
                               const QImage& mascot, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), error_(std::move(error)), stackTrace_(std::move(stackTrace)) {
    setObjectName(QStringLiteral("board-load-error"));
    services_.debugLog.log(QStringLiteral("Board load stream error"),
                           {.error = error_, .stackTrace = stackTrace_, .level = QStringLiteral("error")});

    const AppLocalizations& l10n = AppLocalizations::of(parent ? parent : this);
    const AppPalette& colors = AppPaletteContext::colors(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignHCenter);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("board-load-error-mascot"));
    // With a null mascot the label stays empty, but its fixed size keeps the layout's spacing.
    if (!mascot.isNull())
        picture->setPixmap(
            QPixmap::fromImage(mascot.scaled(mascotSize, mascotSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    picture->setFixedSize(mascotSize, mascotSize);
    auto* dim = new QGraphicsOpacityEffect(picture);
    dim->setOpacity(0.5);
    picture->setGraphicsEffect(dim);
    column->addWidget(picture, 0, Qt::AlignHCenter);

    auto* title = new QLabel(l10n.boardLoadErrorTitle(), this);
    title->setObjectName(QStringLiteral("board-load-error-title"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* hint = new QLabel(l10n.boardLoadErrorHint(), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);

    // The failure's own words come from the database or the system: shown as they are, never as markup.
    auto* details = new QLabel(this);
    details->setObjectName(QStringLiteral("board-load-error-details"));
    details->setTextFormat(Qt::PlainText);
    details->setWordWrap(true);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QFont mono = details->font();
    mono.setPixelSize(12);
    details->setFont(mono);
    details->setMaximumWidth(600);
    details->setContentsMargins(12, 12, 12, 12);
    QColor box = colors.error;
    box.setAlpha(26);
    details->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(box.name(QColor::HexArgb)));
    // The error, a blank line, then the stack trace, or nothing after the blank line when there is
    // none.
    details->setText(error_ + QStringLiteral("\n\n") + stackTrace_.value_or(QString()));
    details_ = details;
    column->addWidget(details, 0, Qt::AlignHCenter);

    // Hidden until a reset fails; runReset hides it again at the start of each attempt.
    failure_ = new QLabel(this);
    failure_->setObjectName(QStringLiteral("board-load-error-failure"));
    failure_->setTextFormat(Qt::PlainText);
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setWordWrap(true);
    failure_->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colors.error.name()));
    failure_->hide();
    column->addWidget(failure_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    auto* refresh = new QPushButton(l10n.boardLoadErrorRefresh(), this);
    refresh->setObjectName(QStringLiteral("board-load-error-refresh"));
    refresh->setProperty("variant", QStringLiteral("outlined"));
    auto* reset = new QPushButton(l10n.resetDataTitle(), this);
    reset->setObjectName(QStringLiteral("board-load-error-reset"));
    reset->setStyleSheet(redButtonStyle(this));
    // Icons are optional; without them both buttons show text only.
    if (services_.icons) {
        refresh->setIcon(services_.icons->icon(QStringLiteral("refresh"), colors.primary));
        reset->setIcon(services_.icons->icon(QStringLiteral("delete"), colors.onPrimary));
    }
    buttons->addWidget(refresh);
    buttons->addWidget(reset);
    buttons->addStretch();
    column->addLayout(buttons);

    connect(refresh, &QPushButton::clicked, this, [this] {
        if (services_.refreshLists) services_.refreshLists();
    });
    // A QPointer lets runReset detect that the view was destroyed while it waited.
    connect(reset, &QPushButton::clicked, this, [this] { runReset(QPointer<BoardLoadError>(this)); });
    // The details box shows and hides live as dev mode changes, not only at construction.
    connect(&services_.ui, &HomeUiState::devModeChanged, this, [this] { refreshDetails(); });
    refreshDetails();
}

bool BoardLoadError::showsDetails() const { return services_.ui.devMode(); }

void BoardLoadError::refreshDetails() { details_->setVisible(showsDetails()); }

// Goes through runReset like the button, so the same guard against overlapping runs applies.
QCoro::Task<void> BoardLoadError::resetData() {
    auto running = runReset(QPointer<BoardLoadError>(this));
    co_await running;
}

// Yields true only when the dialog was accepted; any other close counts as cancel.
QCoro::Task<bool> BoardLoadError::confirmReset(QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QDialog* dialog = createScreenDialog(parent, QStringLiteral("resetDataDialog"), l10n.resetDataTitle());
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(l10n.resetDataTitle(), dialog);
    QFont font = title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);
    auto* body = new QLabel(l10n.resetDataBody(), dialog);
    body->setWordWrap(true);
    layout->addWidget(body);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(l10n.commonCancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("resetDataCancel"));
    QPushButton* confirm = buttons->addButton(l10n.resetDataAction(), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("resetDataConfirm"));
    confirm->setStyleSheet(redButtonStyle(dialog));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    auto waiting = openUntilGone(dialog);
    const bool accepted = co_await waiting;
    co_return accepted;
}

QCoro::Task<void> BoardLoadError::runReset(QPointer<BoardLoadError> self) {
    // A second tap while a run is pending does nothing.
    if (!self || self->resetting_) co_return;
    self->resetting_ = true;
    self->failure_->hide();
    PinLockGate& pinLock = self->services_.pinLock;
    if (self->services_.lock.isLocked()) {
        auto loading = pinLock.ensureLoaded();
        const std::optional<QString> code = co_await loading;
        if (!self) co_return;
        // When ensureLoaded yields no code, no unlock dialog is shown and the flow goes straight
        // to confirmation.
        if (code) {
            auto asking = pinLock.showUnlockDialog(self);
            const bool unlocked = co_await asking;
            if (!self) co_return;
            // A refused unlock clears the flag so Reset can be tried again.
            if (!unlocked) {
                self->resetting_ = false;
                co_return;
            }
        }
    }
    auto confirming = confirmReset(self);
    const bool confirmed = co_await confirming;
    if (!self) co_return;
    if (!confirmed) {
        self->resetting_ = false;
        co_return;
    }

    // The services outlive the view; keep what the rest needs before the view can go.
    const BoardLoadErrorServices services = self->services_;
    std::optional<QString> failure;
    // Any exception from the reset is caught and turned into text through describeError, so it
    // never leaves the coroutine.
    try {
        auto emptying = services.resetData();
        co_await emptying;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    // Whether the view survived the reset is read once, after it.
    const bool shown = !self.isNull();
    if (failure) {
        qCWarning(lcUi).noquote() << "[Home] data reset failed:" << *failure;
        // With the view gone the failure is only logged.
        if (!shown) co_return;
        // Not a success: the user learns why, and stays where Refresh and Reset can be tried again.
        self->failure_->setText(AppLocalizations::of(self).databaseResetFailed(*failure));
        self->failure_->show();
        self->resetting_ = false;
        co_return;
    }
    if (shown) self->resetting_ = false;
    // Re-running the lists can replace this view, so whether it was shown is decided before.
    if (services.refreshLists) services.refreshLists();
    // The startup restart runs only when the view was still there after the reset, while the lists
    // are refreshed either way.
    if (shown && services.restartStartup) services.restartStartup();
}

}  // namespace tovaka
