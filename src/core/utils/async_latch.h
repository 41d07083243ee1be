#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tovaka {

// A one-time event that coroutines await: once open, it stays open and every wait completes at once. Hold it
// through a std::shared_ptr in every party (waiting frame, timer, signal handler), so none can outlive it.
// open() resumes the waiters and runs the callbacks synchronously, in the order they were registered, and
// touches the latch no more after that starts, so a waiter may drop the last reference.
// Await it as a named variable (`auto wait = latch->wait(); co_await wait;`): GCC 12 mishandles temporary
// awaiters inside co_await.
class AsyncLatch {
public:
    AsyncLatch() = default;
    AsyncLatch(const AsyncLatch&) = delete;
    AsyncLatch& operator=(const AsyncLatch&) = delete;

    static std::shared_ptr<AsyncLatch> opened() {
        auto latch = std::make_shared<AsyncLatch>();
        latch->open_ = true;
        return latch;
    }

    bool isOpen() const { return open_; }

    void open() {
        if (open_) return;
        open_ = true;
        std::vector<std::function<void()>> waiting = std::exchange(waiters_, {});
        for (const auto& waiter : waiting) waiter();
    }

    // Runs the callback when the latch opens, or at once when it is open.
    void whenOpen(std::function<void()> callback) {
        if (open_) {
            callback();
            return;
        }
        waiters_.push_back(std::move(callback));
    }

    class Awaiter {
    public:
        explicit Awaiter(AsyncLatch* latch) : latch_(latch) {}
        bool await_ready() const noexcept { return latch_->open_; }
        void await_suspend(std::coroutine_handle<> handle) {
            latch_->waiters_.push_back([handle] { handle.resume(); });
        }
        void await_resume() const noexcept {}

    private:
        AsyncLatch* latch_;
    };

    Awaiter wait() { return Awaiter(this); }

private:
    bool open_ = false;
    std::vector<std::function<void()>> waiters_;
};

}  // namespace tovaka
