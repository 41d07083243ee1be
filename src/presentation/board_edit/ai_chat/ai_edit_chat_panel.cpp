/*
 * The AI edit chat drawn as a dimmed layer over its whole parent, with a card placed under the
 * anchor rectangle. The constructor builds a fixed set of rows inside the card: title, message
 * list, typing row, applying row, max-length row and input row. After that, rebuild() recreates
 * the message bubbles from `view_`, shows or hides rows by `loading_` and `view_.isExecuting`, and
 * ends in placeCard(), which sizes the card. submit() hands the user's text to the host through
 * onAddMessage, numbers the request, and lets send() await onSend. A reply is kept only while
 * `activeRequest_` still holds that number, so cancelLoading() or a later request makes it vanish.
 * The host pushes every change back through setView(), and each setView() rebuilds the list.
 */
#include "presentation/board_edit/ai_chat/ai_edit_chat_panel.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/localization/app_localizations.h"
#include "core/theme/ai_chat_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/utils/text_script.h"
#include "data/services/reply_limits.h"
#include "presentation/board_edit/ai_chat/ai_chat_bubbles.h"
#include "presentation/board_edit/directional_icons.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Card bounds in pixels. The card is at most 588 wide and sits kEdge from the window's sides and
// top. Its height cap is clamped between kMinHeight and kMaxHeight. The entry animation runs for
// kEntryMs.
constexpr int kMaxCardWidth = 588;
constexpr int kEdge = 8;
constexpr int kMinHeight = 200;
constexpr int kMaxHeight = 600;
constexpr int kEntryMs = 200;

// An auto-raised button with its text beside the icon, tinted in the secondary text colour. With
// no icon set it carries only the icon step's absence: the text alone.
QToolButton* iconButton(const QString& objectName, const QString& icon, const AppIcons* icons, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (icons) button->setIcon(icons->icon(icon, AppPaletteContext::colors(parent).textSecondary));
    return button;
}

// The failure of a request as the chat tells it; these notices become part of the history.
QString failureNotice(const std::exception_ptr& failure, const AppLocalizations& l10n) {
    // Rethrowing is what lets the catch clauses sort the failure by its type.
    try {
        std::rethrow_exception(failure);
    } catch (const BoardEditException& e) {
        // Being transient is tested first, so a transient failure reads as offline even when it
        // also carries a reply limit.
        if (e.isTransient()) return l10n.text(MessageId::aiChatOffline);
        // A reply past the program's bounds says which, in the language of the screen.
        if (e.replyLimit()) return replyLimitMessage(l10n, *e.replyLimit());
        return l10n.text(MessageId::aiChatError, {e.message()});
    } catch (...) {
    }
    // Any other exception ends here, and so does the runtime_error send() throws when onSend is
    // unset; all of them give the generic notice.
    return l10n.text(MessageId::aiChatUnexpected);
}

}  // namespace

AiEditChatPanel::AiEditChatPanel(QRect anchor, AiEditChatPanelCallbacks callbacks, const AppIcons* icons,
                                 const NeutralTextLanguage& neutralText, QPixmap mascot, QWidget* parent)
    : QWidget(parent),
      anchor_(anchor),
      callbacks_(std::move(callbacks)),
      icons_(icons),
      neutralText_(neutralText),
      mascot_(std::move(mascot)) {
    setObjectName(QStringLiteral("aiEditChatPanel"));
    // Qt paints no background under the panel; paintEvent lays the scrim over the whole area
    // itself.
    setAttribute(Qt::WA_NoSystemBackground);
    const AppPalette& colors = AppPaletteContext::colors(this);

    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("aiChatCard"));
    card_->setStyleSheet(
        QStringLiteral("QFrame#aiChatCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(colors.card.name(), colors.border.name()));
    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(12, 8, 12, 12);
    cardLayout->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    close_ = iconButton(QStringLiteral("aiChatClose"), QStringLiteral("close"), icons_, card_);
    close_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(close_, &QToolButton::clicked, this, [this] {
        if (callbacks_.onClose) callbacks_.onClose();
    });
    top->addWidget(close_);
    cardLayout->addLayout(top);

    scroll_ = new QScrollArea(card_);
    scroll_->setObjectName(QStringLiteral("aiChatScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The card's own colour shows through the list.
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea#aiChatScroll, QWidget#aiChatContent { background: transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget() below hands it to the scroll area.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("aiChatContent"));
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 4, 0);
    contentLayout->setSpacing(6);

    auto* titleRow = new QHBoxLayout;
    title_ = new QLabel(content_);
    title_->setObjectName(QStringLiteral("aiChatTitle"));
    title_->setWordWrap(true);
    QFont titleFont = AppTheme::font(TextRole::titleMedium);
    title_->setFont(titleFont);
    titleRow->addWidget(title_, 1);
    newChat_ = iconButton(QStringLiteral("aiChatNewChat"), QStringLiteral("refresh"), icons_, content_);
    connect(newChat_, &QToolButton::clicked, this, [this] {
        if (callbacks_.onNewChat) callbacks_.onNewChat();
    });
    titleRow->addWidget(newChat_, 0, Qt::AlignTop);
    contentLayout->addLayout(titleRow);
    examples_ = new QLabel(content_);
    examples_->setObjectName(QStringLiteral("aiChatExamples"));
    examples_->setWordWrap(true);
    examples_->setFont(AppTheme::font(TextRole::bodySmall));
    examples_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
    contentLayout->addWidget(examples_);

    // The host whose layout rebuild() empties and refills with one bubble per message.
    auto* messages = new QWidget(content_);
    messagesLayout_ = new QVBoxLayout(messages);
    messagesLayout_->setContentsMargins(0, 0, 0, 0);
    messagesLayout_->setSpacing(4);
    contentLayout->addWidget(messages);

    loadingRow_ = new QWidget(content_);
    auto* loading = new QHBoxLayout(loadingRow_);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->addWidget(new TypingIndicator(loadingRow_));
    loadingCancel_ = iconButton(QStringLiteral("aiChatCancelLoading"), QStringLiteral("close"), icons_, loadingRow_);
    connect(loadingCancel_, &QToolButton::clicked, this, &AiEditChatPanel::cancelLoading);
    loading->addWidget(loadingCancel_);
    loading->addStretch(1);
    contentLayout->addWidget(loadingRow_);

    // The applying row: mascot indicator with the progress label under it. Its cancel button calls
    // onClose, not cancelLoading, so while a batch runs, "Cancel" is the host's close.
    executingRow_ = new QWidget(content_);
    auto* executing = new QHBoxLayout(executingRow_);
    executing->setContentsMargins(0, 0, 0, 0);
    auto* applying = new QVBoxLayout;
    applying->addWidget(new MiniLoadingIndicator(mascot_, executingRow_), 0, Qt::AlignLeading);
    progressLabel_ = new QLabel(executingRow_);
    progressLabel_->setObjectName(QStringLiteral("aiChatProgress"));
    progressLabel_->setTextFormat(Qt::PlainText);
    QFont progressFont = AppTheme::font(TextRole::bodySmall);
    progressFont.setItalic(true);
    progressLabel_->setFont(progressFont);
    applying->addWidget(progressLabel_);
    executing->addLayout(applying);
    executingCancel_ =
        iconButton(QStringLiteral("aiChatCancelExecuting"), QStringLiteral("close"), icons_, executingRow_);
    connect(executingCancel_, &QToolButton::clicked, this, [this] {
        if (callbacks_.onClose) callbacks_.onClose();
    });
    executing->addWidget(executingCancel_, 0, Qt::AlignBottom);
    executing->addStretch(1);
    contentLayout->addWidget(executingRow_);
    // The trailing stretch keeps the rows at the top when the content is shorter than the
    // viewport.
    contentLayout->addStretch(1);
    scroll_->setWidget(content_);
    cardLayout->addWidget(scroll_, 1);

    // The max-length row and the input row are never both visible; rebuild() picks one by
    // `view_.isAtMaxLength`.
    maxRow_ = new QWidget(card_);
    auto* max = new QHBoxLayout(maxRow_);
    max->setContentsMargins(0, 0, 0, 0);
    maxNotice_ = new QLabel(maxRow_);
    maxNotice_->setObjectName(QStringLiteral("aiChatMaxLength"));
    maxNotice_->setWordWrap(true);
    max->addWidget(maxNotice_, 1);
    maxNewChat_ = iconButton(QStringLiteral("aiChatMaxNewChat"), QStringLiteral("refresh"), icons_, maxRow_);
    connect(maxNewChat_, &QToolButton::clicked, this, [this] {
        if (callbacks_.onNewChat) callbacks_.onNewChat();
    });
    max->addWidget(maxNewChat_);
    cardLayout->addWidget(maxRow_);

    inputRow_ = new QWidget(card_);
    auto* input = new QHBoxLayout(inputRow_);
    input->setContentsMargins(0, 0, 0, 0);
    field_ = new ChatInputField(inputRow_);
    field_->setObjectName(QStringLiteral("aiChatField"));
    field_->setFont(AppTheme::font(TextRole::bodyLarge));
    connect(field_, &ChatInputField::submitted, this, &AiEditChatPanel::submit);
    // A second line makes the card taller.
    connect(field_, &ChatInputField::heightChanged, this, &AiEditChatPanel::placeCard);
    input->addWidget(field_, 1);
    send_ = iconButton(QStringLiteral("aiChatSend"), QStringLiteral("send"), icons_, inputRow_);
    send_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The send icon is chosen for the direction in effect now; changeEvent turns it again when the
    // direction changes.
    turnSendIcon();
    connect(send_, &QToolButton::clicked, this, &AiEditChatPanel::submit);
    input->addWidget(send_, 0, Qt::AlignBottom);
    cardLayout->addWidget(inputRow_);

    // The panel covers its parent from the start and, through eventFilter, follows each later
    // resize of it.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // Showing, hiding or resizing an on-screen keyboard re-places the card, whose height cap
    // shrinks by the keyboard's height.
    if (QInputMethod* inputMethod = QGuiApplication::inputMethod()) {
        connect(inputMethod, &QInputMethod::keyboardRectangleChanged, this, &AiEditChatPanel::placeCard);
        connect(inputMethod, &QInputMethod::visibleChanged, this, &AiEditChatPanel::placeCard);
    }
    // retranslate() sets the texts before rebuild() measures the rows and places the card.
    retranslate();
    rebuild();
}

AiEditChatPanel::~AiEditChatPanel() = default;

void AiEditChatPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The entry runs on the first show only; hiding and showing again does not replay it.
    if (!entered_) {
        entered_ = true;
        startEntry();
    }
}

QRect AiEditChatPanel::anchorInParent() const {
    // The stored global rectangle is mapped at each call, so the result reflects where the parent
    // is now. A null anchor or no parent gives a null rectangle.
    if (anchor_.isNull() || !parentWidget()) return {};
    return {parentWidget()->mapFromGlobal(anchor_.topLeft()), anchor_.size()};
}

Qt::Corner AiEditChatPanel::entryOrigin() const {
    // Example: a parent 800 wide has middle 400. An anchor whose left is 600 gives the top-right
    // corner; a left of 300, or no anchor, gives the top-left corner.
    const QRect anchor = anchorInParent();
    const int middle = parentWidget() ? parentWidget()->width() / 2 : 0;
    return !anchor.isNull() && anchor.left() > middle ? Qt::TopRightCorner : Qt::TopLeftCorner;
}

bool AiEditChatPanel::isEntering() const { return entry_ && entry_->state() == QAbstractAnimation::Running; }

void AiEditChatPanel::startEntry() {
    // With animations off the card is at its final state at once, and endEntry() still focuses the
    // field.
    if (!animationsEnabled_) {
        endEntry();
        return;
    }
    // The card grows from its corner under the button as it fades in; then the field takes the focus.
    entryEffect_ = new ChatEntryEffect(entryOrigin(), card_);
    card_->setGraphicsEffect(entryEffect_);
    entry_ = new QVariantAnimation(this);
    entry_->setStartValue(0.0);
    entry_->setEndValue(1.0);
    entry_->setDuration(kEntryMs);
    connect(entry_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (entryEffect_) entryEffect_->setProgress(value.toDouble());
    });
    // Once the animation finishes, endEntry() removes the effect so the card paints normally
    // again.
    connect(entry_, &QVariantAnimation::finished, this, &AiEditChatPanel::endEntry);
    entry_->start();
}

// Reached at the end of the animation or straight from startEntry(); either way the field takes
// the focus last.
void AiEditChatPanel::endEntry() {
    if (entryEffect_) {
        card_->setGraphicsEffect(nullptr);  // deletes it
        entryEffect_ = nullptr;
    }
    focusField();
}

QToolButton* AiEditChatPanel::cancelButton() const {
    // The applying row's button wins over the typing row's. With neither busy state there is no
    // cancel button and the result is null.
    if (view_.isExecuting) return executingCancel_;
    return loading_ ? loadingCancel_ : nullptr;
}

QRect AiEditChatPanel::cardGeometry(QRect anchorInParent, QSize parentSize, int contentHeight, int keyboardHeight) {
    // Worked example for a parent of 800×600 and an anchor at x 700, width 40, no keyboard. The
    // width is min(784, 588) = 588. anchorRight is 740, so left = clamp(152, 8, 204) = 152 and the
    // card's right edge lines up with the button's. bound = clamp(600 − 24, 200, 600) = 576. A
    // 300-px keyboard makes bound 276; a 500-px one clamps bound up to 200. The max() keeps
    // clamp's upper limit from dropping below kEdge when the parent is narrow.
    const int width = std::max(0, std::min(parentSize.width() - 2 * kEdge, kMaxCardWidth));
    const int anchorRight = anchorInParent.isNull() ? 0 : anchorInParent.x() + anchorInParent.width();
    const int left = std::clamp(anchorRight - width, kEdge, std::max(kEdge, parentSize.width() - kEdge - width));
    const int bound = std::clamp(parentSize.height() - kEdge - 2 * kEdge - keyboardHeight, kMinHeight, kMaxHeight);
    return {left, kEdge, width, std::min(contentHeight, bound)};
}

void AiEditChatPanel::setView(AiChatView view) {
    const bool wasExecuting = view_.isExecuting;
    view_ = std::move(view);
    // Leaving the executing state also clears `loading_`. Otherwise the typing row, shown for
    // loading_ without execution, would reappear. The list then glides to the result message.
    if (wasExecuting && !view_.isExecuting) {
        loading_ = false;
        scrollToBottom();
    }
    rebuild();
}

void AiEditChatPanel::rebuild() {
    // Old bubbles are hidden at once but deleted later. A bubble whose own button led to this
    // rebuild is therefore not destroyed while its handler is still running.
    while (QLayoutItem* item = messagesLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget* host = messagesLayout_->parentWidget();
    // While a request waits or a batch applies, proposal buttons, the field, send and "New chat"
    // are all disabled.
    const bool busy = loading_ || view_.isExecuting;
    for (int i = 0; i < int(view_.messages.size()); ++i) {
        const AiChatMessage& message = view_.messages[std::size_t(i)];
        if (message.role == ai_chat_roles::proposal) {
            // Each proposal's callbacks capture its index and a copy of its actions. A proposal
            // message without actions offers an empty batch.
            const BoardEditActions actions = message.actions.value_or(BoardEditActions{});
            messagesLayout_->addWidget(makeProposalBubble(
                message, !busy, icons_, neutralText_,
                [this, i, actions] {
                    if (callbacks_.onAccept) callbacks_.onAccept(i, actions);
                },
                [this, i, actions] {
                    if (callbacks_.onDecline) callbacks_.onDecline(i, actions);
                },
                host));
        } else {
            messagesLayout_->addWidget(makeChatBubble(message, neutralText_, host));
        }
        // Shown now rather than on the next turn of the event loop, so the card is measured with them.
        messagesLayout_->itemAt(messagesLayout_->count() - 1)->widget()->show();
    }
    const AppLocalizations& l10n = AppLocalizations::of(this);
    newChat_->setVisible(!view_.messages.empty());
    newChat_->setEnabled(!busy);
    loadingRow_->setVisible(loading_ && !view_.isExecuting);
    executingRow_->setVisible(view_.isExecuting);
    // Without a progress label from the host, the generic "applying" text is shown.
    const QString progress = view_.progress.value_or(l10n.text(MessageId::aiChatApplying));
    progressLabel_->setText(progress);
    QFont progressFont = progressLabel_->font();
    // The Arabic faces have no italic.
    progressFont.setItalic(detectScript(progress) != TextScript::arabic);
    progressLabel_->setFont(progressFont);
    progressLabel_->setLayoutDirection(scriptDirectionOf(progress, neutralText_));
    maxRow_->setVisible(view_.isAtMaxLength);
    inputRow_->setVisible(!view_.isAtMaxLength);
    field_->setPlaceholderText(
        l10n.text(view_.messages.empty() ? MessageId::aiChatHintEmpty : MessageId::aiChatHintReply));
    field_->setEnabled(!busy);
    send_->setEnabled(!busy);
    placeCard();
}

void AiEditChatPanel::retranslate() {
    // Only the fixed texts are set here. The placeholder and the message bubbles come from
    // rebuild(), which changeEvent calls right after.
    const AppLocalizations& l10n = AppLocalizations::of(this);
    close_->setToolTip(l10n.text(MessageId::aiChatClose));
    title_->setText(l10n.text(MessageId::aiChatTitle));
    newChat_->setText(l10n.text(MessageId::aiChatNewChat));
    examples_->setText(l10n.text(MessageId::aiChatExamples));
    loadingCancel_->setText(l10n.commonCancel());
    executingCancel_->setText(l10n.commonCancel());
    maxNotice_->setText(l10n.text(MessageId::aiChatMaxLength));
    maxNewChat_->setText(l10n.text(MessageId::aiChatNewChat));
    send_->setToolTip(l10n.text(MessageId::aiChatSend));
}

void AiEditChatPanel::placeCard() {
    if (!parentWidget()) return;
    const QRect anchor = anchorInParent();
    // As tall as its content: the scroll area's content plus the rows around it.
    content_->adjustSize();
    const QMargins margins = card_->layout()->contentsMargins();
    // The card's non-scrolling height adds up several parts. These are its top and bottom margins,
    // the close row, and whichever of the max-length row and input row is shown. Two layout
    // spacings and 4 more pixels come on top.
    const int chrome = margins.top() + margins.bottom() + close_->sizeHint().height() +
                       (view_.isAtMaxLength ? maxRow_->sizeHint().height() : inputRow_->sizeHint().height()) +
                       2 * card_->layout()->spacing() + 4;
    const int width = std::min(parentWidget()->width() - 2 * kEdge, kMaxCardWidth);
    // Word-wrapped labels make the height depend on width. The 28 px taken off are the card's
    // 12-px left and right margins plus the content's 4-px right margin.
    const int contentHeight = content_->layout()->hasHeightForWidth()
                                  ? content_->layout()->heightForWidth(std::max(1, width - 28))
                                  : content_->sizeHint().height();
    // An on-screen keyboard takes the bottom of the window from the card.
    const QInputMethod* input = QGuiApplication::inputMethod();
    const int keyboard = input && input->isVisible() ? int(input->keyboardRectangle().height()) : 0;
    card_->setGeometry(cardGeometry(anchor, parentWidget()->size(), chrome + contentHeight, keyboard));
}

void AiEditChatPanel::scrollToBottom() {
    QPointer<AiEditChatPanel> self(this);
    // Deferred by one event-loop turn so the scroll bar's maximum already includes the rows just
    // rebuilt.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        QScrollBar* bar = self->scroll_->verticalScrollBar();
        // The 200-ms glide is owned by the panel and deletes itself when it stops.
        auto* glide = new QVariantAnimation(self);
        glide->setStartValue(bar->value());
        glide->setEndValue(bar->maximum());
        glide->setDuration(200);
        glide->setEasingCurve(QEasingCurve::OutCubic);
        connect(glide, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
        glide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void AiEditChatPanel::focusField() {
    // No focus is taken while the field is hidden at maximum length or disabled while busy.
    if (field_->isVisible() && field_->isEnabled()) field_->setFocus(Qt::OtherFocusReason);
}

void AiEditChatPanel::submit() {
    const QString text = field_->text().trimmed();
    // Blank input is ignored, and so is anything sent while a reply or a batch is pending; only
    // one request waits at a time.
    if (text.isEmpty() || loading_ || view_.isExecuting) return;
    if (callbacks_.onAddMessage) callbacks_.onAddMessage(AiChatMessage{.role = ai_chat_roles::user, .text = text});
    loading_ = true;
    // Numbers start at 1, so 0 in `activeRequest_` always means no reply is wanted.
    const quint64 request = ++lastRequest_;
    activeRequest_ = request;
    field_->clear();
    // The host's list already holds the request; it is the turn the prompt itself carries.
    std::vector<ConversationTurn> history = buildChatHistory(view_.messages, AppLocalizations::of(this));
    // Example: messages [user "a"] leave no turn after the pop, so no history goes out. [user,
    // model, user] leave two turns, which are sent.
    if (!history.empty()) history.pop_back();
    if (history.size() < 2) history.clear();
    rebuild();
    scrollToBottom();
    // The coroutine is not awaited; its outcome reaches the chat only through the callbacks.
    auto sending = send(text, std::move(history), request);
    Q_UNUSED(sending);
}

QCoro::Task<void> AiEditChatPanel::send(QString text, std::vector<ConversationTurn> history, quint64 request) {
    QPointer<AiEditChatPanel> self(this);
    std::optional<BoardEditResponse> reply;
    std::exception_ptr failure;
    try {
        // Throwing sends a missing onSend down the same failure path, which yields the generic
        // notice.
        if (!callbacks_.onSend) throw std::runtime_error("no AI editor");
        QCoro::Task<BoardEditResponse> asking = callbacks_.onSend(std::move(text), std::move(history));
        reply = co_await asking;
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed meanwhile, or given up: the answer is dropped.
    if (!self || activeRequest_ != request) co_return;
    // The reply is accepted, so no later cancel can refer to this request.
    activeRequest_ = 0;
    loading_ = false;
    if (failure) {
        const QString notice = failureNotice(failure, AppLocalizations::of(this));
        if (callbacks_.onAddMessage)
            callbacks_.onAddMessage(AiChatMessage{.role = ai_chat_roles::model, .text = notice});
    } else if (const auto* message = std::get_if<BoardEditMessage>(&*reply)) {
        if (callbacks_.onAddMessage)
            callbacks_.onAddMessage(AiChatMessage{.role = ai_chat_roles::model, .text = message->message});
    } else if (const auto* actions = std::get_if<BoardEditActions>(&*reply)) {
        if (callbacks_.onActions) callbacks_.onActions(*actions);
    }
    // The callbacks above may have torn the panel down, so it is checked again before any member
    // is touched.
    if (!self) co_return;
    rebuild();
    scrollToBottom();
    focusField();
}

void AiEditChatPanel::cancelLoading() {
    if (!loading_) return;
    // Zeroing the request number is what makes send() drop the late reply.
    activeRequest_ = 0;
    loading_ = false;
    if (callbacks_.onCancel) callbacks_.onCancel();
    // The unanswered user message is removed from the host's list, only when it is still the last
    // one.
    if (!view_.messages.empty() && view_.messages.back().role == ai_chat_roles::user && callbacks_.onAddMessage)
        callbacks_.onAddMessage(AiChatMessage{.role = ai_chat_roles::removeLast});
    rebuild();
    focusField();
}

bool AiEditChatPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The panel keeps covering its parent. Returning the base result lets the resize still
        // reach the parent.
        setGeometry(parentWidget()->rect());
        placeCard();
    }
    return QWidget::eventFilter(watched, event);
}

void AiEditChatPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The scrim fills the whole panel; the card, a child, paints over it.
    p.fillRect(rect(), QColor::fromRgba(ai_chat_colors::scrim));
}

void AiEditChatPanel::mousePressEvent(QMouseEvent* event) {
    // A tap on the dimmed layer (outside the card) closes the chat once the finger lifts: a panel closed under
    // the press would hand the release to the editor beneath it.
    pressedOnScrim_ = !card_->geometry().contains(event->position().toPoint());
    // Accepted so the press does not reach the editor beneath.
    if (pressedOnScrim_) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AiEditChatPanel::mouseReleaseEvent(QMouseEvent* event) {
    // A close needs both press and release on the scrim. A press outside the card that is dragged
    // and released over the card only swallows the events.
    const bool tapped = pressedOnScrim_ && rect().contains(event->position().toPoint()) &&
                        !card_->geometry().contains(event->position().toPoint());
    const bool ours = pressedOnScrim_;
    // Because a tap always takes the accepted branch, nothing after onClose reads a member.
    pressedOnScrim_ = false;
    if (tapped && callbacks_.onClose) callbacks_.onClose();
    if (ours) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AiEditChatPanel::turnSendIcon() {
    // The message goes the way the text reads: to the left in a right-to-left layout.
    if (icons_)
        send_->setIcon(directionalIcon(*icons_, QStringLiteral("send"), AppPaletteContext::colors(this).primary,
                                       layoutDirection()));
}

void AiEditChatPanel::changeEvent(QEvent* event) {
    // A locale change refreshes the fixed texts and then rebuilds, which also renews the
    // placeholder and the default progress text.
    if (event->type() == QEvent::LocaleChange) {
        retranslate();
        rebuild();
    }
    if (event->type() == QEvent::LayoutDirectionChange) turnSendIcon();
    QWidget::changeEvent(event);
}

}  // namespace tovaka
