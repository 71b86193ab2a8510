// Components of the platform layer: an owner that frees what it owns, names unique among an
// owner's components, owned components in creation order, removal notification and state flags.
#pragma once

#include "kolvex/platform/exception.h"
#include "kolvex/platform/persistent.h"
#include "kolvex/platform/types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vq {

enum TOperation { opInsert, opRemove };
enum TComponentStateItem { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateItem>;

// Letters, digits and "_", not starting with a digit (ASCII letters only).
bool IsValidIdentifier(std::string_view name);

class EComponentError : public Exception {
    using Exception::Exception;
};

// A component with an owner is owned by it: the owner's destruction frees it, and its own
// destruction (through delete or the owning std::unique_ptr of an ownerless component) removes
// it from the owner. Create owned components with new T(owner); the owner holds them.
//
// Notification(c, opRemove) reaches the owner of c (which passes it on to all its components)
// and every component linked to c by FreeNotification, before c is gone. During a component's
// destruction its derived parts are already destroyed, so handlers must only compare the
// pointer. A handler may receive the same removal twice (through both routes); it must be
// idempotent. A descendant whose owned components reach back into it in their destructors
// calls DestroyComponents() first in its own destructor.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string ClassName() const override { return "TComponent"; }

    const std::string& GetName() const { return FName; }
    // Names are empty or identifiers (letters, digits, "_", not starting with a digit), unique
    // among the owner's components with letter case ignored; others raise EComponentError.
    virtual void SetName(const std::string& name);
    TComponent* GetOwner() const { return FOwner; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // Owned components in creation (insertion) order; an index error raises EListError.
    TComponent* GetComponent(int index) const;
    int GetComponentIndex() const;
    // The owned component of that name (letter case ignored), or none.
    TComponent* FindComponent(std::string_view name) const;

    // Takes ownership of component, taking it from its previous owner.
    void InsertComponent(TComponent* component);
    // Gives up ownership of component (sends opRemove first); the caller then owns it.
    void RemoveComponent(TComponent* component);
    // Frees every owned component, last first.
    void DestroyComponents();

    // Links this and component both ways: whichever is destroyed first notifies the other.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    TComponentState GetComponentState() const { return FComponentState; }
    bool InState(TComponentStateItem item) const { return FComponentState.Contains(item); }
    // For readers, writers and designers.
    void IncludeState(TComponentStateItem item) { FComponentState.Include(item); }
    void ExcludeState(TComponentStateItem item) { FComponentState.Exclude(item); }
    // Sets or clears csDesigning, for the owned components too when children is set.
    void SetDesigning(bool value, bool children = true);
    // Marks this component and its owned components as being destroyed.
    void Destroying();
    // Called when reading has finished; clears csLoading.
    virtual void Loaded();

    // Removal (and insertion) notices. The default forgets a free-notification link to a removed
    // component and passes a removal on to every owned component; an insertion goes from the new
    // owner to the inserted component only, so loading a form of many components stays linear.
    virtual void Notification(TComponent* component, TOperation operation);

    // Counts changes of ownership (and, for controls, of parents) anywhere: what is derived
    // from creation order or from the enclosing controls stays valid while the count stays.
    static uint64_t StructureGeneration() {
        return FStructureGeneration.load(std::memory_order_relaxed);
    }

protected:
    static void StructureChanged() { FStructureGeneration.fetch_add(1, std::memory_order_relaxed); }

private:
    inline static std::atomic<uint64_t> FStructureGeneration{0};

    void ValidateName(const std::string& name, const TComponent* except) const;
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void NotifyAll(TComponent* component, TOperation operation);

    void IndexName(TComponent* component);
    void UnindexName(const TComponent* component);

    TComponent* FOwner = nullptr;
    std::string FName;
    std::vector<std::unique_ptr<TComponent>> FComponents;
    // Owned components by lower-case name (names are ASCII identifiers, compared ignoring case).
    std::unordered_map<std::string, TComponent*> FNameIndex;
    // Where this component last stood in its owner's list; checked before it is trusted.
    mutable size_t FIndexHint = 0;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState;
};

} // namespace vq
