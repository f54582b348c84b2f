// A callable lent for the length of one call. It neither owns nor copies what it calls, so that
// handing a lambda to a loop costs no allocation; it must not outlive the callable.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace ko {

template <typename Signature>
class FunctionRef;

// What a FunctionRef may be made from: anything but another FunctionRef that can be called so.
template <typename F, typename Ref, typename R, typename... Args>
concept LendableAs =
    !std::is_same_v<std::remove_cvref_t<F>, Ref> && std::is_invocable_r_v<R, F&, Args...>;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
 public:
  // Implicit, so that a lambda goes where a FunctionRef is asked for.
  template <LendableAs<FunctionRef, R, Args...> F>
  // NOLINTNEXTLINE(google-explicit-constructor,bugprone-forwarding-reference-overload)
  FunctionRef(F&& callable) : call_(&Call<std::remove_reference_t<F>>) {
    if constexpr (std::is_function_v<std::remove_reference_t<F>>) {
      target_.function = reinterpret_cast<void (*)()>(&callable);
    } else {
      target_.object = const_cast<void*>(static_cast<const void*>(std::addressof(callable)));
    }
  }

  R operator()(Args... args) const { return call_(target_, std::forward<Args>(args)...); }

 private:
  union Target {
    void* object;
    void (*function)();
  };

  template <typename F>
  static R Call(Target target, Args... args) {
    if constexpr (std::is_function_v<F>) {
      return std::invoke(reinterpret_cast<F*>(target.function), std::forward<Args>(args)...);
    } else {
      return std::invoke(*static_cast<F*>(target.object), std::forward<Args>(args)...);
    }
  }

  Target target_{};
  R (*call_)(Target, Args...);
};

}  // namespace ko
