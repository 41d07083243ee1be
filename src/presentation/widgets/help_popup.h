#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

#include "presentation/board/help_bubble.h"

class QTextDocument;
class QVariantAnimation;

namespace tovaka {

class AppIcons;

// Where a help popup goes in a window, for an anchor given in window coordinates. The popup starts over its anchor:
// it grows downwards from 10 above the anchor's top when there is room below (more than 220, or at least as much
// as above), else upwards from 10 above the anchor's bottom. Horizontally it hangs from the side of the window
// half that holds the anchor's centre, 20 beyond the anchor and at least 16 from the window's edge, leaving room
// for 240 (less in windows narrower than 272).
struct HelpPopupPlacement {
    bool downward = true;
    double edgeY = 0;        // the top edge when downward, else the bottom edge
    bool fromRight = false;  // grows from its right edge (anchored there), else from its left edge
    double inset = 16;       // from the window's right edge when fromRight, else from its left edge
    double maxWidth = 0;     // the room left for the popup, clamped to [0, 720]

    static HelpPopupPlacement compute(QSizeF window, QRectF anchor);
    // For an anchor that is one control of a bar or row (`bar`, in window coordinates): hung from the anchor as
    // above, but beside the bar instead of over it, 8 under it when it grows downwards, 8 above it when upwards, so
    // that the bar's other controls stay in view (a hint at a top bar's lock lay over the whole bar).
    static HelpPopupPlacement compute(QSizeF window, QRectF anchor, QRectF bar);
    static constexpr double kBarGap = 8;
};

// The help popup itself: a card with the text, shown over everything in the anchor's window. It scales up and fades
// in over 200 ms, takes no input, and calls its dismiss action after `autoHide` and at the next pointer-down
// anywhere in the program (not the one that opened it); that pointer-down still reaches what lies under it.
class HelpPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int appearMs = 200;
    static constexpr double cornerRadius = 16;
    static constexpr double padding = 16;
    static constexpr double fontSize = 17.6;

    // `barInWindow`: the bar or row that holds the anchor, when it is one control of several (empty: none).
    HelpPopup(QWidget* window, QRectF anchorInWindow, QString text, std::function<void()> onDismiss,
              std::chrono::milliseconds autoHide, QRectF barInWindow = {});
    ~HelpPopup() override;

    const QString& text() const { return text_; }
    const HelpPopupPlacement& placement() const { return placement_; }
    // The appearance's progress, 0 … 1.
    double appearance() const { return appearance_; }
    // Whether a pointer-down anywhere closes it yet (from after its first frame).
    bool watchesPointers() const { return watching_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutText();
    void startWatching();
    void dismiss();

    QString text_;
    std::function<void()> onDismiss_;
    HelpPopupPlacement placement_;
    QTextDocument* document_ = nullptr;
    QVariantAnimation* appear_ = nullptr;
    double appearance_ = 0;
    bool watching_ = false;
};

// The program's help popups (HelpPopup), anchored to any widget on screen. Every show opens a new popup. An anchor
// inside a bar or row (an ancestor no higher than a quarter of the window) has its popup beside that bar.
class PopupHelpBubble : public HelpBubble {
public:
    static constexpr std::chrono::milliseconds kAutoHide{8000};

    explicit PopupHelpBubble(std::chrono::milliseconds autoHide = kAutoHide) : autoHide_(autoHide) {}

    // Null anchor: nothing is shown. The popup's object name is "helpPopup". The dismiss action removes it at its
    // first call; later calls, also after the popup closed itself, do nothing.
    std::function<void()> show(QWidget* anchor, const QString& text) override;
    std::function<void()> showUntilClosed(QWidget* anchor, const QString& text,
                                          std::function<void()> onClosed) override;

private:
    std::chrono::milliseconds autoHide_;
};

// A small circular question mark beside a heading or a control: a tap shows its text in a popup anchored to it, a
// tap while its popup is open closes it. The popup never outlives the button, and the button learns from the popup
// when it went by itself, so that the next tap opens it again.
class HelpButton : public QAbstractButton {
    Q_OBJECT
public:
    // `color`: invalid for the palette's info colour. `iconSize`: the question mark's size; the circle is 8 larger.
    HelpButton(HelpBubble& bubble, const AppIcons* icons, QString text, QColor color = {}, double iconSize = 20,
               QWidget* parent = nullptr);
    ~HelpButton() override;

    void setHelpText(const QString& text) { text_ = text; }
    const QString& helpText() const { return text_; }
    void setColor(const QColor& color);
    QColor color() const;
    bool isShowingPopup() const { return static_cast<bool>(dismiss_); }
    void closePopup();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HelpBubble& bubble_;
    const AppIcons* icons_;
    QString text_;
    QColor color_;
    double iconSize_;
    std::function<void()> dismiss_;
    // Counts the popups opened, so that only the open one's closing is taken for it.
    int opened_ = 0;
    // Set by a press on the button that closed its popup: that tap only closes it.
    bool closingTap_ = false;
};

}  // namespace tovaka
