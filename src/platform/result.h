// Failures as values. An operation answers an error code, whose 0 is success, or an `Expected`: a
// value or such a code. Each layer has its own kind of code, and the two macros at the end
// translate a lower layer's kind as they pass a failure up.
#pragma once

#include <cassert>
#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace ko {

template <typename E>
concept ErrorCode = std::is_enum_v<E> && requires {
  E::kOk;
};

// Specialised, with a static `Apply`, by the layer that owns `To`.
template <typename From, typename To>
struct ErrorTranslation;

template <typename E>
struct ErrorTranslation<E, E> {
  static constexpr E Apply(E code) { return code; }
};

// A code on its way up, which becomes whatever kind the returning function answers.
template <ErrorCode From>
struct Failure {
  From code;

  template <ErrorCode To>
  constexpr operator To() const {  // NOLINT(google-explicit-constructor)
    return ErrorTranslation<From, To>::Apply(code);
  }
};

template <typename U, typename T>
concept ValueFor = std::convertible_to<U, T> && !ErrorCode<std::remove_cvref_t<U>>;

// A value, or the code of the failure that kept it from being made.
template <typename T, ErrorCode E>
class [[nodiscard]] Expected {
 public:
  // A function returns either of the two as it stands.
  // NOLINTBEGIN(google-explicit-constructor, bugprone-forwarding-reference-overload)
  template <ValueFor<T> U = T>
  Expected(U&& value) : value_(std::in_place, std::forward<U>(value)) {}
  Expected(E code) : status_(code) { assert(code != E::kOk); }
  template <ErrorCode From>
  Expected(Failure<From> failure) : Expected(ErrorTranslation<From, E>::Apply(failure.code)) {}
  // NOLINTEND(google-explicit-constructor, bugprone-forwarding-reference-overload)

  bool ok() const { return status_ == E::kOk; }
  E status() const { return status_; }

  // These require `ok()`.
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return *std::move(value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  T value_or(T fallback) const& { return ok() ? *value_ : std::move(fallback); }
  T value_or(T fallback) && { return ok() ? *std::move(value_) : std::move(fallback); }

 private:
  std::optional<T> value_;
  E status_ = E::kOk;
};

template <ErrorCode E>
constexpr E StatusOf(E code) {
  return code;
}
template <typename T, ErrorCode E>
E StatusOf(const Expected<T, E>& result) {
  return result.status();
}

template <typename Outcome>
constexpr bool IsOk(const Outcome& outcome) {
  return StatusOf(outcome) == decltype(StatusOf(outcome))::kOk;
}

// For a clean-up that runs whether or not the work failed: the earlier failure is the answer.
template <ErrorCode E>
constexpr E FirstFailure(E earlier, E later) {
  return earlier != E::kOk ? earlier : later;
}

// Marks a failure that is dropped on purpose.
template <typename Outcome>
constexpr void IgnoreFailure(const Outcome& /*outcome*/) {}

}  // namespace ko

// Returns the failure of `outcome`, which is a code or an `Expected`, from the enclosing function.
#define KO_RETURN_IF_ERROR(...)                                                   \
  do {                                                                            \
    if (const auto ko_code = ::ko::StatusOf(__VA_ARGS__); !::ko::IsOk(ko_code)) { \
      return ::ko::Failure<std::remove_const_t<decltype(ko_code)>>{ko_code};      \
    }                                                                             \
  } while (false)

// Moves the value of an `Expected` into `target`, a variable or a declaration, or else returns the
// failure from the enclosing function.
#define KO_ASSIGN_OR_RETURN(target, ...) \
  KO_ASSIGN_OR_RETURN_VIA(KO_CONCAT(ko_result_, __COUNTER__), target, __VA_ARGS__)

// NOLINTBEGIN(bugprone-macro-parentheses): `target` may be a declaration.
#define KO_ASSIGN_OR_RETURN_VIA(result, target, ...)                                  \
  auto result = (__VA_ARGS__);                                                        \
  if (!result.ok()) return ::ko::Failure<decltype(result.status())>{result.status()}; \
  target = *std::move(result)
// NOLINTEND(bugprone-macro-parentheses)

#define KO_CONCAT(a, b) KO_CONCAT_EXPANDED(a, b)
#define KO_CONCAT_EXPANDED(a, b) a##b
