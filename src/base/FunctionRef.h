// A non-owning reference to something callable, for parameters that are
// called before the function returns. Unlike std::function it never copies
// the callable, so passing a lambda with captures allocates nothing.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

template <typename Signature>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
public:
    template <typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
    FunctionRef(F&& f) noexcept {  // NOLINT: converts implicitly, like std::function
        using Target = std::remove_reference_t<F>;
        if constexpr (std::is_function_v<Target>) {
            target_.function = reinterpret_cast<void (*)()>(&f);
            call_ = [](Storage s, Args... args) -> R {
                return std::invoke(reinterpret_cast<Target*>(s.function), std::forward<Args>(args)...);
            };
        } else {
            target_.object = const_cast<void*>(static_cast<const void*>(std::addressof(f)));
            call_ = [](Storage s, Args... args) -> R {
                return std::invoke(*static_cast<Target*>(s.object), std::forward<Args>(args)...);
            };
        }
    }

    R operator()(Args... args) const { return call_(target_, std::forward<Args>(args)...); }

private:
    union Storage {
        void* object;
        void (*function)();
    };
    Storage target_{};
    R (*call_)(Storage, Args...) = nullptr;
};
