#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "core/util/timestamp.h"

namespace tovaka {

class Clock;
class HomeUiState;

// The wrong developer-mode passwords entered so far and the wait they impose. The composition root keeps one for
// the life of the program: a home screen is built anew after every trip to another screen, and a count kept there
// would let a guesser start afresh each time.
class DeveloperPasswordThrottle {
public:
    // Wrong entries allowed before each further one has to wait; the wait doubles with every wrong entry.
    static constexpr int kFreeAttempts = 5;
    static constexpr std::chrono::seconds kFirstWait{30};
    static constexpr std::chrono::seconds kLongestWait{std::chrono::hours(1)};

    explicit DeveloperPasswordThrottle(const Clock& clock) : clock_(clock) {}

    // How long the next entry must wait; zero when it may be tried now.
    std::chrono::seconds waitBeforeNextEntry() const;
    void recordWrongEntry();
    // The right password clears the count.
    void recordRightEntry();

private:
    const Clock& clock_;
    int wrongEntries_ = 0;
    std::optional<Timestamp> nextEntryAllowedAt_;
};

struct DeveloperModeServices {
    HomeUiState& ui;
    const Clock& clock;
    // The configured password; empty when none is configured, and then no entry switches the mode on.
    QString password;
    // Outlives the switch.
    DeveloperPasswordThrottle& throttle;
};

// The switch of the home screen's developer mode: five quick taps on the home title, then the password to
// switch it on (switching off asks nothing). The home screen feeds it the taps and the dialog's entries and
// shows what it answers. Time comes from the clock, so the rule does not depend on timers firing.
class DeveloperModeSwitch {
public:
    static constexpr int kTapsToSwitch = 5;
    // A tap that comes this long or longer after the previous one starts the count again.
    static constexpr std::chrono::seconds kTapWindow{2};
    static constexpr int kFreeAttempts = DeveloperPasswordThrottle::kFreeAttempts;
    static constexpr std::chrono::seconds kFirstWait = DeveloperPasswordThrottle::kFirstWait;
    static constexpr std::chrono::seconds kLongestWait = DeveloperPasswordThrottle::kLongestWait;

    enum class TapOutcome {
        Counting,
        // The fifth tap with developer mode on: it is off now.
        SwitchedOff,
        // The fifth tap with developer mode off: show the password dialog.
        AskPassword,
    };
    enum class Entry {
        Accepted,
        Wrong,
        // Too many wrong entries: this one was not even compared.
        TooSoon,
    };

    explicit DeveloperModeSwitch(DeveloperModeServices services);

    TapOutcome tap();
    // Compares the dialog's text with the password (exactly: letter case and spaces count). Does not switch:
    // the home screen switches on with switchOn() once the dialog has closed and the screen is still shown.
    Entry submitPassword(const QString& entry);
    void switchOn();

    int tapCount() const { return tapCount_; }
    // How long the next entry must wait; zero when it may be tried now.
    std::chrono::seconds waitBeforeNextEntry() const { return services_.throttle.waitBeforeNextEntry(); }

private:
    DeveloperModeServices services_;
    int tapCount_ = 0;
    std::optional<Timestamp> lastTap_;
};

// Equal texts compared in a time that depends only on their lengths, not on where they first differ.
bool constantTimeEquals(const QString& a, const QString& b);

}  // namespace tovaka
