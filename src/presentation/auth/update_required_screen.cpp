/*
 * Shows why the program cannot go on, the minimum version from the backend and a button that opens
 * the backend's update address. The texts and the button's pressability come from AppStatusState
 * and are recomputed in retranslate on each version status change and locale change. A click
 * passes through openUpdate, which checks the address again, marks the screen as opening and
 * starts runOpen, a coroutine that asks the URL launcher and shows a toast when it fails.
 */
#include "presentation/auth/update_required_screen.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <exception>

#include "core/localization/app_localizations.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/app_status_state.h"
#include "data/services/debug_log_service.h"
#include "platform/url_launcher.h"
#include "presentation/auth/auth_scaffold.h"
#include "presentation/auth/primary_button.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

UpdateRequiredScreen::UpdateRequiredScreen(const AuthScreenContext& context, AppStatusState& status, QWidget* parent)
    : QWidget(parent), context_(context), status_(status), scaffold_(new AuthScaffold(context, this)) {
    setObjectName(QStringLiteral("updateRequiredScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold_);

    auto* form = new QWidget(this);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    body_ = new QLabel(form);
    body_->setObjectName(QStringLiteral("updateRequiredBody"));
    body_->setTextFormat(Qt::PlainText);
    body_->setWordWrap(true);
    body_->setAlignment(Qt::AlignCenter);
    minimum_ = new QLabel(form);
    minimum_->setObjectName(QStringLiteral("updateRequiredMinimumVersion"));
    // The version text comes from the backend.
    minimum_->setTextFormat(Qt::PlainText);
    minimum_->setWordWrap(true);
    minimum_->setAlignment(Qt::AlignCenter);
    minimum_->setProperty("tone", QStringLiteral("secondary"));
    install_ = new PrimaryButton(form);
    install_->setObjectName(QStringLiteral("updateRequiredInstall"));
    layout->addWidget(body_);
    layout->addSpacing(12);
    layout->addWidget(minimum_);
    layout->addSpacing(24);
    layout->addWidget(install_);
    scaffold_->setChild(form);

    connect(install_, &QAbstractButton::clicked, this, &UpdateRequiredScreen::openUpdate);
    // A status that arrives or changes after construction refreshes the texts and the button at
    // once.
    connect(&status_, &AppStatusState::versionStatusChanged, this, &UpdateRequiredScreen::retranslate);
    retranslate();
}

std::optional<QUrl> UpdateRequiredScreen::safeUpdateUrl(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
    // "https://store.example@elsewhere" reads like one site and opens another.
    if (!url.userInfo().isEmpty()) return std::nullopt;
    return url;
}

void UpdateRequiredScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const std::optional<AppVersionStatus>& status = status_.versionStatus();
    scaffold_->setTitle(l10n.updateRequiredTitle());
    body_->setText(l10n.updateRequiredBody());
    // Without a status the minimum line is emptied and hidden rather than left showing an old
    // version.
    minimum_->setText(status ? l10n.updateRequiredMinimumVersion(status->minSupported) : QString());
    minimum_->setVisible(status.has_value());
    install_->setText(l10n.updateRequiredInstall());
    install_->setAccessibleName(l10n.updateRequiredInstall());
    // Pressable only with a status whose address passes safeUpdateUrl; otherwise the button is
    // drawn grey and disabled.
    install_->setPressable(status && safeUpdateUrl(status->updateUrl));
}

void UpdateRequiredScreen::setOpening(bool opening) {
    opening_ = opening;
    install_->setBusy(opening);
}

void UpdateRequiredScreen::openUpdate() {
    // Repeated clicks while the launcher is working are ignored.
    if (opening_) return;
    const std::optional<AppVersionStatus>& status = status_.versionStatus();
    if (!status) return;
    // Checked again at the click, since the status may have changed after the button was last
    // refreshed.
    const std::optional<QUrl> url = safeUpdateUrl(status->updateUrl);
    if (!url) return;
    setOpening(true);
    auto task = runOpen(QPointer<UpdateRequiredScreen>(this), *url);
    Q_UNUSED(task);
}

QCoro::Task<void> UpdateRequiredScreen::runOpen(QPointer<UpdateRequiredScreen> self, QUrl url) {
    // The launcher and the log are taken before the await, while self is known to be alive.
    UrlLauncher& launcher = self->context_.urlLauncher;
    DebugLogService* log = self->context_.log;
    bool opened = false;
    std::optional<QString> thrown;
    try {
        auto launch = launcher.launch(url);
        opened = co_await launch;
    } catch (...) {
        // A throwing launcher is described as text and logged; opened stays false, so this also
        // ends in the toast.
        thrown = describeError(std::current_exception());
    }
    if (thrown) {
        const QString line = QString::fromUtf8("[UpdateRequired] launchUrl failed: ") + *thrown;
        // Without a debug log service the line goes to the UI logging category as a warning.
        if (log) {
            log->log(line);
        } else {
            qCWarning(lcUi).noquote() << line;
        }
    }
    if (!self) co_return;
    // A false answer and a thrown error both show the generic error toast; the button then leaves
    // its busy state.
    if (!opened) AppToast::show(self, AppLocalizations::of(self).commonErrorTryAgain(), ToastType::error);
    self->setOpening(false);
}

void UpdateRequiredScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace tovaka
