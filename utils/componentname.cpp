// Default names for new components: the class name without its "T" and the next free number.
#include "kolvex/utils/componentname.h"
#include "kolvex/platform/component.h"

#include <algorithm>
#include <charconv>

namespace vq {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (size_t i = 0; i < start.size(); ++i) {
        char a = text[i], b = start[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

// A decimal number in the int32 range; anything else (also an empty text) is 0.
int64_t NameNumber(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

} // namespace

std::string NewComponentName(const TComponent& component) {
    std::string base = component.ClassName();
    if (!base.empty() && (base[0] == 'T' || base[0] == 't')) base.erase(0, 1);
    // Kept in 64 bits: a name ending in the largest int32 still gets a larger number.
    int64_t largest = 0;
    if (const TComponent* owner = component.GetOwner()) {
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            const std::string& name = owner->GetComponent(i)->GetName();
            if (StartsWithNoCase(name, base))
                largest = std::max(largest, NameNumber(std::string_view(name).substr(base.size())));
        }
    }
    return base + std::to_string(largest + 1);
}

} // namespace vq
