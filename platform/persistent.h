// The root of every object whose published properties can be read and written by name:
// components, their nested settings objects, fonts, pens and brushes.
#pragma once

#include <string>

namespace vq {

class TPersistent {
public:
    virtual ~TPersistent() = default;
    // The name under which the class's published properties are registered.
    virtual std::string ClassName() const { return "TPersistent"; }
};

} // namespace vq
