#pragma once

#include <QElapsedTimer>
#include <QGraphicsEffect>
#include <QPixmap>
#include <QPlainTextEdit>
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

// The chat's text field: one line that grows to a second as the text wraps, and scrolls beyond that. Enter sends
// (`submitted`); Shift+Enter breaks the line.
class ChatInputField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 2;

    explicit ChatInputField(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    // Replaces the text and puts the caret after it.
    void setText(const QString& text);
    // The lines the field is high now: 1 or 2.
    int shownLines() const { return shownLines_; }
    // The height of the field when it shows `lines` lines.
    int heightFor(int lines) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void submitted();
    // The field took another height.
    void heightChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The lines the text takes at the field's width, counted up to one more than the field shows.
    int wrappedLines() const;
    // The height of one line of the text.
    qreal lineHeight() const;
    void fit();

    int shownLines_ = 1;
};

// Draws its widget scaled about one corner and faded in as the entry goes on: from `smallest` of its size at 0,
// on an ease-out-back curve that passes a little beyond full size, to full size at 1; its opacity follows an
// ease-out curve from 0 to 1.
class ChatEntryEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    static constexpr qreal smallest = 0.8;

    explicit ChatEntryEffect(Qt::Corner origin, QObject* parent = nullptr);

    Qt::Corner origin() const { return origin_; }
    qreal progress() const { return progress_; }
    void setProgress(qreal progress);
    // The scale and the opacity at a point of the entry (0..1).
    static qreal scaleAt(qreal progress);
    static qreal opacityAt(qreal progress);

    QRectF boundingRectFor(const QRectF& sourceRect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    Qt::Corner origin_;
    qreal progress_ = 0;
};

}  // namespace tovaka
