#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

#include "presentation/board_edit/ai_chat/ai_chat_message.h"

class QLabel;
class QTimer;
class QToolButton;
class QVariantAnimation;

namespace tovaka {

class AppIcons;
class NeutralTextLanguage;

// A row with one message: the user's on the end side, status notes centred, everything else on the start side.
QWidget* makeChatBubble(const AiChatMessage& message, const NeutralTextLanguage& neutral, QWidget* parent);

// A proposal: its grouped labels and, while it is pending, the OK and Cancel buttons; once decided, the decision.
QWidget* makeProposalBubble(const AiChatMessage& message, bool buttonsEnabled, const AppIcons* icons,
                            const NeutralTextLanguage& neutral, std::function<void()> accept,
                            std::function<void()> decline, QWidget* parent);

// Three dots that fade in turn while the answer is awaited.
class TypingIndicator : public QWidget {
public:
    explicit TypingIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The opacity of dot k (0..2) at phase t of the cycle (0..1).
    static double dotOpacity(int k, double t);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* timer_;
    QElapsedTimer clock_;
};

// The mascot, pulsing, with the change being applied under it.
class MiniLoadingIndicator : public QWidget {
public:
    MiniLoadingIndicator(QPixmap mascot, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPixmap mascot_;
    QVariantAnimation* pulse_;
    double scale_ = 1.0;
};

}  // namespace tovaka
