#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// Calls of a scripted fake that wait until the test answers them, in any
// order, so overlapping requests and late answers are reproduced exactly:
//
//   GatedCalls<Result<HomeStats>> calls;
//   QCoro::Task<Result<HomeStats>> getDashboardStats() override { co_return co_await calls.wait(); }
//   ...
//   calls.answer(1, stats);   // the second call returns first
//
// A call that the test never answers stays waiting (its coroutine is
// dropped with the fake).
template <typename T>
class GatedCalls {
public:
    // Registers a call and waits for its answer.
    QCoro::Task<T> wait()
    {
        auto gate = std::make_shared<Gate>();
        gate->promise.start();
        m_gates.push_back(gate);
        co_await gate->promise.future();
        if (!gate->value)
            throw std::logic_error("a gated call was released without an answer");
        co_return std::move(*gate->value);
    }

    // Answers call `index` (0: the first call made).
    void answer(std::size_t index, T value)
    {
        const auto& gate = m_gates.at(index);
        gate->value = std::move(value);
        gate->promise.finish();
    }

    std::size_t count() const { return m_gates.size(); }

private:
    struct Gate {
        QPromise<void> promise;
        std::optional<T> value;
    };
    std::vector<std::shared_ptr<Gate>> m_gates;
};
