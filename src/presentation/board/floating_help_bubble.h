#pragma once

#include <chrono>

#include "presentation/board/help_bubble.h"

namespace tovaka {

// A plain tooltip-like label over the anchor's window, above the anchor. It hides by itself after
// `autoHide` and on any pointer-down anywhere in the program.
class FloatingHelpBubble : public HelpBubble {
public:
    static constexpr std::chrono::milliseconds kAutoHide{8000};

    explicit FloatingHelpBubble(std::chrono::milliseconds autoHide = kAutoHide) : autoHide_(autoHide) {}

    // Null anchor: nothing is shown and the dismiss action does nothing. The label's object name is
    // "helpBubble".
    std::function<void()> show(QWidget* anchor, const QString& text) override;

private:
    std::chrono::milliseconds autoHide_;
};

}  // namespace tovaka
