#pragma once

// One callable made of several lambdas, for std::visit over an event or
// state variant: every alternative needs a matching lambda, so a variant
// that gains an event without a handler does not compile.
//
//   co_await std::visit(Overloaded{
//       [this](FetchStudents& e) { return _onFetchStudents(std::move(e)); },
//       [this](DeleteStudent& e) { return _onDeleteStudent(std::move(e)); },
//   }, event);
//
// Inside a coroutine, name the Overloaded first and visit it by reference
// (g++ 12 destroys lambdas written inside a co_await expression twice).
template <typename... Lambdas>
struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};
