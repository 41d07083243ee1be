/*
 * Turns back keys and the mouse back button reaching a screen or its window into one back step.
 * The constructor filters the screen's events and, through watchWindow, those of its top-level
 * window; the window is checked again on each ParentChange of the screen. A back event goes to
 * handleBack, which runs the screen's onBack action when one is set. Without one, and outside
 * guided mode, askToExit opens a single exit dialog. Accepting it starts the coroutine
 * exitUnlessGuided, which asks the guided-mode service again before closing the application.
 */
#include "presentation/widgets/back_intercept.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "core/localization/app_localizations.h"
#include "data/services/guided_mode_service.h"

namespace tovaka {

// Parented to the screen so it is deleted with it; watchWindow runs at once because the screen may
// already sit in its window.
BackIntercept::BackIntercept(QWidget* screen, GuidedModeService* guidedMode, Action closeApplication, Action onBack)
    : QObject(screen),
      screen_(screen),
      guidedMode_(guidedMode),
      closeApplication_(std::move(closeApplication)),
      onBack_(std::move(onBack)) {
    setObjectName(QStringLiteral("backIntercept"));
    screen_->installEventFilter(this);
    watchWindow();
}

BackIntercept::~BackIntercept() {
    if (!dialog_) return;
    // Later, not now: the screen may be going away inside one of the dialog's own signals.
    dialog_->hide();
    dialog_->deleteLater();
}

// Auto-repeated keys are ignored, so holding a key gives one back step, and the keypad flag is
// masked off. Key_Back counts with any modifiers, Escape only alone, and Left only with exactly
// Alt, so Ctrl+Alt+Left is not a back event.
bool BackIntercept::isBackEvent(const QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->isAutoRepeat()) return false;
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if (key->key() == Qt::Key_Back) return true;
            if (key->key() == Qt::Key_Escape) return modifiers == Qt::NoModifier;
            return key->key() == Qt::Key_Left && modifiers == Qt::AltModifier;
        }
        case QEvent::MouseButtonPress:
            return static_cast<const QMouseEvent*>(event)->button() == Qt::BackButton;
        default:
            return false;
    }
}

// ParentChange is handled before anything else so the watched window is current. A back event on
// the screen is consumed by returning true, so it goes no further.
bool BackIntercept::eventFilter(QObject* watched, QEvent* event) {
    if (watched == screen_ && event->type() == QEvent::ParentChange) watchWindow();
    if (!isBackEvent(event)) return QObject::eventFilter(watched, event);
    if (watched == screen_) {
        handleBack();
        return true;
    }
    // The window sees what nothing inside the screen took: the back action while the focus is elsewhere.
    if (watched == window_ && window_ != screen_ && screen_->isVisible() && !hasVisibleInnerIntercept()) {
        handleBack();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The window is filtered only when it differs from the screen, because a screen that is its own
// window already gets every event through the screen filter. The old window's filter is removed so
// a reparented screen stops reacting to its former window.
void BackIntercept::watchWindow() {
    QWidget* window = screen_->window();
    if (window == window_) return;
    if (window_ && window_ != screen_) window_->removeEventFilter(this);
    window_ = window;
    if (window_ != screen_) window_->installEventFilter(this);
}

// findChildren searches at every depth, so an intercept on any screen nested inside this one
// counts. While such a nested screen is visible, the window-level back event is left to that
// intercept.
bool BackIntercept::hasVisibleInnerIntercept() const {
    const QList<BackIntercept*> inner = screen_->findChildren<BackIntercept*>();
    return std::any_of(inner.begin(), inner.end(),
                       [this](const BackIntercept* other) { return other != this && other->screen_->isVisible(); });
}

// onBack runs even in guided mode; without it, guided mode makes back do nothing.
void BackIntercept::handleBack() {
    if (onBack_) {
        onBack_();
        return;
    }
    if (guidedMode_ && guidedMode_->active()) return;
    askToExit();
}

// Returns while a dialog is open, so repeated back presses never stack dialogs. dialog_ is a
// QPointer and becomes null once the dialog is deleted. open() is window-modal and returns at
// once.
void BackIntercept::askToExit() {
    if (dialog_) return;
    const AppLocalizations& l10n = AppLocalizations::of(screen_);
    auto* dialog = new QDialog(screen_->window());
    dialog->setObjectName(QStringLiteral("exitAppDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setLayoutDirection(screen_->layoutDirection());
    dialog->setLocale(screen_->locale());
    dialog->setWindowTitle(l10n.backExitTitle());

    auto* title = new QLabel(l10n.backExitTitle(), dialog);
    title->setObjectName(QStringLiteral("exitAppDialogTitle"));
    title->setProperty("role", QStringLiteral("dialogTitle"));
    title->setWordWrap(true);

    auto* cancel = new QPushButton(l10n.commonCancel(), dialog);
    cancel->setObjectName(QStringLiteral("exitAppCancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* exit = new QPushButton(l10n.commonExit(), dialog);
    exit->setObjectName(QStringLiteral("exitAppExitButton"));
    exit->setProperty("variant", QStringLiteral("filled"));
    exit->setDefault(true);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(exit, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(24);
    layout->addWidget(title);
    layout->addLayout(buttons);

    // The coroutine gets a QPointer so it can tell whether this intercept was deleted while it
    // waited; the returned task is dropped and runs on its own.
    connect(dialog, &QDialog::accepted, this, [this] { exitUnlessGuided(QPointer<BackIntercept>(this)); });
    dialog_ = dialog;
    dialog->open();
}

// Asks the service again because guided mode may have started while the dialog was open. A failing
// query counts as not guided, so the app still closes. After the await, self is checked again
// because the screen may have gone in the meantime.
QCoro::Task<void> BackIntercept::exitUnlessGuided(QPointer<BackIntercept> self) {
    bool guided = false;
    if (self->guidedMode_) {
        try {
            auto asked = self->guidedMode_->isActive();
            guided = co_await asked;
        } catch (const std::exception&) {
            guided = false;
        }
        if (!self) co_return;
    }
    if (!guided && self->closeApplication_) self->closeApplication_();
}

}  // namespace tovaka
