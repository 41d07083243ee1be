#pragma once

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "presentation/board_edit/ai_chat/ai_chat_bubbles.h"
#include "presentation/board_edit/ai_chat/ai_chat_message.h"

class QBoxLayout;
class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;
class QVariantAnimation;

namespace tovaka {

class AppIcons;
class NeutralTextLanguage;

// What the chat panel calls back into; the board editor owns the chat and answers each.
struct AiEditChatPanelCallbacks {
    // Appends a message, or with role "_remove_last" drops the last one, before returning.
    std::function<void(AiChatMessage message)> onAddMessage{};
    // Sends one request; may throw.
    std::function<QCoro::Task<BoardEditResponse>(QString prompt, std::vector<ConversationTurn> history)> onSend{};
    // A reply with actions (possibly none) arrived.
    std::function<void(BoardEditActions actions)> onActions{};
    std::function<void(int index, BoardEditActions actions)> onAccept{};
    std::function<void(int index, BoardEditActions actions)> onDecline{};
    std::function<void()> onNewChat{};
    std::function<void()> onClose{};
    // The user gave up waiting: the request in flight is no longer wanted, nor anything its reply would keep.
    std::function<void()> onCancel{};
};

// What the board editor shows in the panel; given again after every change of the chat.
struct AiChatView {
    std::vector<AiChatMessage> messages{};
    bool isAtMaxLength = false;
    bool isExecuting = false;
    // The label of the change being applied, while changes are applied.
    std::optional<QString> progress{};
};

// The AI edit chat floating over the board editor: a dimmed layer over the whole window with a card under the AI
// tool button. It shows the chat, sends requests with the history, waits for one at a time (which the user may
// give up), and shows proposals with their decision buttons and the progress of applying them. The card grows in
// from its corner under the button (with a slight overshoot) as it fades in, then the text field takes the focus.
class AiEditChatPanel : public QWidget {
    Q_OBJECT
public:
    // `anchor`: the AI tool button's rectangle in global coordinates (empty when it has no layout). Covers
    // `parent` entirely and follows its size.
    AiEditChatPanel(QRect anchor, AiEditChatPanelCallbacks callbacks, const AppIcons* icons,
                    const NeutralTextLanguage& neutralText, QPixmap mascot, QWidget* parent);
    ~AiEditChatPanel() override;

    // Off: the card is there at once when shown (reduced motion, tests). Set before the panel is first shown.
    void setAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }
    // The corner the card grows from: its top-right under a button in the right half of the window, else its
    // top-left.
    Qt::Corner entryOrigin() const;
    // The card is still growing in.
    bool isEntering() const;

    void setView(AiChatView view);
    const AiChatView& view() const { return view_; }
    bool isLoading() const { return loading_; }

    QFrame* card() const { return card_; }
    ChatInputField* field() const { return field_; }
    QToolButton* sendButton() const { return send_; }
    QToolButton* newChatButton() const { return newChat_; }
    // The "New chat" offered instead of the field once the chat is at its maximum length.
    QToolButton* maxLengthNewChatButton() const { return maxNewChat_; }
    QToolButton* closeButton() const { return close_; }
    // The "Cancel" beside the typing indicator, or beside the applying indicator.
    QToolButton* cancelButton() const;

    // Sends what the field holds (the send button and the field's return key do the same).
    void submit();
    // Gives up the request in flight.
    void cancelLoading();

    // The card's place for a parent of this size with an on-screen keyboard of that height (exposed for its
    // geometry rules).
    static QRect cardGeometry(QRect anchorInParent, QSize parentSize, int contentHeight, int keyboardHeight = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> send(QString text, std::vector<ConversationTurn> history, quint64 request);
    void rebuild();
    void placeCard();
    void scrollToBottom();
    void focusField();
    void turnSendIcon();
    void retranslate();
    void startEntry();
    void endEntry();
    QRect anchorInParent() const;

    QRect anchor_;
    AiEditChatPanelCallbacks callbacks_;
    const AppIcons* icons_;
    const NeutralTextLanguage& neutralText_;
    QPixmap mascot_;
    AiChatView view_;
    bool loading_ = false;
    bool pressedOnScrim_ = false;
    bool animationsEnabled_ = true;
    bool entered_ = false;
    // The request whose reply is wanted; 0 after a cancel.
    quint64 activeRequest_ = 0;
    quint64 lastRequest_ = 0;

    QFrame* card_ = nullptr;
    QToolButton* close_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QBoxLayout* messagesLayout_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* newChat_ = nullptr;
    QLabel* examples_ = nullptr;
    QWidget* loadingRow_ = nullptr;
    QToolButton* loadingCancel_ = nullptr;
    QWidget* executingRow_ = nullptr;
    QToolButton* executingCancel_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QWidget* maxRow_ = nullptr;
    QLabel* maxNotice_ = nullptr;
    QToolButton* maxNewChat_ = nullptr;
    QWidget* inputRow_ = nullptr;
    ChatInputField* field_ = nullptr;
    QToolButton* send_ = nullptr;
    QVariantAnimation* entry_ = nullptr;
    ChatEntryEffect* entryEffect_ = nullptr;
};

}  // namespace tovaka
