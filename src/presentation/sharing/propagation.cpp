/*
 * Sends boards to patients and reports how it went. runPropagation checks cloud use, then opens a
 * PropagationProgressDialog that the services' progress callback keeps up to date. It awaits the
 * copying, closes the dialog and shows a toast with the outcome. When the backend reports copied
 * navigation tiles that lead nowhere, it builds one line per source board with danglingNavLine and
 * lists them through showDanglingNavWarning. Each await can outlive the widgets involved, so every
 * widget is held through a QPointer and checked after resuming.
 */
#include "presentation/sharing/propagation.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/message_id.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// Wraps each label that is not blank in the warning lines.
constexpr QChar kGershayim(0x05F4);

}  // namespace

PropagationProgressDialog::PropagationProgressDialog(int total, QWidget* parent) : QDialog(parent), total_(total) {
    setObjectName(QStringLiteral("propagationProgressDialog"));
    setModal(true);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    if (parent) setLayoutDirection(parent->layoutDirection());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* spinner = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator with no value; the count is shown in the
    // label instead.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(44, 44);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("propagationProgressText"));
    label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(label_);
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("propagationProgressClose"));
    close_->setFlat(true);
    // Close stays hidden until offerClose_ fires after closeOfferMs. It rejects the dialog, which
    // only closes it: the sending keeps running, and its progress callback finds the dialog gone.
    close_->hide();
    layout->addSpacing(12);
    layout->addWidget(close_, 0, Qt::AlignHCenter);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    offerClose_ = new QTimer(this);
    offerClose_->setSingleShot(true);
    offerClose_->setInterval(closeOfferMs);
    connect(offerClose_, &QTimer::timeout, close_, &QWidget::show);
    offerClose_->start();
    // Sets the label at once, to 0 of total.
    retranslate();
}

void PropagationProgressDialog::setDone(int done) {
    // Example: setDone(2) with a total of 5 fills the sending text with 2 and 5.
    done_ = done;
    retranslate();
}

void PropagationProgressDialog::finish() {
    // Stopping the timer first keeps Close from being offered on a dialog that is closing;
    // accept() then closes it and WA_DeleteOnClose deletes it.
    offerClose_->stop();
    accept();
}

void PropagationProgressDialog::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    label_->setText(l10n.text(MessageId::wsSending, {QString::number(done_), QString::number(total_)}));
    close_->setText(l10n.text(MessageId::wsClose));
}

QString danglingNavLine(const std::optional<QString>& boardName, const QStringList& labels, const QString& unnamed) {
    // Example: name Home, labels [Yes, a blank label] and unnamed text Unnamed tile give "Home:
    // ״Yes״, Unnamed tile". A label counts as blank after trimming; an empty or missing name
    // leaves only the joined labels.
    QStringList parts;
    for (const QString& label : labels)
        parts << (label.trimmed().isEmpty() ? unnamed : QString(kGershayim) + label + QString(kGershayim));
    const QString joined = parts.join(QStringLiteral(", "));
    if (boardName && !boardName->isEmpty()) return *boardName + QStringLiteral(": ") + joined;
    return joined;
}

QCoro::Task<void> showDanglingNavWarning(QWidget* parent, QStringList lines) {
    // Without a parent nothing is shown and the task completes at once.
    if (!parent) co_return;
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QDialog* dialog =
        createScreenDialog(parent, QStringLiteral("danglingNavWarning"), l10n.text(MessageId::wsDanglingTitle));
    auto* layout = new QVBoxLayout(dialog);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    auto* intro = new QLabel(l10n.text(MessageId::wsDanglingBody), content);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(12);
    for (const QString& line : lines) {
        auto* bullet = new QLabel(QStringLiteral("• ") + line, content);
        bullet->setObjectName(QStringLiteral("danglingNavLine"));
        // The lines are plain text, so board names and labels are never read as markup.
        bullet->setTextFormat(Qt::PlainText);
        bullet->setWordWrap(true);
        column->addWidget(bullet);
        column->addSpacing(4);
    }
    column->addSpacing(12);
    auto* fix = new QLabel(l10n.text(MessageId::wsDanglingFix), content);
    fix->setWordWrap(true);
    QPalette secondary = fix->palette();
    // The closing advice is drawn in the theme's secondary text colour.
    secondary.setColor(QPalette::WindowText, AppPaletteContext::colors(parent).textSecondary);
    fix->setPalette(secondary);
    column->addWidget(fix);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* gotIt = buttons->addButton(l10n.text(MessageId::wsGotIt), QDialogButtonBox::AcceptRole);
    gotIt->setObjectName(QStringLiteral("danglingNavGotIt"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    auto waiting = openUntilGone(dialog);
    co_await waiting;
}

QCoro::Task<bool> runPropagation(QWidget* context, PropagationServices services, QStringList boardIds,
                                 QList<Patient> patients) {
    // With nothing to send or no widget to work from, it returns false with no dialog and no
    // toast.
    if (boardIds.isEmpty() || patients.isEmpty() || !context) co_return false;
    QPointer<QWidget> screen = context;
    auto checking = services.ensureCloudAllowed(context, boardIds);
    const bool allowed = co_await checking;
    // The cloud check explains a refusal itself. The caller's screen may also have gone while the
    // check ran, and then nothing is sent.
    if (!allowed || !screen) co_return false;

    const AppLocalizations& l10n = AppLocalizations::of(screen);
    const QString boardsText = l10n.sharingBoardCount(static_cast<int>(boardIds.size()));
    const QString patientsText = l10n.sharingPatientCount(static_cast<int>(patients.size()));
    // The window outlives the caller's screen, so the outcome can still be told when the screen has gone.
    QPointer<QWidget> host = screen->window();

    // The total is the number of patients, since progress is reported patient by patient.
    QPointer<PropagationProgressDialog> dialog = new PropagationProgressDialog(static_cast<int>(patients.size()), host);
    dialog->show();

    QList<PropagationPatient> recipients;
    for (const Patient& patient : patients)
        recipients.append(PropagationPatient{.email = patient.recipientEmail, .id = patient.recipientId});
    // Only the done count is used. The dialog is checked because the user may have closed it with
    // Close.
    std::function<void(int, int)> onProgress = [dialog](int done, int) {
        if (dialog) dialog->setDone(done);
    };
    std::optional<PropagationOutcome> outcome;
    QString failure;
    // Any exception from the sending leaves outcome empty and keeps its description for the toast
    // and the log.
    try {
        auto sending = services.propagate(boardIds, onProgress, recipients);
        outcome = co_await sending;
    } catch (...) {
        failure = describeError(std::current_exception());
        qCWarning(lcSync).noquote() << "[Sync] sending boards to patients failed:" << failure;
    }
    // Whatever happened, the progress dialog goes: nothing is left waiting for it.
    if (dialog) dialog->finish();
    // A failed sending is reported in an error toast over the window, if the window still exists,
    // and the result is false.
    if (!outcome) {
        if (host) AppToast::show(host, l10n.text(MessageId::wsSendFailed, {failure}), ToastType::error);
        co_return false;
    }
    // Reported with the requested numbers of boards and patients, before the toast.
    if (services.reportPropagated)
        services.reportPropagated(static_cast<int>(boardIds.size()), static_cast<int>(patients.size()));

    if (host) {
        // Example: outcome->patients 5 with 2 failed gives the partly-sent text with 3 and the
        // number of patients asked for; any failure makes the toast an error.
        const QString message =
            outcome->failed == 0
                ? l10n.text(MessageId::wsSent, {boardsText, patientsText})
                : l10n.text(MessageId::wsSentPartly,
                            {QString::number(outcome->patients - outcome->failed), QString::number(patients.size())});
        AppToast::show(host, message, outcome->failed == 0 ? ToastType::success : ToastType::error);
    }
    if (!outcome->danglingNavTiles.empty() && host) {
        QStringList lines;
        // In the order the backend gave them: the boards as sent, their tiles as laid out.
        for (const auto& [sourceId, labels] : outcome->danglingNavTiles) {
            std::optional<QString> name;
            try {
                // A name lookup that throws counts as an unknown name, so that line carries only
                // the labels.
                auto reading = services.boardName(sourceId);
                name = co_await reading;
            } catch (...) {
                name.reset();
            }
            lines << danglingNavLine(name, labels, l10n.text(MessageId::wsUnnamedTile));
        }
        // Checked again, because the window may have gone during the name lookups.
        if (host) {
            auto warning = showDanglingNavWarning(host, lines);
            co_await warning;
        }
    }
    // True once the sending returned an outcome, whatever each patient's result.
    co_return true;
}

}  // namespace tovaka
