/*
 * Counts the taps that turn developer mode on or off, slows down repeated wrong passwords, and
 * compares a password entry by its digest. DeveloperModeSwitch::tap either switches the mode off
 * through HomeUiState or asks for the password. submitPassword asks the shared throttle first,
 * then compares, then records the outcome there. Every timing decision comes from the injected
 * clock at the moment of the call.
 */
#include "presentation/home/developer_mode.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>

#include "data/providers/home_ui_state.h"
#include "platform/clock.h"

namespace tovaka {

bool constantTimeEquals(const QString& a, const QString& b) {
    // Digests have one length whatever the texts, and every byte of them is compared: how long the answer
    // takes tells nothing about how long a prefix of the entry was right.
    const QByteArray left = QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray right = QCryptographicHash::hash(b.toUtf8(), QCryptographicHash::Sha256);
    unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left[i]) ^ static_cast<unsigned char>(right[i]);
    return difference == 0;
}

DeveloperModeSwitch::DeveloperModeSwitch(DeveloperModeServices services) : services_(std::move(services)) {}

DeveloperModeSwitch::TapOutcome DeveloperModeSwitch::tap() {
    const Timestamp now = services_.clock.now();
    const qint64 windowUs = std::chrono::duration_cast<std::chrono::microseconds>(kTapWindow).count();
    // A gap of exactly the window restarts the count: with taps at 0 s and 2.0 s, the second one
    // becomes tap 1, not tap 2.
    if (lastTap_ && now.microsecondsSinceEpoch() - lastTap_->microsecondsSinceEpoch() >= windowUs) tapCount_ = 0;
    lastTap_ = now;
    ++tapCount_;
    if (tapCount_ < kTapsToSwitch) return TapOutcome::Counting;
    tapCount_ = 0;
    // With no last tap, the next tap starts a fresh count however soon it comes.
    lastTap_.reset();
    if (services_.ui.devMode()) {
        services_.ui.setDevMode(false);
        return TapOutcome::SwitchedOff;
    }
    return TapOutcome::AskPassword;
}

std::chrono::seconds DeveloperPasswordThrottle::waitBeforeNextEntry() const {
    if (!nextEntryAllowedAt_) return std::chrono::seconds(0);
    const qint64 leftUs = nextEntryAllowedAt_->microsecondsSinceEpoch() - clock_.now().microsecondsSinceEpoch();
    if (leftUs <= 0) return std::chrono::seconds(0);
    // Rounds up so a fraction left is never shown as zero: 1 µs left gives 1, and 30,000,000 µs
    // gives 30.
    return std::chrono::seconds((leftUs + 999'999) / 1'000'000);
}

void DeveloperPasswordThrottle::recordWrongEntry() {
    ++wrongEntries_;
    if (wrongEntries_ < kFreeAttempts) return;
    // The fifth wrong entry already waits 30 s, the sixth 60 s and the seventh 120 s. The twelfth
    // would be 3840 s and is held at one hour. Capping the shift at 16 keeps it bounded however
    // many wrong entries pile up.
    const int doublings = std::min(wrongEntries_ - kFreeAttempts, 16);
    const auto wait = std::min<std::chrono::seconds>(kFirstWait * (1LL << doublings), kLongestWait);
    nextEntryAllowedAt_ = clock_.now().addSeconds(wait.count());
}

void DeveloperPasswordThrottle::recordRightEntry() {
    wrongEntries_ = 0;
    nextEntryAllowedAt_.reset();
}

DeveloperModeSwitch::Entry DeveloperModeSwitch::submitPassword(const QString& entry) {
    if (waitBeforeNextEntry().count() > 0) return Entry::TooSoon;
    if (!services_.password.isEmpty() && constantTimeEquals(entry, services_.password)) {
        services_.throttle.recordRightEntry();
        return Entry::Accepted;
    }
    services_.throttle.recordWrongEntry();
    return Entry::Wrong;
}

void DeveloperModeSwitch::switchOn() { services_.ui.setDevMode(true); }

}  // namespace tovaka
