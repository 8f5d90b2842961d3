#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <QCoroFuture>
#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// Runs `work` on the global thread pool and resumes the awaiting coroutine on its own thread with
// the result (or the exception `work` threw). `work` must touch nothing that the caller's thread
// may change meanwhile: hand it copies.
template <typename Work> auto runOffThread(Work work) -> QCoro::Task<std::invoke_result_t<Work>> {
    using Result = std::invoke_result_t<Work>;
    struct State {
        std::optional<Result> value;
        std::exception_ptr error;
        QPromise<void> promise;
    };
    auto state = std::make_shared<State>();
    QFuture<void> done = state->promise.future();
    state->promise.start();
    QThreadPool::globalInstance()->start([state, work = std::move(work)]() mutable {
        try {
            state->value.emplace(work());
        } catch (...) {
            state->error = std::current_exception();
        }
        state->promise.finish();
    });
    co_await done;
    if (state->error) std::rethrow_exception(state->error);
    co_return std::move(*state->value);
}
