// Component ownership, names and removal notification.
#include "kolvex/platform/component.h"

#include "kolvex/platform/stringlist.h"

#include <algorithm>

namespace vq {

namespace {

// Keeps a tree of components in which each owner frees what it owns. An owned component is held in
// its owner's list, indexed there by lower-case name if it has one, and points back through
// FOwner; Insert, Remove and DestroyComponents change these together. Separately,
// free-notification links join two components in both directions, so that either one's destructor
// can tell the other. InsertComponent and RemoveComponent wrap the bare list changes with checks
// and notices, and a removal is announced while the component is still in the list.
void Unlink(std::vector<TComponent*>& list, const TComponent* component) {
    const auto it = std::find(list.begin(), list.end(), component);
    if (it != list.end()) list.erase(it);
}

} // namespace

bool IsValidIdentifier(std::string_view name) {
    auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (name.empty() || !letter(name[0])) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// The component is still nameless, so no name clash can arise. Virtual calls made during the
// insertion reach only this class's versions, since derived parts are not built yet.
TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Taken from the back until empty, because a handler may change the list. Both halves of the
    // link are gone before the other side is called, so it cannot come up again.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        Unlink(other->FFreeNotifies, this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    // Reached with an owner only when the component is deleted directly. RemoveComponent then
    // releases the owner's pointer without freeing; DestroyComponents has cleared FOwner
    // beforehand.
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) {
    if (name == FName) return;
    if (!name.empty() && !IsValidIdentifier(name))
        throw EComponentError("'" + name + "' is not a valid component name");
    if (FOwner) {
        // Checked before anything changes, so a clash leaves name and index as they were. Passing
        // this as the exception allows a change of case only, such as "Label1" to "label1".
        FOwner->ValidateName(name, this);
        // Must come before FName changes, since the old name is the key to look up.
        FOwner->UnindexName(this);
    }
    FName = name;
    if (FOwner) FOwner->IndexName(this);
}

void TComponent::ValidateName(const std::string& name, const TComponent* except) const {
    if (name.empty()) return;
    const auto it = FNameIndex.find(LowerAscii(name));
    if (it != FNameIndex.end() && it->second != except)
        throw EComponentError("A component named " + name + " already exists");
}

void TComponent::IndexName(TComponent* component) {
    if (!component->FName.empty()) FNameIndex[LowerAscii(component->FName)] = component;
}

void TComponent::UnindexName(const TComponent* component) {
    if (component->FName.empty()) return;
    const auto it = FNameIndex.find(LowerAscii(component->FName));
    if (it != FNameIndex.end() && it->second == component) FNameIndex.erase(it);
}

TComponent* TComponent::GetComponent(int index) const {
    if (index < 0 || index >= ComponentCount()) RaiseListIndexError(index);
    return FComponents[static_cast<size_t>(index)].get();
}

// Tries the remembered slot before scanning. If the first of three components is removed, the last
// one's hint of 2 is past the end; the scan finds it at 1 and stores that.
int TComponent::GetComponentIndex() const {
    if (!FOwner) return -1;
    const auto& list = FOwner->FComponents;
    if (FIndexHint < list.size() && list[FIndexHint].get() == this)
        return static_cast<int>(FIndexHint);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) {
            FIndexHint = i;
            return static_cast<int>(i);
        }
    return -1;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    const auto it = FNameIndex.find(LowerAscii(name));
    return it == FNameIndex.end() ? nullptr : it->second;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->FOwner == this) return;
    if (component == this) throw EComponentError("A component cannot own itself");
    // Walks up the owners to prevent a cycle, in which components would own each other.
    for (const TComponent* owner = FOwner; owner; owner = owner->FOwner)
        if (owner == component) throw EComponentError("A component cannot own its owner");
    // The last check before the old owner lets go, so a name clash leaves the component where it
    // was.
    ValidateName(component->FName, component);
    if (component->FOwner) component->FOwner->RemoveComponent(component);
    Insert(component);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->FOwner != this) return;
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component) {
    StructureChanged();
    // Taken before the append, so the size is the index the component will get.
    component->FIndexHint = FComponents.size();
    FComponents.emplace_back(component);
    component->FOwner = this;
    IndexName(component);
}

void TComponent::Remove(TComponent* component) {
    StructureChanged();
    UnindexName(component);
    // From the back: components usually go in the reverse of their creation.
    for (auto it = FComponents.rbegin(); it != FComponents.rend(); ++it) {
        if (it->get() == component) {
            (void)it->release();
            // A reverse iterator's base is one element further on, so the next one's base is the
            // element itself. It was released above, so erasing the empty pointer frees nothing.
            FComponents.erase(std::next(it).base());
            break;
        }
    }
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Each component leaves list and index before it is freed. With FOwner cleared, its destructor
    // does not call back here, so siblings get no opRemove by this route; components linked by
    // FreeNotification still do.
    while (!FComponents.empty()) {
        std::unique_ptr<TComponent> component = std::move(FComponents.back());
        FComponents.pop_back();
        StructureChanged();
        UnindexName(component.get());
        component->FOwner = nullptr;
        component.reset();
    }
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    // Each side is stored once at most, which matters because Unlink erases a single entry.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) ==
        component->FFreeNotifies.end())
        component->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    Unlink(FFreeNotifies, component);
    Unlink(component->FFreeNotifies, this);
}

void TComponent::SetDesigning(bool value, bool children) {
    if (value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    if (children)
        for (const auto& component : FComponents)
            component->SetDesigning(value, true);
}

void TComponent::Destroying() {
    // An owner marks its whole subtree, so the call in each owned component's destructor usually
    // ends here.
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (const auto& component : FComponents)
        component->Destroying();
}

void TComponent::Loaded() {
    FComponentState.Exclude(csLoading);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == opInsert) {
        // Only the newcomer hears of its own arrival: a notice to every sibling per insertion
        // made loading a large form quadratic, and no sibling acts on insertions.
        if (component && component != this && component->FOwner == this)
            component->Notification(component, operation);
        return;
    }
    // Also valid while component is being destroyed, because its link list lives until its
    // destructor ends.
    if (component) RemoveFreeNotification(component);
    NotifyAll(component, operation);
}

void TComponent::NotifyAll(TComponent* component, TOperation operation) {
    // Last first, re-checking the count: a handler may free components.
    for (int i = ComponentCount() - 1; i >= 0; --i)
        if (i < ComponentCount())
            FComponents[static_cast<size_t>(i)]->Notification(component, operation);
}

} // namespace vq
