/*
 * Lays out the local-only device switch with a heading, the mode indicator, the stops list while
 * the mode is on, and a pending-purges line. Each refresh rebuilds the heading and the stops list,
 * because their texts depend on the flag and the language. It also sets the checkbox from the
 * stored flag and shows either it or the spinner according to busy_. A click restores the checkbox
 * and starts setDevice. setDevice asks, switches every own board, writes the device flag, and
 * finally rereads the purge queue through refreshPending. busy_ and hasPendingPurges_ live outside
 * refresh, which only reapplies them.
 */
#include "presentation/widgets/local_only/local_only_device_section.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtDebug>

#include "core/localization/app_localizations.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/user_settings_state.h"
#include "data/services/board_sync_local_only.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/local_only/local_only_confirm.h"
#include "presentation/widgets/local_only/local_only_device_indicator.h"

namespace tovaka {

namespace {

constexpr int kSpinnerWidth = 48;
constexpr int kStopsListIndex = 2;  // below the heading row and the indicator

QLabel* textLabel(const QString& text, QWidget* parent, const char* objectName) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Fallback heading, used when no builder is given or the builder returns null: title,
// secondary-toned description and status line.
QWidget* plainHeading(const QString& title, const QString& description, const QString& status, QWidget* parent) {
    auto* heading = new QWidget(parent);
    auto* layout = new QVBoxLayout(heading);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* titleLabel = textLabel(title, heading, "localOnlyHeadingTitle");
    titleLabel->setProperty("textRole", QStringLiteral("titleMedium"));
    layout->addWidget(titleLabel);
    QLabel* descriptionLabel = textLabel(description, heading, "localOnlyHeadingDescription");
    descriptionLabel->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(descriptionLabel);
    layout->addWidget(textLabel(status, heading, "localOnlyHeadingStatus"));
    return heading;
}

// Takes a replaced part out of view at once and deletes it once the current event is done.
void retire(QWidget* widget) {
    // Null on the first refresh, when no heading or stops list exists yet, and for the stops list
    // while the mode is off.
    if (!widget) return;
    widget->hide();
    widget->deleteLater();
}

struct Question {
    QString title;
    QStringList paragraphs;
    bool withStopsList = false;
    QString confirmLabel;
};

// Turning on gets two paragraphs and the stops list; turning off gets one paragraph and no list.
Question questionFor(const QWidget* context, bool turnOn) {
    const AppLocalizations& l10n = AppLocalizations::of(context);
    if (turnOn) {
        return {.title = l10n.localOnlyTurnOnTitle(),
                .paragraphs = {l10n.localOnlyTurnOnBody(), l10n.localOnlyCloudCopiesRemoved()},
                .withStopsList = true,
                .confirmLabel = l10n.localOnlyTurnOnConfirm()};
    }
    return {.title = l10n.localOnlyTurnOffTitle(),
            .paragraphs = {l10n.localOnlyTurnOffBody()},
            .withStopsList = false,
            .confirmLabel = l10n.localOnlyTurnOffConfirm()};
}

// Copies the stored settings with only the device flag changed, so the write keeps the other
// fields read just before.
UserSettings withDeviceFlag(const UserSettings& settings, bool on) {
    return settings.copyWith({.localOnlyDevice = on});
}

void reportFailure(QWidget* context, const std::exception& error) {
    qCWarning(lcSync).noquote() << "[Sync] local-only mode not changed:" << describeError(error);
    // When the section is gone there is no toast, but the log line is still written.
    if (context) AppToast::show(context, AppLocalizations::of(context).commonErrorTryAgain(), ToastType::error);
}

}  // namespace

LocalOnlyDeviceSection::LocalOnlyDeviceSection(const LocalOnlyControlServices& services, HeadingBuilder headingBuilder,
                                               QWidget* parent)
    : QWidget(parent),
      services_(services),
      headingBuilder_(std::move(headingBuilder)),
      layout_(new QVBoxLayout(this)),
      spinner_(new QProgressBar(this)),
      toggle_(new QCheckBox(this)),
      indicator_(new LocalOnlyDeviceIndicator(services, this)),
      pending_(textLabel(QString(), this, "localOnlyPendingPurges")) {
    setObjectName(QStringLiteral("localOnlyDeviceSection"));
    spinner_->setObjectName(QStringLiteral("localOnlyDeviceSpinner"));
    // A 0..0 range makes the progress bar show a busy animation instead of a percentage.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedWidth(kSpinnerWidth);
    spinner_->hide();
    toggle_->setObjectName(QStringLiteral("localOnlyDeviceSwitch"));
    toggle_->setProperty("variant", QStringLiteral("switch"));
    pending_->setProperty("tone", QStringLiteral("secondary"));

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(spinner_, 0, Qt::AlignTop);
    row->addWidget(toggle_, 0, Qt::AlignTop);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
    // Order: the row (index 0), the indicator (1) and the pending line; refresh inserts the stops
    // list at index 2 and the heading at the front of the row.
    layout_->addLayout(row);
    layout_->addWidget(indicator_);
    layout_->addWidget(pending_);

    // The switch shows the stored flag, not the click: the change happens only after the question.
    connect(toggle_, &QCheckBox::clicked, this, [this](bool checked) {
        refresh();
        // QPointer so setDevice can tell after each await whether the section still exists.
        setDevice(QPointer<LocalOnlyDeviceSection>(this), checked);
    });
    connect(&services_.settings, &UserSettingsState::changed, this, &LocalOnlyDeviceSection::refresh);
    refresh();
    // The purge queue is read in the background; the pending line stays hidden until the answer
    // arrives, since hasPendingPurges_ starts false.
    refreshPending(QPointer<LocalOnlyDeviceSection>(this));
}

void LocalOnlyDeviceSection::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const bool on = services_.settings.localOnlyDevice();

    const QString status = on ? l10n.localOnlyStatusOn() : l10n.localOnlyStatusOff();
    QWidget* heading = nullptr;
    if (headingBuilder_) {
        // A builder that returns null falls back to the plain heading below.
        heading = headingBuilder_(l10n.localOnlyModeTitle(), l10n.localOnlyModeDescription(), status, this);
    }
    if (!heading) heading = plainHeading(l10n.localOnlyModeTitle(), l10n.localOnlyModeDescription(), status, this);
    heading->setObjectName(QStringLiteral("localOnlyHeading"));
    // itemAt(0) is the row the constructor added first; the cast depends on that order.
    auto* row = static_cast<QHBoxLayout*>(layout_->itemAt(0)->layout());
    // The old heading is taken out of the row before it is retired, so the row never holds a
    // deleted widget.
    if (heading_) row->removeWidget(heading_);
    retire(heading_);
    // Position 0 with stretch 1 puts the heading left of the spinner and the switch and gives it
    // the spare width.
    row->insertWidget(0, heading, 1);
    heading_ = heading;

    {
        const QSignalBlocker blocker(toggle_);
        toggle_->setChecked(on);
    }
    toggle_->setAccessibleName(l10n.localOnlyModeTitle());
    // Reapplies busy_, so a refresh during setDevice (for example from the settings signal) keeps
    // the spinner in place of the switch.
    toggle_->setVisible(!busy_);
    spinner_->setVisible(busy_);

    if (stopsList_) layout_->removeWidget(stopsList_);
    retire(stopsList_);
    stopsList_ = nullptr;
    // Example: flag on gives a fresh stops list at index 2; flag off leaves stopsList_ null and
    // nothing is inserted.
    if (on) {
        stopsList_ = buildLocalOnlyStopsList(this);
        layout_->insertWidget(kStopsListIndex, stopsList_);
    }

    pending_->setText(l10n.localOnlyPendingPurges());
    // hasPendingPurges_ comes from the last refreshPending; refresh only retranslates the text.
    pending_->setVisible(hasPendingPurges_);
}

QCoro::Task<> LocalOnlyDeviceSection::refreshPending(QPointer<LocalOnlyDeviceSection> self) {
    if (!self) co_return;
    LocalOnlySync& localOnly = self->services_.localOnly;
    QStringList pending;
    try {
        auto read = localOnly.pendingServerPurges();
        pending = co_await read;
    } catch (const std::exception& error) {
        // The line keeps what it said.
        qCWarning(lcSync).noquote() << "[Sync] local-only purge queue not read:" << describeError(error);
        co_return;
    }
    // The section may be destroyed while the queue is read, so it is checked before being touched.
    if (!self) co_return;
    // Any queued entry shows the line; an empty list hides it.
    self->hasPendingPurges_ = !pending.isEmpty();
    self->pending_->setVisible(self->hasPendingPurges_);
}

void LocalOnlyDeviceSection::setBusy(bool busy) {
    busy_ = busy;
    toggle_->setVisible(!busy_);
    spinner_->setVisible(busy_);
}

QCoro::Task<> LocalOnlyDeviceSection::setDevice(QPointer<LocalOnlyDeviceSection> self, bool on) {
    if (!self) co_return;
    const Question question = questionFor(self, on);
    auto asked = confirmLocalOnlyChange(self, question.title, question.paragraphs, question.withStopsList,
                                        question.confirmLabel);
    const bool confirmed = co_await asked;
    // Cancelling, closing the dialog or a destroyed section ends here with nothing changed.
    if (!confirmed || !self) co_return;

    self->setBusy(true);
    // Copied so the awaits below can still run if the section is destroyed midway.
    const LocalOnlyControlServices services = self->services_;
    try {
        // The boards before the flag, both ways: a stop in between leaves the boards as the user asked under a
        // switch that still shows the old state, and switching the same way again finishes the job (the boards'
        // switch also completes what an earlier one left undone).
        auto boards = services.localOnly.setAllOwnBoardsSyncMode(on ? BoardSyncMode::localOnly : BoardSyncMode::synced);
        co_await boards;
        // The flag is written only after every board was switched; if any step throws, the later
        // steps are skipped.
        auto read = services.settingsRepository.getSettings();
        const UserSettings settings = co_await read;
        auto write = services.settingsRepository.updateSettings(withDeviceFlag(settings, on));
        co_await write;
    } catch (const std::exception& error) {
        reportFailure(self, error);
    }
    // Runs whether or not the change succeeded, so the pending line matches the queue after a
    // partial change too.
    auto pending = refreshPending(self);
    co_await pending;
    if (!self) co_return;
    // Busy ends only after the queue is reread; with the section gone there is nothing left to
    // reset.
    self->setBusy(false);
}

void LocalOnlyDeviceSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // These arrive while the widget is being reparented too; showing or hiding it then would leave it hidden to
    // its layout, so the change waits for the event loop.
    if (event->type() == QEvent::LocaleChange) {
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    }
}

}  // namespace tovaka
