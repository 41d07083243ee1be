#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

namespace tovaka {

struct ClearTag {
    explicit constexpr ClearTag() = default;
};
// Explicitly clears a field: `changes.folderId = clear;` (same as `= nullptr`).
inline constexpr ClearTag clear{};

// A copyWith argument for a field that can be cleared. Three states: keep (the default), clear (from nullptr or
// `clear`) and set (from a value). One std::optional cannot tell "not given" from "given as nothing".
template <typename T>
class Patch {
public:
    constexpr Patch() = default;
    constexpr Patch(std::nullptr_t) : state_(State::cleared) {}
    constexpr Patch(ClearTag) : state_(State::cleared) {}

    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, Patch> && !std::same_as<std::remove_cvref_t<U>, std::nullptr_t> &&
             !std::same_as<std::remove_cvref_t<U>, ClearTag> &&
             std::constructible_from<T, U&&>) constexpr Patch(U&& value)
        : state_(State::set), value_(std::forward<U>(value)) {}

    constexpr bool isKeep() const { return state_ == State::keep; }
    constexpr bool isClear() const { return state_ == State::cleared; }
    constexpr bool isSet() const { return state_ == State::set; }

    // The field's new value given its current one.
    constexpr std::optional<T> applyTo(const std::optional<T>& current) const {
        switch (state_) {
            case State::keep:
                return current;
            case State::cleared:
                return std::nullopt;
            case State::set:
                return value_;
        }
        return current;
    }

private:
    enum class State { keep, cleared, set };
    State state_ = State::keep;
    std::optional<T> value_;
};

// A copyWith argument for a field that cannot be cleared: omitted or nullptr keeps the field. A plain
// std::optional<QString> would take nullptr as an empty text and silently blank the field.
template <typename T>
class Keep : public std::optional<T> {
public:
    using std::optional<T>::optional;
    constexpr Keep(std::nullptr_t) {}
};

}  // namespace tovaka
