/*
 * Runs the four developer tools of the home screen and builds their app-bar buttons and the
 * full-reset question. A click calls a HomeDeveloperTools method, which hands a copy of its
 * services and a QPointer to the screen to a free coroutine. After each await the coroutine checks
 * that pointer before it touches the screen, and it reports through toasts. An export failure is
 * only logged, a seeding failure is logged and shown, and a reset failure is shown. The debug log
 * opens its dialog directly.
 */
#include "presentation/home/developer_tools.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/developer_tool_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/all_boards_export_service.h"
#include "data/services/database_reset_service.h"
#include "platform/share_service.h"
#include "presentation/home/debug_log_dialog.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// "Error: <text>": the same words for every tool, kept under the reset's name.
void showError(QWidget* screen, const QString& failure) {
    AppToast::show(screen, AppLocalizations::of(screen).databaseResetFailed(failure), ToastType::error);
}

// The actions run on a copy of the services, in free coroutines: the tools object (and the screen) may go while
// an action waits.
QCoro::Task<void> runExport(HomeDeveloperToolsServices services, QPointer<QWidget> screen) {
    QString path;
    try {
        // An empty activeAccountId function counts as signed out: no account id is passed.
        auto writing = services.exporter.writeExport(services.activeAccountId ? services.activeAccountId()
                                                                              : std::optional<QString>());
        path = co_await writing;
    } catch (...) {
        qCWarning(lcUi).noquote() << "[DevTools] export of all boards failed:"
                                  << describeError(std::current_exception());
        co_return;
    }
    // The share sheet is opened only while the screen still exists; a file written after the
    // screen went is not shared.
    if (!screen) co_return;
    try {
        auto sharing = services.share.shareFiles(QStringList{path}, QString());
        const bool shared = co_await sharing;
        // A share that completes but returns false is only logged, like one that throws.
        if (!shared) qCWarning(lcUi) << "[DevTools] the share sheet did not take the export";
    } catch (...) {
        qCWarning(lcUi).noquote() << "[DevTools] sharing the export failed:" << describeError(std::current_exception());
    }
}

QCoro::Task<void> runSeed(HomeDeveloperToolsServices services, QPointer<QWidget> screen) {
    std::optional<QString> failure;
    try {
        auto seeding = services.seedKeyboard();
        // The sync starts only after the keyboard board is seeded; an exception in either step
        // skips the rest and lands in the catch.
        co_await seeding;
        auto syncing = services.syncBuiltinBoards();
        const SyncReport report = co_await syncing;
        // The sync keeps going past a failed entry and only counts it: a partial fetch is not "updated".
        if (report.failed > 0) failure = report.toString();
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    // Logged before the screen check, so a failure is recorded even when no screen is left to show
    // it.
    if (failure) qCWarning(lcUi).noquote() << "[DevTools] seeding the built-in boards failed:" << *failure;
    if (!screen) co_return;
    if (failure) {
        showError(screen, *failure);
        co_return;
    }
    AppToast::show(screen, AppLocalizations::of(screen).builtinBoardsUpdated(), ToastType::success);
}

QCoro::Task<void> runReset(HomeDeveloperToolsServices services, QPointer<QWidget> screen) {
    if (!screen) co_return;
    auto asking = confirmFullReset(screen, services.icons);
    const bool confirmed = co_await asking;
    // A confirmation that arrives after the screen went deletes nothing.
    if (!confirmed || !screen) co_return;
    // Runs synchronously; an empty optional means success, otherwise it holds the text put into
    // the error toast.
    const std::optional<QString> failure = services.databaseReset.deleteDatabaseFiles();
    if (!screen) co_return;
    if (failure) {
        showError(screen, *failure);
        co_return;
    }
    AppToast::show(screen, AppLocalizations::of(screen).databaseResetDone(), ToastType::success);
}

// One flat app-bar button, its label beside a 22-pixel icon tinted in the tool's colour; the label
// is also its accessible name.
QToolButton* toolButton(const QString& objectName, const QString& label, const QString& icon, const QColor& color,
                        const AppIcons& icons, QWidget* screen) {
    auto* button = new QToolButton(screen);
    button->setObjectName(objectName);
    button->setText(label);
    button->setAccessibleName(label);
    button->setIcon(icons.icon(icon, color));
    button->setIconSize(QSize(22, 22));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

HomeDeveloperTools::HomeDeveloperTools(HomeDeveloperToolsServices services) : services_(std::move(services)) {}

QCoro::Task<void> HomeDeveloperTools::exportAll(QPointer<QWidget> screen) { return runExport(services_, screen); }

QCoro::Task<void> HomeDeveloperTools::seedBuiltinBoards(QPointer<QWidget> screen) { return runSeed(services_, screen); }

void HomeDeveloperTools::showDebugLog(QWidget* screen) {
    // Not awaited: open() returns at once with the dialog window-modal, and the dialog deletes
    // itself when closed, so no pointer is kept here.
    auto* dialog = new DebugLogDialog(services_.debugLog, services_.icons, screen);
    dialog->open();
}

QCoro::Task<void> HomeDeveloperTools::resetDatabase(QPointer<QWidget> screen) { return runReset(services_, screen); }

namespace {

// The error colour tints the warning icon, the title, the warning text and the confirm button's
// background. The confirm button's text uses onPrimary so it stays readable on that red.
QDialog* buildFullResetDialog(QWidget* parent, const AppIcons* icons) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QDialog* dialog = createScreenDialog(parent, QStringLiteral("fullResetDialog"), l10n.fullResetTitle());
    const QColor red = AppPaletteContext::colors(dialog).error;
    const QString redText = QStringLiteral("color: %1;").arg(red.name(QColor::HexArgb));

    auto* outer = new QVBoxLayout(dialog);
    auto* heading = new QHBoxLayout;
    // Without icons the heading holds only the title.
    if (icons) {
        auto* warning = new QLabel(dialog);
        warning->setObjectName(QStringLiteral("fullResetIcon"));
        // 28 logical pixels drawn at the dialog's device pixel ratio, so the icon stays sharp on
        // high-density screens.
        warning->setPixmap(icons->pixmap(QStringLiteral("warning"), red, 28, dialog->devicePixelRatioF()));
        heading->addWidget(warning);
    }
    auto* title = new QLabel(l10n.fullResetTitle(), dialog);
    title->setObjectName(QStringLiteral("fullResetTitle"));
    title->setProperty("role", QStringLiteral("dialogTitle"));
    title->setStyleSheet(redText);
    // Stretch factor 1 gives the title the room left beside the icon.
    heading->addWidget(title, 1);
    outer->addLayout(heading);

    auto* warningText = new QLabel(l10n.fullResetWarning(), dialog);
    warningText->setObjectName(QStringLiteral("fullResetWarning"));
    warningText->setAlignment(Qt::AlignCenter);
    warningText->setWordWrap(true);
    warningText->setStyleSheet(redText);
    QFont bold = warningText->font();
    bold.setWeight(QFont::DemiBold);
    warningText->setFont(bold);
    outer->addWidget(warningText);
    auto* detail = new QLabel(l10n.fullResetDetail(), dialog);
    detail->setObjectName(QStringLiteral("fullResetDetail"));
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    outer->addWidget(detail);

    auto* cancel = new QPushButton(l10n.commonCancel(), dialog);
    cancel->setObjectName(QStringLiteral("fullResetCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* confirm = new QPushButton(l10n.fullResetAction(), dialog);
    confirm->setObjectName(QStringLiteral("fullResetConfirm"));
    const AppPalette& colors = AppPaletteContext::colors(dialog);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; }")
                               .arg(red.name(QColor::HexArgb), colors.onPrimary.name(QColor::HexArgb)));
    // Nothing this destructive happens on Enter.
    cancel->setDefault(true);
    // Confirm must not become the default when it gets focus either, or Enter after a Tab to it
    // would start the reset.
    confirm->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    outer->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // At least 420 pixels wide so the wrapped, centred texts have room; the height is what the
    // layout asks.
    dialog->resize(std::max(dialog->sizeHint().width(), 420), dialog->sizeHint().height());
    return dialog;
}

}  // namespace

QCoro::Task<bool> confirmFullReset(QWidget* parent, const AppIcons* icons) {
    QDialog* dialog = buildFullResetDialog(parent, icons);
    auto waiting = openUntilGone(dialog);
    // True only when the dialog ended accepted, which only the confirm button does.
    const bool accepted = co_await waiting;
    co_return accepted;
}

QList<QAbstractButton*> makeDeveloperToolButtons(HomeDeveloperTools& tools, QWidget* screen, const AppIcons& icons) {
    const AppLocalizations& l10n = AppLocalizations::of(screen);
    // Only the reset button takes the palette's error colour; the other three use fixed tool
    // colours.
    const QColor red = AppPaletteContext::colors(screen).error;
    QToolButton* exportAll =
        toolButton(QStringLiteral("dev-export-all"), l10n.devToolExportAll(), QStringLiteral("download"),
                   QColor::fromRgba(developer_tool_colors::exportAll), icons, screen);
    QToolButton* seed = toolButton(QStringLiteral("dev-seed-boards"), l10n.devToolBoards(), QStringLiteral("dashboard"),
                                   QColor::fromRgba(developer_tool_colors::seedBoards), icons, screen);
    QToolButton* log = toolButton(QStringLiteral("dev-log"), l10n.devToolLog(), QStringLiteral("bug_report"),
                                  QColor::fromRgba(developer_tool_colors::debugLog), icons, screen);
    QToolButton* reset = toolButton(QStringLiteral("dev-reset-db"), l10n.devToolResetDb(),
                                    QStringLiteral("delete_forever"), red, icons, screen);

    // One guard for all four handlers: the coroutines get it and can see when the screen is gone.
    // The connections themselves end with the screen, their context object.
    const QPointer<QWidget> guard(screen);
    QObject::connect(exportAll, &QToolButton::clicked, screen, [&tools, guard] { tools.exportAll(guard); });
    QObject::connect(seed, &QToolButton::clicked, screen, [&tools, guard] { tools.seedBuiltinBoards(guard); });
    QObject::connect(log, &QToolButton::clicked, screen, [&tools, guard] {
        // The dialog needs a live parent, so the click does nothing once the screen is gone.
        if (guard) tools.showDebugLog(guard);
    });
    // The returned tasks are dropped, so a click starts its action without waiting for it to
    // finish.
    QObject::connect(reset, &QToolButton::clicked, screen, [&tools, guard] { tools.resetDatabase(guard); });
    return {exportAll, seed, log, reset};
}

}  // namespace tovaka
