#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace tovaka::test {

namespace detail {
template <typename T>
QCoro::Task<> runToEnd(QCoro::Task<T> task, std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>* result,
                       std::exception_ptr* error, bool* done, QEventLoop* loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            *result = true;
        } else {
            *result = co_await task;
        }
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

template <typename T>
struct BoundedWait {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
};

// Owns its state, so that it may end after the wait for it gave up.
template <typename T>
QCoro::Task<> runShared(QCoro::Task<T> task, std::shared_ptr<BoundedWait<T>> wait) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            wait->result = true;
        } else {
            wait->result = co_await task;
        }
    } catch (...) {
        wait->error = std::current_exception();
    }
    wait->done = true;
    if (wait->loop) wait->loop->quit();
}
}  // namespace detail

// Runs the event loop until the task ends and gives its value, or rethrows what it threw.
// (QCoro::waitFor never returns when the task throws.)
template <typename T>
T awaitTask(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::runToEnd<T>(std::move(task), &result, &error, &done, &loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// As awaitTask, but waits at most `limit`: then it throws std::runtime_error, and the task goes on by itself.
template <typename T>
T awaitTaskWithin(QCoro::Task<T>&& task, std::chrono::milliseconds limit) {
    auto wait = std::make_shared<detail::BoundedWait<T>>();
    auto runner = detail::runShared<T>(std::move(task), wait);
    if (!wait->done) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(limit);
        wait->loop = &loop;
        loop.exec();
        wait->loop = nullptr;
    }
    if (!wait->done) throw std::runtime_error("the awaited task did not end in time");
    if (wait->error) std::rethrow_exception(wait->error);
    if constexpr (!std::is_void_v<T>) return std::move(*wait->result);
}

}  // namespace tovaka::test
