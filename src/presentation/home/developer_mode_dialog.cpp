#include "presentation/home/developer_mode_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "presentation/home/developer_mode.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

constexpr std::chrono::seconds kEnabledDuration{2};

}  // namespace

QDialog* makeDeveloperModeDialog(QWidget* parent, DeveloperModeSwitch& devSwitch) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QDialog* dialog = createScreenDialog(parent, QStringLiteral("developerModeDialog"), l10n.devModeTitle());

    auto* outer = new QVBoxLayout(dialog);
    auto* title = new QLabel(l10n.devModeTitle(), dialog);
    title->setObjectName(QStringLiteral("developerModeTitle"));
    title->setProperty("role", QStringLiteral("dialogTitle"));
    outer->addWidget(title);

    auto* label = new QLabel(l10n.devModePasswordLabel(), dialog);
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("developerModePassword"));
    field->setEchoMode(QLineEdit::Password);
    // Bullets whatever the style would draw.
    field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    // A password reads left to right in every interface language.
    field->setLayoutDirection(Qt::LeftToRight);
    field->setAccessibleName(l10n.devModePasswordLabel());
    label->setBuddy(field);
    outer->addWidget(label);
    outer->addWidget(field);

    auto* error = new QLabel(dialog);
    error->setObjectName(QStringLiteral("developerModeError"));
    error->setTextFormat(Qt::PlainText);
    error->setWordWrap(true);
    error->setProperty("tone", QStringLiteral("error"));
    error->hide();
    outer->addWidget(error);

    auto* cancel = new QPushButton(l10n.commonCancel(), dialog);
    cancel->setObjectName(QStringLiteral("developerModeCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* ok = new QPushButton(l10n.devModeOk(), dialog);
    ok->setObjectName(QStringLiteral("developerModeOk"));
    ok->setProperty("variant", QStringLiteral("text"));
    // Enter in the field presses OK, so both check the entry through the one path below (a second handler on the
    // field's Enter would check the same entry twice and count a wrong one double).
    cancel->setAutoDefault(false);
    ok->setAutoDefault(false);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    outer->addLayout(buttons);

    const auto check = [dialog, field, error, &devSwitch] {
        // The entry goes to the switch and nowhere else: not into a log, not into a message.
        switch (devSwitch.submitPassword(field->text())) {
            case DeveloperModeSwitch::Entry::Accepted:
                dialog->accept();
                return;
            case DeveloperModeSwitch::Entry::Wrong:
                error->setText(AppLocalizations::of(dialog).devModeWrongPassword());
                break;
            case DeveloperModeSwitch::Entry::TooSoon:
                error->setText(AppLocalizations::of(dialog).devModeTooManyAttempts(
                    QString::number(devSwitch.waitBeforeNextEntry().count())));
                break;
        }
        error->show();
        field->selectAll();
        field->setFocus();
    };
    QObject::connect(ok, &QPushButton::clicked, dialog, check);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    dialog->resize(std::max(dialog->sizeHint().width(), 360), dialog->sizeHint().height());
    field->setFocus();
    return dialog;
}

QCoro::Task<void> promptDeveloperMode(QPointer<QWidget> screen, DeveloperModeSwitch& devSwitch) {
    if (!screen) co_return;
    QDialog* dialog = makeDeveloperModeDialog(screen, devSwitch);
    auto waiting = openUntilGone(dialog);
    const bool accepted = co_await waiting;
    // The switch may have gone with the screen.
    if (!accepted || !screen) co_return;
    devSwitch.switchOn();
    AppToast::show(screen, AppLocalizations::of(screen).devModeEnabled(), kEnabledDuration, ToastType::success);
}

}  // namespace tovaka
