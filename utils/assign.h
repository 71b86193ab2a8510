// Setters that receive an equal value change nothing: no repaint, no realignment, no notice.
#pragma once

#include <utility>

namespace vq {

// Sets AField to AValue unless they are equal already; answers whether it changed.
template <class TField, class TValue> bool AssignIfChanged(TField& AField, TValue&& AValue) {
    if (AField == AValue) return false;
    AField = std::forward<TValue>(AValue);
    return true;
}

} // namespace vq
