#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tovaka {

// A help popup anchored to an on-screen element, above everything else. It hides by itself after a while
// and on any pointer-down.
class HelpBubble {
public:
    virtual ~HelpBubble() = default;

    // Returns its dismiss action, which may be run any number of times, also after the bubble is gone.
    virtual std::function<void()> show(QWidget* anchor, const QString& text) = 0;

    // As show, and runs `onClosed` once when this bubble goes, whichever way: by itself, at a pointer-down or by
    // the dismiss action. A bubble that cannot tell never runs it.
    virtual std::function<void()> showUntilClosed(QWidget* anchor, const QString& text,
                                                  std::function<void()> onClosed) {
        (void)onClosed;
        return show(anchor, text);
    }
};

}  // namespace tovaka
