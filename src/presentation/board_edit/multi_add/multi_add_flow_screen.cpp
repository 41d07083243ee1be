/*
 * Builds the full-window multi-add page and keeps it in step with a MultiAddFlowState. Each
 * changed signal runs onChanged, which swaps in a view for a new step or refreshes the one shown,
 * then resets the title, the primary button's text and the enabled state of both buttons. The
 * arrow, Back and the escape or back key call the state's back(), and the primary button calls its
 * next(); the state's other signals become toasts or are passed on. openMultiAddFlow shows a page
 * over the host's window and waits, through waitForFlow and a MultiAddFlowEnd, for the page's
 * answer or its destruction.
 */
#include "presentation/board_edit/multi_add/multi_add_flow_screen.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "presentation/board_edit/multi_add/multi_add_overflow_step.h"
#include "presentation/board_edit/multi_add/multi_add_picker_step.h"
#include "presentation/board_edit/multi_add/multi_add_words_step.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

MultiAddFlowScreen::MultiAddFlowScreen(MultiAddPageServices services, MultiAddInput input, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("multiAddFlowScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // The state is a child of the page, so it is deleted with it. It takes the flow services from
    // services_, which already holds the moved-in argument.
    state_ = new MultiAddFlowState(std::move(input), services_.flow, this);
    const AppLocalizations& texts = AppLocalizations::of(parent);
    const AppPalette& colors = AppPaletteContext::colors(parent);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setProperty("role", QStringLiteral("appBar"));
    bar->setFixedHeight(64);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    arrow_ = new QToolButton(bar);
    arrow_->setObjectName(QStringLiteral("multiAddBackArrow"));
    // The arrow points toward the reading start.
    arrow_->setIcon(services_.pictures.icons.icon(
        layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"),
        colors.textPrimary));
    arrow_->setIconSize(QSize(24, 24));
    arrow_->setAutoRaise(true);
    arrow_->setToolTip(texts.commonBack());
    // The arrow, the Back button and the escape or back key all call the same back(). On a later
    // step it goes one step back; on the first step it may end the flow.
    connect(arrow_, &QToolButton::clicked, this, [this] { state_->back(); });
    barRow->addWidget(arrow_);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("multiAddTitle"));
    title_->setProperty("role", QStringLiteral("appBarTitle"));
    barRow->addWidget(title_, 1);
    column->addWidget(bar);

    // Holds only the current step's view, which showStep swaps. The stretch gives it all the
    // height between the bar and the buttons.
    stepHost_ = new QWidget(this);
    auto* hostLayout = new QVBoxLayout(stepHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stepHost_, 1);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("multiAddButtons"));
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 8, 16, 12);
    back_ = new QPushButton(texts.commonBack(), bottom);
    back_->setObjectName(QStringLiteral("multiAddBack"));
    back_->setProperty("variant", QStringLiteral("text"));
    connect(back_, &QPushButton::clicked, this, [this] { state_->back(); });
    bottomRow->addWidget(back_);
    bottomRow->addStretch(1);
    primary_ = new QPushButton(bottom);
    primary_->setObjectName(QStringLiteral("multiAddPrimary"));
    connect(primary_, &QPushButton::clicked, this, [this] { state_->next(); });
    bottomRow->addWidget(primary_);
    column->addWidget(bottom);

    // The stored callback holds a guarded pointer, not this, because the page may be gone by the
    // time the state awaits it. confirmLeave then answers false.
    QPointer<MultiAddFlowScreen> self(this);
    state_->setConfirmLeave([self]() { return confirmLeave(self); });
    connect(state_, &MultiAddFlowState::changed, this, &MultiAddFlowScreen::onChanged);
    connect(state_, &MultiAddFlowState::pickLimitReached, this, [this] {
        AppToast::show(this, AppLocalizations::of(this).text(MessageId::multiAddLimit), ToastType::info);
    });
    connect(state_, &MultiAddFlowState::galleryPhotosFailed, this, [this](int count) {
        AppToast::show(this, AppLocalizations::of(this).plural(PluralMessageId::multiAddUploadFailed, count),
                       ToastType::error);
    });
    connect(state_, &MultiAddFlowState::confirmFailed, this, [this](const QString& detail) {
        AppToast::show(this, AppLocalizations::of(this).text(MessageId::multiAddError, {detail}), ToastType::error);
    });
    connect(state_, &MultiAddFlowState::finished, this, &MultiAddFlowScreen::finished);

    // With a parent, the page covers the parent's whole rect, and eventFilter keeps it that way on
    // each resize. Without one, it keeps its own geometry.
    if (parent != nullptr) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // shownStep_ starts empty, so this first call always builds the first step's view before it
    // fills in the title and buttons.
    onChanged();
}

QString MultiAddFlowScreen::title() const { return title_->text(); }

void MultiAddFlowScreen::onChanged() {
    // A new step gets a new view. While the step stays the same, the shown view is only refreshed,
    // so it is kept rather than rebuilt.
    if (shownStep_ != state_->step()) {
        showStep();
    } else if (auto* picker = qobject_cast<MultiAddPickerStep*>(step_)) {
        picker->refresh();
    } else if (auto* words = qobject_cast<MultiAddWordsStep*>(step_)) {
        words->refresh();
    } else if (auto* overflow = qobject_cast<MultiAddOverflowStep*>(step_)) {
        overflow->refresh();
    }
    const AppLocalizations& texts = AppLocalizations::of(this);
    switch (state_->step()) {
        case MultiAddStep::pick:
            title_->setText(texts.text(MessageId::multiAddPickTitle));
            primary_->setText(texts.text(MessageId::multiAddContinue));
            break;
        case MultiAddStep::words:
            title_->setText(texts.text(MessageId::multiAddWordsTitle));
            primary_->setText(
                texts.text(state_->wordsStepAddsDirectly() ? MessageId::multiAddAdd : MessageId::multiAddContinue));
            break;
        case MultiAddStep::overflow:
            title_->setText(texts.text(MessageId::multiAddOverflowTitle));
            primary_->setText(texts.text(MessageId::multiAddAdd));
            break;
    }
    // Both buttons are off while the state is busy confirming. primaryEnabled() also needs a pick
    // on the first step and no overflow on the last.
    primary_->setEnabled(state_->primaryEnabled());
    back_->setEnabled(!state_->isBusy());
}

void MultiAddFlowScreen::showStep() {
    shownStep_ = state_->step();
    // The old view is hidden at once and deleted from the event loop, so any of its own code still
    // running when the state changed can finish first.
    if (step_ != nullptr) {
        step_->hide();
        step_->deleteLater();
    }
    switch (state_->step()) {
        case MultiAddStep::pick:
            step_ = new MultiAddPickerStep(services_.pictures, services_.images, *state_, stepHost_);
            break;
        case MultiAddStep::words:
            step_ = new MultiAddWordsStep(services_.pictures, services_.images, *state_, stepHost_);
            break;
        case MultiAddStep::overflow:
            step_ = new MultiAddOverflowStep(services_.pictures, *state_, stepHost_);
            break;
    }
    stepHost_->layout()->addWidget(step_);
    step_->show();
}

// Static, with a guarded pointer, because the state runs it through the stored callback. A page
// that is already gone gives false, so the flow stays put.
QCoro::Task<bool> MultiAddFlowScreen::confirmLeave(QPointer<MultiAddFlowScreen> self) {
    if (!self) co_return false;
    const AppLocalizations& texts = AppLocalizations::of(self);
    QDialog* dialog =
        createScreenDialog(self, QStringLiteral("multiAddLeaveDialog"), texts.text(MessageId::multiAddLeaveTitle));
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(texts.text(MessageId::multiAddLeaveTitle), dialog);
    title->setProperty("role", QStringLiteral("dialogTitle"));
    layout->addWidget(title);
    auto* body = new QLabel(texts.text(MessageId::multiAddLeaveText), dialog);
    body->setWordWrap(true);
    layout->addWidget(body);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(texts.commonCancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("multiAddLeaveCancel"));
    QPushButton* leave = buttons->addButton(texts.text(MessageId::multiAddLeave), QDialogButtonBox::AcceptRole);
    leave->setObjectName(QStringLiteral("multiAddLeaveConfirm"));
    // Leave accepts the dialog and Cancel rejects it. What openUntilGone yields for that ending
    // becomes the answer given to the state.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    auto waiting = openUntilGone(dialog);
    const bool accepted = co_await waiting;
    co_return accepted;
}

// Escape and the system back key are handled here and never passed to QWidget::keyPressEvent, so
// all they do is step back.
void MultiAddFlowScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        state_->back();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MultiAddFlowScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

MultiAddFlowEnd::MultiAddFlowEnd(MultiAddFlowScreen* screen) {
    // Whichever comes first ends the wait: the flow's answer, or the page going away with its window.
    connect(screen, &MultiAddFlowScreen::finished, this, &MultiAddFlowEnd::ended, Qt::QueuedConnection);
    // Both connections are queued, so ended fires from the event loop and not in the middle of the
    // page's emit or destructor. A queued call that arrives after end is gone with the coroutine
    // is dropped.
    connect(
        screen, &QObject::destroyed, this, [this] { emit ended(std::nullopt); }, Qt::QueuedConnection);
}

namespace {

QCoro::Task<std::optional<MultiAddResult>> waitForFlow(MultiAddFlowScreen* screen) {
    // end lives in the coroutine frame, so it listens for the whole wait and is destroyed when the
    // wait returns.
    MultiAddFlowEnd end(screen);
    QPointer<MultiAddFlowScreen> page(screen);
    // The awaited value is the argument of the first ended: the page's result, or nullopt when the
    // page was destroyed.
    auto ending = qCoro(&end, &MultiAddFlowEnd::ended);
    std::optional<MultiAddResult> result = co_await ending;
    // The page may already be destroyed when the wait ends; otherwise it is deleted from the event
    // loop.
    if (page) page->deleteLater();
    co_return result;
}

}  // namespace

QCoro::Task<std::optional<MultiAddResult>> openMultiAddFlow(QWidget* host, MultiAddPageServices services,
                                                            MultiAddInput input) {
    // Placed on the host's top-level window so the page covers it. A null host gives a page with
    // no parent and no size tracking.
    QWidget* window = host != nullptr ? host->window() : nullptr;
    auto* screen = new MultiAddFlowScreen(std::move(services), std::move(input), window);
    screen->show();
    screen->raise();
    screen->setFocus();
    auto waiting = waitForFlow(screen);
    auto result = co_await waiting;
    co_return result;
}

}  // namespace tovaka
