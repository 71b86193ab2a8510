// Components: owners free what they own, names, notification of removal, and state flags.
#include "kolvex/platform/component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vq::TComponent;

// Records what happens to it into a shared journal.
class TProbe : public TComponent {
public:
    // The base constructor runs first, so a notice sent from there finds an empty name and, for
    // this object, cannot reach the override below. That is why tests clear the journal once their
    // components are set up. SetName comes after the owner is known and can therefore throw when a
    // sibling already has the name.
    TProbe(TComponent* owner, std::string name, std::vector<std::string>& journal)
        : TComponent(owner), FJournal(journal) {
        SetName(name);
    }
    // Runs before the base destructor, which is what frees owned components and sends the notices.
    // A probe's own line therefore precedes those of its children. The suffix appears only if the
    // state was set before this body began, as when an owner frees the probe; a direct delete logs
    // the bare name.
    ~TProbe() override {
        FJournal.push_back("~" + GetName() + (InState(vq::csDestroying) ? " destroying" : ""));
    }
    std::string ClassName() const override { return "TProbe"; }
    // Logs first and calls the base last, so the journal shows the order in which notices travel.
    // The base call hands a removal on to owned components; without it a line such as "B -A" would
    // be missing.
    void Notification(TComponent* component, vq::TOperation operation) override {
        FJournal.push_back(GetName() + (operation == vq::opRemove ? " -" : " +") +
                           (component ? component->GetName() : "?"));
        // Compares addresses, so it works while the component is already being destroyed.
        if (operation == vq::opRemove && component == Link) Link = nullptr;
        TComponent::Notification(component, operation);
    }
    // Not owned. It is reset only if a removal notice arrives, which for a component under another
    // owner needs FreeNotification.
    TComponent* Link = nullptr;

private:
    // A reference, written to even from the destructor, so the vector must outlive the probe.
    // Tests declare the journal before any probe for this reason.
    std::vector<std::string>& FJournal;
};

// Siblings go in reverse order of insertion, and a child's own children go while that child is
// being destroyed, hence A1 after A.
TEST(Component, OwnerFreesItsComponentsLastFirst) {
    std::vector<std::string> journal;
    {
        auto owner = std::make_unique<TProbe>(nullptr, "Owner", journal);
        // Held by raw pointer because the owner deletes it; a smart pointer here would free it
        // twice.
        auto* a = new TProbe(owner.get(), "A", journal);
        auto* b = new TProbe(owner.get(), "B", journal);
        new TProbe(a, "A1", journal);
        EXPECT_EQ(owner->ComponentCount(), 2);
        EXPECT_EQ(owner->GetComponent(0), a);
        EXPECT_EQ(owner->GetComponent(1), b);
        EXPECT_EQ(a->GetComponentIndex(), 0);
        EXPECT_EQ(b->GetComponentIndex(), 1);
        EXPECT_EQ(a->GetOwner(), owner.get());
        // Drops the lines from construction; the owner dies at the closing brace just below, so
        // the journal then holds destruction alone.
        journal.clear();
    }
    // Owned components see csDestroying and do not notify their dying owner.
    EXPECT_EQ(journal, (std::vector<std::string>{"~Owner", "~B destroying", "~A destroying",
                                                 "~A1 destroying"}));
}

// Deleting an owned component directly is allowed: it takes itself out of the owner's list, and
// the remaining sibling moves down to index 0.
TEST(Component, DestroyedComponentLeavesItsOwner) {
    std::vector<std::string> journal;
    TProbe owner(nullptr, "Owner", journal);
    auto* a = new TProbe(&owner, "A", journal);
    auto* b = new TProbe(&owner, "B", journal);
    journal.clear();
    delete a;
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.GetComponent(0), b);
    EXPECT_EQ(owner.FindComponent("A"), nullptr);
    // The owner hears of the removal and passes it on to its other components.
    EXPECT_EQ(journal, (std::vector<std::string>{"~A", "Owner -A", "B -A"}));
}

// A move is a full removal followed by a full insertion. The item hears of both itself, because it
// is in the owner's list at the time of each notice.
TEST(Component, InsertAndRemoveMoveOwnership) {
    std::vector<std::string> journal;
    TProbe first(nullptr, "First", journal);
    TProbe second(nullptr, "Second", journal);
    auto* item = new TProbe(&first, "Item", journal);
    journal.clear();
    // No RemoveComponent is needed beforehand; the item leaves its old owner as part of the
    // insertion.
    second.InsertComponent(item);
    EXPECT_EQ(item->GetOwner(), &second);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(second.ComponentCount(), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"First -Item", "Item -Item", "Second +Item",
                                                 "Item +Item"}));

    // Removal detaches without deleting, so the item would leak if nobody took it over.
    second.RemoveComponent(item);
    EXPECT_EQ(item->GetOwner(), nullptr);
    EXPECT_EQ(second.ComponentCount(), 0);
    // Removed: the caller owns it now.
    std::unique_ptr<TProbe> owned(item);
    // The item has no owner at this point; the call must neither throw nor delete it.
    second.RemoveComponent(item); // not owned: nothing
    EXPECT_EQ(second.ComponentCount(), 0);
}

// Siblings do not hear of an insertion (that made loading a large form quadratic); the lookup by
// name, the taken-name check and the index follow renames, moves and removals.
TEST(Component, ManySiblingsStayIndexedAndQuiet) {
    std::vector<std::string> journal;
    TProbe owner(nullptr, "Owner", journal);
    std::vector<TProbe*> items;
    for (int i = 0; i < 1000; ++i)
        items.push_back(new TProbe(&owner, "Item" + std::to_string(i), journal));
    // Created without an owner, so that its insertion below can be watched separately from the
    // thousand before it.
    auto* late = new TProbe(nullptr, "Late", journal);
    journal.clear();
    owner.InsertComponent(late);
    EXPECT_EQ(journal, (std::vector<std::string>{"Owner +Late", "Late +Late"}));

    // Lookup ignores letter case, so whatever index serves it has to treat "ITEM999" and "Item999"
    // as one key.
    EXPECT_EQ(owner.FindComponent("ITEM999"), items[999]);
    items[10]->SetName("Renamed");
    EXPECT_EQ(owner.FindComponent("item10"), nullptr);
    EXPECT_EQ(owner.FindComponent("renamed"), items[10]);
    // The rename above released "Item10", so a sibling may take it; "Renamed" is now in use and is
    // refused in any case.
    EXPECT_NO_THROW(items[11]->SetName("Item10"));
    EXPECT_THROW(items[12]->SetName("RENAMED"), vq::EComponentError);

    TProbe other(nullptr, "Other", journal);
    // Taking out index 500 shifts the later items down by one: items[501] goes from 501 to 500,
    // while items[499] stays put.
    other.InsertComponent(items[500]);
    EXPECT_EQ(owner.FindComponent("Item500"), nullptr);
    EXPECT_EQ(other.FindComponent("item500"), items[500]);
    EXPECT_EQ(items[501]->GetComponentIndex(), 500);
    EXPECT_EQ(items[499]->GetComponentIndex(), 499);
    // Every later item moves down again, so items[501] is now at 499. The pointer items[0] dangles
    // from here on.
    delete items[0];
    EXPECT_EQ(owner.FindComponent("Item0"), nullptr);
    EXPECT_EQ(items[501]->GetComponentIndex(), 499);
    EXPECT_EQ(owner.GetComponent(499), items[501]);
    // Frees what the owner still holds; items[500] belongs to the other owner and is untouched.
    // The names must be released too, or the construction below would throw.
    owner.DestroyComponents();
    EXPECT_EQ(owner.FindComponent("Item999"), nullptr);
    EXPECT_NO_THROW(new TProbe(&owner, "Item999", journal));
}

// Both an ancestor and the component itself are refused, since a cycle would have components
// freeing each other. The refusal leaves the existing ownership as it was.
TEST(Component, OwnershipCyclesAreRefused) {
    TComponent root;
    auto* child = new TComponent(&root);
    EXPECT_THROW(child->InsertComponent(&root), vq::EComponentError);
    EXPECT_THROW(root.InsertComponent(&root), vq::EComponentError);
    EXPECT_EQ(root.GetOwner(), nullptr);
    EXPECT_EQ(child->GetOwner(), &root);
}

TEST(Component, Names) {
    TComponent owner;
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Label1");
    b->SetName("Label2");
    EXPECT_EQ(owner.FindComponent("label1"), a);
    EXPECT_EQ(owner.FindComponent("LABEL2"), b);
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    EXPECT_EQ(owner.FindComponent("Label3"), nullptr);

    struct Case {
        const char* name;
        const char* message;
    };
    // The message quotes the name as it was passed, "label1", not the "Label1" already present.
    const Case refused[] = {
        {"label1", "A component named label1 already exists"},
        {"1abc", "'1abc' is not a valid component name"},
        {"a b", "'a b' is not a valid component name"},
        {"x-y", "'x-y' is not a valid component name"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            b->SetName(c.name);
            ADD_FAILURE() << "accepted";
        } catch (const vq::EComponentError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused rename must leave the old name in place.
        EXPECT_EQ(b->GetName(), "Label2");
    }
    // The taken-name check has to skip the component itself, or changing the case of its own name
    // would fail.
    b->SetName("LABEL2"); // its own name in other letters
    EXPECT_EQ(b->GetName(), "LABEL2");
    b->SetName("_x9");
    // Both siblings end up with an empty name, so empty names are exempt from the uniqueness
    // check.
    b->SetName("");
    a->SetName("");
    EXPECT_EQ(owner.FindComponent("Label1"), nullptr);

    // A component whose name is taken cannot move in.
    TComponent other;
    auto* stranger = new TComponent(&other);
    stranger->SetName("Twin");
    auto* twin = new TComponent(&owner);
    twin->SetName("twin");
    // "Twin" and "twin" collide. The check must come before the component leaves its old owner, or
    // a refused move would orphan it.
    EXPECT_THROW(owner.InsertComponent(stranger), vq::EComponentError);
    EXPECT_EQ(stranger->GetOwner(), &other);
    // The owner holds three components, indexes 0 to 2; an index past the end throws instead of
    // giving null.
    EXPECT_THROW(owner.GetComponent(7), vq::EListError);
}

// Registered listeners hear of the removal before the owner does. FormA is not told, as it neither
// owns Source nor registered for it.
TEST(Component, FreeNotificationAcrossOwners) {
    std::vector<std::string> journal;
    TProbe formA(nullptr, "FormA", journal);
    TProbe formB(nullptr, "FormB", journal);
    auto* report = new TProbe(&formA, "Report", journal);
    auto* source = new TProbe(&formB, "Source", journal);
    report->Link = source;
    source->FreeNotification(report);
    // A second entry would show up as a repeated "Report -Source" line.
    source->FreeNotification(report); // once only
    journal.clear();
    delete source;
    EXPECT_EQ(report->Link, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"~Source", "Report -Source", "FormB -Source"}));

    // The link is two-way: destroying the other side first leaves nothing dangling.
    auto* source2 = new TProbe(&formB, "Source2", journal);
    source2->FreeNotification(report);
    report->Link = source2;
    journal.clear();
    delete report;
    EXPECT_EQ(journal, (std::vector<std::string>{"~Report", "Source2 -Report", "FormA -Report"}));
    journal.clear();
    delete source2; // must not notify the freed report
    EXPECT_EQ(journal, (std::vector<std::string>{"~Source2", "FormB -Source2"}));

    // Removing the link ends the notices.
    auto* x = new TProbe(&formA, "X", journal);
    auto* y = new TProbe(&formB, "Y", journal);
    y->FreeNotification(x);
    // Called from the opposite side to the registration, y on x, which shows that either partner
    // can end the link.
    x->RemoveFreeNotification(y);
    journal.clear();
    delete y;
    EXPECT_EQ(journal, (std::vector<std::string>{"~Y", "FormB -Y"}));
}

TEST(Component, NotificationDuringOwnerDestruction) {
    // A component outside the owner linked to one inside hears of its end when the owner goes.
    std::vector<std::string> journal;
    TProbe watcher(nullptr, "Watcher", journal);
    {
        // The inner scope makes the form die before the watcher. The form gets no notice about
        // Inner, because it is already being destroyed.
        TProbe form(nullptr, "Form", journal);
        auto* inner = new TProbe(&form, "Inner", journal);
        inner->FreeNotification(&watcher);
        watcher.Link = inner;
        journal.clear();
    }
    EXPECT_EQ(watcher.Link, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"~Form", "~Inner destroying", "Watcher -Inner"}));
}

TEST(Component, HandlerMayFreeAComponentDuringNotices) {
    // A notice that frees a sibling must not make the owner touch it afterwards.
    class TKiller : public TComponent {
    public:
        using TComponent::TComponent;
        TComponent* Victim = nullptr;
        void Notification(TComponent* component, vq::TOperation operation) override {
            TComponent::Notification(component, operation);
            if (operation == vq::opRemove && Victim) {
                // Victim is cleared before the delete because deleting it sends this component
                // another removal notice; with the pointer still set, that nested call would
                // delete the same object again.
                TComponent* v = Victim;
                Victim = nullptr;
                delete v;
            }
        }
    };
    TComponent owner;
    auto* first = new TComponent(&owner);
    auto* killer = new TKiller(&owner);
    auto* third = new TComponent(&owner);
    killer->Victim = first;
    auto* gone = new TComponent(&owner);
    // The owner passes this removal round its list while the killer, at index 1, frees the
    // component at index 0. A loop that relied on the old count or positions would skip an entry
    // or read past the end.
    delete gone;
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.GetComponent(0), killer);
    EXPECT_EQ(owner.GetComponent(1), third);
}

TEST(Component, State) {
    TComponent root;
    auto* child = new TComponent(&root);
    auto* grandchild = new TComponent(child);
    // Reaches the whole tree by default; the second argument, false, further down limits the
    // change to the one component.
    root.SetDesigning(true);
    EXPECT_TRUE(root.InState(vq::csDesigning));
    EXPECT_TRUE(grandchild->InState(vq::csDesigning));
    child->SetDesigning(false, false);
    EXPECT_FALSE(child->InState(vq::csDesigning));
    EXPECT_TRUE(grandchild->InState(vq::csDesigning));

    child->IncludeState(vq::csLoading);
    child->IncludeState(vq::csReading);
    EXPECT_EQ(child->GetComponentState(), (vq::TComponentState{vq::csLoading, vq::csReading}));
    // Clears csLoading alone; csReading stays until it is excluded explicitly.
    child->Loaded();
    EXPECT_EQ(child->GetComponentState(), (vq::TComponentState{vq::csReading}));
    child->ExcludeState(vq::csReading);
    EXPECT_TRUE(child->GetComponentState().Empty());
    EXPECT_EQ(root.ClassName(), "TComponent");
}

} // namespace
