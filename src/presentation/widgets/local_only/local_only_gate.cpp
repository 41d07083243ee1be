/*
 * Turns a refusal from LocalOnlySync into an explanation for the user. ensureCloudAllowedOrExplain
 * awaits the cloud check and catches only LocalOnlyException, keeping whether the refusal was for
 * the device or for boards. On a refusal, buildBlocked assembles the dialog and
 * showLocalOnlyBlocked waits for it through openUntilGone. A QPointer follows the screen across
 * each await, because it can be deleted while the coroutine is suspended.
 */
#include "presentation/widgets/local_only/local_only_gate.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "data/services/board_sync_local_only.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

constexpr int kGateIconSize = 48;
constexpr int kGateWidth = 420;

// `device` picks the body text: the device wording when true, the boards wording otherwise. The
// title string serves both as the window title and as the label inside the card.
QDialog* buildBlocked(QWidget* parent, const AppIcons& icons, bool device) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QDialog* dialog =
        createScreenDialog(parent, QStringLiteral("localOnlyBlockedDialog"), l10n.localOnlyBlockedTitle());
    dialog->setMinimumWidth(kGateWidth);

    auto* icon = new QLabel(dialog);
    icon->setObjectName(QStringLiteral("localOnlyBlockedIcon"));
    icon->setAlignment(Qt::AlignCenter);
    // Drawn in the palette's warning colour at 48 logical pixels and scaled by the parent's device
    // pixel ratio, or by 1.0 when there is no parent.
    icon->setPixmap(icons.pixmap(QStringLiteral("phone_lock"), AppPaletteContext::colors(parent).warning, kGateIconSize,
                                 parent ? parent->devicePixelRatioF() : 1.0));

    auto* title = new QLabel(l10n.localOnlyBlockedTitle(), dialog);
    title->setObjectName(QStringLiteral("localOnlyBlockedTitle"));
    title->setProperty("role", QStringLiteral("dialogTitle"));
    // Plain text, so a localized string is never read as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);

    auto* body = new QLabel(device ? l10n.localOnlyBlockedDevice() : l10n.localOnlyBlockedBoards(), dialog);
    body->setObjectName(QStringLiteral("localOnlyBlockedBody"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);

    auto* close = new QPushButton(l10n.commonClose(), dialog);
    close->setObjectName(QStringLiteral("localOnlyBlockedClose"));
    close->setProperty("variant", QStringLiteral("filled"));
    close->setDefault(true);
    // Closing accepts the dialog, but showLocalOnlyBlocked does not read the result.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addLayout(buttons);
    return dialog;
}

}  // namespace

QCoro::Task<> showLocalOnlyBlocked(QWidget* parent, const AppIcons& icons, bool device) {
    QDialog* dialog = buildBlocked(parent, icons, device);
    auto closed = openUntilGone(dialog);
    co_await closed;
}

QCoro::Task<bool> ensureCloudAllowedOrExplain(QWidget* screen, LocalOnlySync& localOnly, const AppIcons& icons,
                                              QStringList boardIds) {
    QPointer<QWidget> guard(screen);
    // Empty means the check passed. A value means it was refused, and holds true for a
    // whole-device refusal and false for a board refusal.
    std::optional<bool> refusedForDevice;
    try {
        auto check = localOnly.ensureCloudAllowed(boardIds);
        co_await check;
    } catch (const LocalOnlyException& refused) {
        refusedForDevice = refused.device();
    }
    if (!refusedForDevice) co_return true;
    // If the screen was deleted during the check, nothing is shown and the answer is still false.
    if (!guard) co_return false;
    auto explained = showLocalOnlyBlocked(guard, icons, *refusedForDevice);
    co_await explained;
    co_return false;
}

}  // namespace tovaka
