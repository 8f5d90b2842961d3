#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <utility>

// QCoro::waitFor never returns when the awaited task throws: these run a task to its end and hand
// what it threw back to the test.
namespace TaskOutcome {

// What the task threw; null when it finished.
template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task) {
    std::exception_ptr failure;
    QCoro::waitFor([](QCoro::Task<T> running, std::exception_ptr &out) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
            out = std::current_exception();
        }
    }(std::move(task), failure));
    return failure;
}

// The failure as an Exception, when it is one.
template <typename Exception> std::optional<Exception> as(const std::exception_ptr &failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const Exception &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

template <typename Exception> bool isA(const std::exception_ptr &failure) {
    return as<Exception>(failure).has_value();
}

// The task's value; what it threw is thrown again here.
template <typename T> T wait(QCoro::Task<T> task) {
    std::optional<T> value;
    std::exception_ptr failure;
    QCoro::waitFor(
        [](QCoro::Task<T> running, std::optional<T> &out, std::exception_ptr &error) -> QCoro::Task<> {
            try {
                out = co_await std::move(running);
            } catch (...) {
                error = std::current_exception();
            }
        }(std::move(task), value, failure));
    if (failure) std::rethrow_exception(failure);
    return std::move(*value);
}

inline void wait(QCoro::Task<> task) {
    if (const std::exception_ptr failure = failureOf(std::move(task))) std::rethrow_exception(failure);
}

} // namespace TaskOutcome
