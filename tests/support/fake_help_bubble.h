/*
 * Records each text and anchor shown and keeps a live count; every returned dismisser lowers the
 * count once only, because a shared flag remembers that it has already run.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "presentation/board/help_bubble.h"

namespace tovaka {

// Counts bubbles: `showing` is those shown and not dismissed.
class FakeHelpBubble : public HelpBubble {
public:
    std::function<void()> show(QWidget* anchor, const QString& text) override {
        shownTexts.append(text);
        lastAnchor = anchor;
        ++showing;
        auto dismissed = std::make_shared<bool>(false);
        return [this, dismissed] {
            if (*dismissed) return;
            *dismissed = true;
            --showing;
            ++dismissCount;
        };
    }

    QStringList shownTexts;
    QWidget* lastAnchor = nullptr;
    int showing = 0;
    int dismissCount = 0;
};

}  // namespace tovaka
