#pragma once

#include <memory>
#include <stdexcept>

namespace tovaka {

// Tells a coroutine of an object whether the object is still there after a suspension. A coroutine frame holds
// `this`, not the object: whatever it awaited (a reply, a database job, a timer) may resume it after the owner
// deleted the object (a sign-out, a change of account, the program closing). The object keeps an AliveFlag
// member; each of its coroutines copies the token before its first co_await and tests it after every one,
// before it touches a member or calls a member function.
//
//     const AliveFlag::Token alive = alive_.token();
//     co_await reading;
//     if (!*alive) co_return;
//
// The flag falls when the member is destroyed, which is still inside the owner's destructor, before anything can
// resume. A copied object gets a flag of its own.
class AliveFlag {
public:
    using Token = std::shared_ptr<const bool>;

    AliveFlag() = default;
    AliveFlag(const AliveFlag&) : AliveFlag() {}
    AliveFlag& operator=(const AliveFlag&) { return *this; }
    ~AliveFlag() { *alive_ = false; }

    Token token() const { return alive_; }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Thrown by a coroutine that has to give a result after its object went away while it waited.
class GoneException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tovaka
