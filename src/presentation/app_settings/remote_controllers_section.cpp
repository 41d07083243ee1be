/*
 * Shows and edits the professionals who may control this account's boards: a list drawn from the
 * shared controllers state, an e-mail field with an add button, and a remove button on each row.
 * Adding checks the address locally and marks the section busy. It then runs a coroutine that is
 * not awaited, which may ask for the lock code before calling the API. Removing asks for
 * confirmation first. Both coroutines hold the section through a QPointer and test it after
 * awaiting, because the widget may be destroyed while a request is pending. On success they
 * refresh the shared list and start a full sync, and the list's changed signal redraws the rows.
 */
#include "presentation/app_settings/remote_controllers_section.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/api_exception.h"
#include "data/services/tovaka_api_client.h"
#include "presentation/app_settings/settings_section_kit.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Maps a failed add to its message: a 404 gives stNoSuchUser, a 400 gives stOwnAddress, an offline
// error gives the short no-internet text, and anything else, other HTTP statuses included, gives
// the generic remote error.
MessageId addFailureText(std::exception_ptr error) {
    try {
        // Rethrowing is how the type held by an exception_ptr is tested; every catch returns, so
        // nothing escapes.
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        if (e.statusCode() == 404) return MessageId::stNoSuchUser;
        if (e.statusCode() == 400) return MessageId::stOwnAddress;
        return MessageId::stRemoteError;
    } catch (const OfflineException&) {
        return MessageId::stNoInternetShort;
    } catch (...) {
        return MessageId::stRemoteError;
    }
}

}  // namespace

bool RemoteControllersSection::isValidEmail(const QString& trimmed) {
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    return pattern.match(trimmed).hasMatch();
}

// Builds the heading, the list container and the input row from top to bottom; the list's rows are
// left to rebuildList, which retranslate calls at the end.
RemoteControllersSection::RemoteControllersSection(RemoteControllersServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("remote-controllers-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    heading_ = new SettingsHeading(
        services_.controls,
        [](const AppLocalizations& l10n) {
            return HeadingTexts{.title = l10n.text(MessageId::stRemoteGroup),
                                .help = l10n.text(MessageId::stRemoteHelp),
                                .subtitle = l10n.text(MessageId::stRemoteHint)};
        },
        TextRole::headlineMedium, this);
    column->addWidget(heading_);
    column->addSpacing(16);
    list_ = new QWidget(this);
    list_->setObjectName(QStringLiteral("remote-controllers-list"));
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(8);
    column->addWidget(list_);
    column->addSpacing(12);

    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(12);
    auto* fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(4);
    email_ = new QLineEdit(this);
    email_->setObjectName(QStringLiteral("remote-controller-email"));
    // Addresses read left to right even under a right-to-left locale.
    email_->setLayoutDirection(Qt::LeftToRight);
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Any edit clears a shown error, so an old message does not stay under corrected text.
    connect(email_, &QLineEdit::textEdited, this, [this] { setError(QString()); });
    // Return and the button share add, whose busy check keeps a second press from starting a
    // second request.
    connect(email_, &QLineEdit::returnPressed, this, &RemoteControllersSection::add);
    error_ =
        sectionLabel(this, QStringLiteral("remote-controller-error"), TextRole::bodySmall, QStringLiteral("error"));
    error_->setLayoutDirection(Qt::LeftToRight);
    error_->hide();
    fieldColumn->addWidget(email_);
    fieldColumn->addWidget(error_);
    inputRow->addLayout(fieldColumn, 1);
    add_ = sectionButton(this, QStringLiteral("remote-controller-add"), ButtonKind::filled);
    connect(add_, &QPushButton::clicked, this, &RemoteControllersSection::add);
    inputRow->addWidget(add_, 0, Qt::AlignTop);
    column->addLayout(inputRow);

    // The rows follow the shared state whenever it reports a change, however that reload was
    // started.
    connect(&services_.controllers, &RemoteAccountList::changed, this, &RemoteControllersSection::rebuildList);
    retranslate();
}

// Setting the error property and then unpolishing and polishing makes the style sheet apply its
// property selectors to the field again. An empty text hides the label and clears the flag.
void RemoteControllersSection::setError(const QString& text) {
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
    email_->setProperty("error", !text.isEmpty());
    email_->style()->unpolish(email_);
    email_->style()->polish(email_);
}

// Locks the field and the button while a request is pending. retranslate then swaps the button's
// text for a spinner icon, and it also redraws the list.
void RemoteControllersSection::setBusy(bool busy) {
    busy_ = busy;
    email_->setEnabled(!busy);
    add_->setEnabled(!busy);
    retranslate();
}

// An invalid address shows an error and nothing is sent. A valid one locks the section until
// addWithCode or addController unlocks it.
void RemoteControllersSection::add() {
    if (busy_) return;
    const QString email = email_->text().trimmed();
    if (!isValidEmail(email)) {
        setError(AppLocalizations::of(this).text(MessageId::stInvalidEmail));
        return;
    }
    setBusy(true);
    setError(QString());
    // The task starts and is not awaited; it reaches the widget only through the QPointer.
    auto adding = addWithCode(QPointer<RemoteControllersSection>(this), email);
    Q_UNUSED(adding);
}

QCoro::Task<void> RemoteControllersSection::addWithCode(QPointer<RemoteControllersSection> self, QString email) {
    // When confirmWithCode is empty, the address is added without asking for a code.
    if (self->services_.confirmWithCode) {
        auto asking = self->services_.confirmWithCode(self);
        const bool given = co_await asking;
        // The section may have been destroyed while the code prompt was open.
        if (!self) co_return;
        if (!given) {
            // Nothing sent; the address stays for another try.
            self->setBusy(false);
            co_return;
        }
    }
    // The services go by value, so the coroutine keeps its own references and callbacks for the
    // request.
    auto adding = addController(self, self->services_, email);
    co_await adding;
}

// A failure is caught into an exception_ptr and handled after the try, which gives one place for
// logging and for choosing the message.
QCoro::Task<void> RemoteControllersSection::addController(QPointer<RemoteControllersSection> self,
                                                          RemoteControllersServices services, QString email) {
    std::exception_ptr failure;
    try {
        auto adding = services.api.addController(email);
        co_await adding;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // The list and the received boards follow also when the section has gone meanwhile.
        services.controllers.refresh();
        if (services.startFullSync) services.startFullSync();
        if (!self) co_return;
        // The field is cleared only on success, so a failed address stays in the field for another
        // try.
        self->email_->clear();
        self->setBusy(false);
        co_return;
    }
    qCWarning(lcSync) << "Adding a controller failed:" << describeError(failure);
    if (!self) co_return;
    self->setBusy(false);
    // The error text is set after unlocking, so it shows on an enabled field.
    self->setError(AppLocalizations::of(self).text(addFailureText(failure)));
}

// Asks for confirmation, naming the address. A refusal, or a section destroyed meanwhile, stops
// before any request is sent.
QCoro::Task<void> RemoteControllersSection::removeController(QPointer<RemoteControllersSection> self,
                                                             Controller controller) {
    const AppLocalizations& l10n = AppLocalizations::of(self);
    auto asking = askToConfirm(
        self, QString::fromLatin1("remote-controller-remove-confirm"), l10n.text(MessageId::stRemovePermission),
        l10n.text(MessageId::stRemovePermissionBody, {controller.controllerEmail}), l10n.text(MessageId::stRemove));
    const bool yes = co_await asking;
    if (!yes || !self) co_return;
    // Copies the services so the API call and the follow-up after the await do not read from the
    // section.
    RemoteControllersServices services = self->services_;
    std::exception_ptr failure;
    try {
        auto removing = services.api.removeController(controller.id);
        co_await removing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Nothing is shown on success; the refreshed list no longer has the row.
        services.controllers.refresh();
        if (services.startFullSync) services.startFullSync();
        co_return;
    }
    qCWarning(lcSync) << "Removing a controller failed:" << describeError(failure);
    if (!self) co_return;
    // Only an offline error gets its own text here. The message goes to a toast because a row has
    // no error label of its own.
    MessageId text = MessageId::stRemoteError;
    try {
        std::rethrow_exception(failure);
    } catch (const OfflineException&) {
        text = MessageId::stNoInternetShort;
    } catch (...) {
    }
    showMessageBar(self, AppLocalizations::of(self).text(text), ToastType::error);
}

// Empties the list and then draws one of four states: a loading bar, a failure line with a retry
// button, an empty notice, or one row per controller.
void RemoteControllersSection::rebuildList() {
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        // deleteLater rather than delete, because a rebuild may be reached from a click on a
        // widget inside this list.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    const ControllersState& state = services_.controllers;
    if (state.state() == RemoteAccountList::State::loading) {
        auto* busy = new QProgressBar(list_);
        busy->setObjectName(QStringLiteral("remote-controllers-loading"));
        // A range of 0 to 0 makes QProgressBar show an indeterminate busy bar.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setMaximumWidth(120);
        listColumn_->addWidget(busy, 0, Qt::AlignHCenter);
        return;
    }
    if (state.hasFailed()) {
        // Not "nobody": the list is unknown. The retry loads it again.
        auto* row = new QWidget(list_);
        row->setObjectName(QStringLiteral("remote-controllers-failed"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QLabel* text = sectionLabel(row, QStringLiteral("remote-controllers-failed-text"), TextRole::bodyMedium,
                                    QStringLiteral("error"));
        text->setText(l10n.text(MessageId::stRemoteError));
        line->addWidget(text, 1);
        QPushButton* retry = sectionButton(row, QStringLiteral("remote-controllers-retry"), ButtonKind::text);
        retry->setText(l10n.text(MessageId::beRetry));
        setButtonIcon(retry, services_.controls.icons, QStringLiteral("refresh"), palette.primary);
        // Retry only reloads the shared state; the changed signal then redraws the list.
        connect(retry, &QPushButton::clicked, this, [this] { services_.controllers.refresh(); });
        line->addWidget(retry);
        listColumn_->addWidget(row);
        return;
    }
    if (state.controllers().isEmpty()) {
        QLabel* none = sectionLabel(list_, QStringLiteral("remote-controllers-empty"), TextRole::bodyMedium,
                                    QStringLiteral("secondary"));
        none->setText(l10n.text(MessageId::stNoProfessionals));
        listColumn_->addWidget(none);
        return;
    }
    for (const Controller& controller : state.controllers()) {
        auto* row = new QFrame(list_);
        row->setObjectName(QStringLiteral("remote-controller-row"));
        // The palette's colors are written into the style sheet, so a palette change has to
        // rebuild the rows, which it does through retranslate.
        row->setStyleSheet(QStringLiteral("QFrame#remote-controller-row { background: %1; border: 1px solid %2; "
                                          "border-radius: 12px; }")
                               .arg(palette.card.name(), palette.border.name()));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 4, 12, 4);
        line->setSpacing(12);
        auto* icon = new QLabel(row);
        // Without an icon set the icon label stays empty, and the remove button falls back to a ×
        // text.
        if (services_.controls.icons)
            icon->setPixmap(services_.controls.icons->icon(QStringLiteral("person"), palette.textSecondary).pixmap(24));
        line->addWidget(icon);
        QLabel* email = sectionLabel(row, QStringLiteral("remote-controller-email-text"), TextRole::bodyLarge);
        email->setText(controller.controllerEmail);
        email->setLayoutDirection(Qt::LeftToRight);
        email->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        line->addWidget(email, 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("remote-controller-remove"));
        remove->setAutoRaise(true);
        remove->setToolTip(l10n.text(MessageId::stRemove));
        if (services_.controls.icons)
            remove->setIcon(services_.controls.icons->icon(QStringLiteral("close"), palette.error));
        else
            remove->setText(QStringLiteral("×"));
        // The controller is captured by value, so its id and address outlive the row if the list
        // is rebuilt before removal finishes.
        connect(remove, &QToolButton::clicked, this, [this, controller] {
            auto removing = removeController(QPointer<RemoteControllersSection>(this), controller);
            Q_UNUSED(removing);
        });
        line->addWidget(remove);
        listColumn_->addWidget(row);
    }
}

// Also handles palette changes: it resets the placeholder, the button face (spinner while busy)
// and the whole list.
void RemoteControllersSection::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    email_->setPlaceholderText(l10n.text(MessageId::stProfessionalEmail));
    if (busy_) {
        add_->setText(QString());
        add_->setIcon(busyRingIcon(16, palette.onPrimary));
    } else {
        add_->setText(l10n.text(MessageId::stAdd));
        add_->setIcon(QIcon());
    }
    rebuildList();
}

void RemoteControllersSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
}

}  // namespace tovaka
