// Work that must happen when a scope ends, on every way out (a flag cleared, a state restored).
#pragma once

#include <utility>

namespace vq {

template <class TAction> class TScopeGuard {
public:
    explicit TScopeGuard(TAction AAction) : FAction(std::move(AAction)) {}
    ~TScopeGuard() { FAction(); }
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;

private:
    TAction FAction;
};

// Runs AAction when the returned guard goes out of scope, also when an exception leaves it:
//     FRunning = true;
//     const auto running = OnScopeExit([this] { FRunning = false; });
// The action must not throw.
template <class TAction> [[nodiscard]] TScopeGuard<TAction> OnScopeExit(TAction AAction) {
    return TScopeGuard<TAction>(std::move(AAction));
}

} // namespace vq
