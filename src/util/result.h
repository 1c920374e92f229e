#pragma once
// Errors are values: an operation gives its result or the error text, which reaches the interface unchanged.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace velmoran {

struct Error {
    std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return std::get<1>(state_).message; }
    Error take_error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}  // NOLINT

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_->message; }
    Error take_error() && { return std::move(*error_); }

private:
    std::optional<Error> error_;
};

using Status = Result<void>;

// Prefixes an error with the text of the failed step ("Failed to ...: " + cause).
template <class T>
Result<T> context(Result<T> result, std::string_view prefix) {
    if (result.ok()) return result;
    return Error{std::string(prefix) + result.error()};
}

}  // namespace velmoran

#define VEL_CONCAT_INNER(a, b) a##b
#define VEL_CONCAT(a, b) VEL_CONCAT_INNER(a, b)

// Returns the error of `expr` from the enclosing function.
#define VEL_TRY(expr)                                                        \
    do {                                                                     \
        auto&& vel_try_result_ = (expr);                                     \
        if (!vel_try_result_.ok()) return std::move(vel_try_result_).take_error(); \
    } while (0)

// Declares or assigns `lhs` from the value of `expr`, or returns its error. `lhs` may be a declaration
// and `tmp` is a name, so neither can stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VEL_ASSIGN_OR_RETURN(lhs, expr) VEL_ASSIGN_OR_RETURN_IMPL(VEL_CONCAT(vel_result_, __LINE__), lhs, expr)
#define VEL_ASSIGN_OR_RETURN_IMPL(tmp, lhs, expr)   \
    auto tmp = (expr);                              \
    if (!tmp.ok()) return std::move(tmp).take_error(); \
    lhs = std::move(tmp).value()
// NOLINTEND(bugprone-macro-parentheses)
