// Out-of-line pieces of the exception classes.
#include "kolvex/platform/exception.h"

namespace vq {

void RaiseListIndexError(long long index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace vq
