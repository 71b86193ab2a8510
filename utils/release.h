// Freeing an object or memory block and clearing the reference in one step.
#pragma once

#include <cstdlib>
#include <memory>

namespace vq {

// Frees the object (when there is one) and clears the reference.
template <typename T> void FreeObj(std::unique_ptr<T>& object) {
    object.reset();
}
template <typename T> void FreeObj(T*& object) {
    delete object;
    object = nullptr;
}
// Frees a memory block from std::malloc (when there is one) and clears the reference.
template <typename T> void FreePtr(T*& block) {
    std::free(block);
    block = nullptr;
}
template <typename T> void FreePtr(std::unique_ptr<T[]>& block) {
    block.reset();
}

} // namespace vq
