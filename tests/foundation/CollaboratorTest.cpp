/*
 * Exercises the links between a provider and its dependents, and the notices a provider sends
 * along them. Listeners are hooked to a provider, the provider broadcasts, and the shared journal
 * then shows who was told and in what order. Hooks let a listener change the links from inside its
 * own notice, which is where the walk over the dependents is easiest to upset. The remaining tests
 * look at the link lists after links are made, doubled, cancelled, copied or lost with a deleted
 * object; a list that loses its last link is expected to be null, not empty.
 */
#include "src/foundation/collections/CCollaborator.h"
#include "src/foundation/collections/CPtrArray_CCollaborator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Logs every notice it hears into a shared journal, by name; may run a hook
// from inside ProviderChanged.
class Listener : public CCollaborator {
public:
    // The journal is held by reference and must outlive the listener, so each test declares it
    // first.
    Listener(std::string name, std::vector<std::string>& journal)
        : fName(std::move(name)), fJournal(journal) {}

    // A non-null info is read as a long, so these tests may broadcast only a pointer to a long or
    // null. The name is logged before the hook runs, so a listener that unhooks itself still
    // leaves its entry.
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override {
        lastInfo = info;
        // -1 marks a null info, which keeps it apart from a pointer to zero.
        lastInfoValue = info ? *static_cast<long*>(info) : -1;
        lastProvider = provider;
        lastReason = reason;
        fJournal.push_back(fName);
        if (hook) hook(this);
    }

    std::function<void(Listener*)> hook;
    void* lastInfo = nullptr;
    long lastInfoValue = -1;
    CCollaborator* lastProvider = nullptr;
    ChangeReason lastReason = 0;

private:
    std::string fName;
    std::vector<std::string>& fJournal;
};

// Items are numbered from 1. A null list counts as 0, so an absent list fails an expectation
// instead of crashing the test.
long CountIn(CPtrArray_CCollaborator* list, CCollaborator* item) {
    long count = 0;
    for (long i = 1; list && i <= list->GetNumItems(); ++i)
        count += list->NthItem(i) == item;
    return count;
}

} // namespace

TEST(Collaborator, BroadcastWithoutDependentsDoesNothing) {
    CCollaborator lonely;
    lonely.BroadcastChange('TEST', nullptr);
    EXPECT_EQ(lonely.GetDependents(), nullptr);
    EXPECT_EQ(lonely.GetProviders(), nullptr);
}

TEST(Collaborator, NullInfoArrivesAsPointerToZero) {
    std::vector<std::string> journal;
    CCollaborator provider;
    Listener a("a", journal);
    a.DependUpon(&provider);
    provider.BroadcastChange('TEST', nullptr);
    EXPECT_NE(a.lastInfo, nullptr);
    EXPECT_EQ(a.lastInfoValue, 0);
    EXPECT_EQ(a.lastProvider, &provider);
    EXPECT_EQ(a.lastReason, 'TEST');

    long value = 42;
    provider.BroadcastChange('TEST', &value);
    EXPECT_EQ(a.lastInfo, &value);
}

// When b leaves, c moves from position 3 into position 2. A walk that simply went on to position 3
// would skip c.
TEST(Collaborator, DependentThatCancelsDuringBroadcastIsToldOnceAndOthersStillInOrder) {
    std::vector<std::string> journal;
    CCollaborator provider;
    Listener a("a", journal), b("b", journal), c("c", journal);
    for (Listener* l : {&a, &b, &c})
        l->DependUpon(&provider);
    b.hook = [&](Listener* self) { self->CancelDependency(&provider); };

    provider.BroadcastChange('TEST', nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c"}));

    // The second round shows that b's cancellation lasted beyond the broadcast in which it was
    // made.
    journal.clear();
    provider.BroadcastChange('TEST', nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "c"}));
}

// While b at position 2 is being told, a and c go, leaving b at 1 and d at 2. The next position to
// visit is therefore 2; going on to 3 would miss d, and staying at 2 without noting a's removal
// would be right only by luck.
TEST(Collaborator, CancellingAnotherDependentAheadOrBehindKeepsTheWalkRight) {
    std::vector<std::string> journal;
    CCollaborator provider;
    Listener a("a", journal), b("b", journal), c("c", journal), d("d", journal);
    for (Listener* l : {&a, &b, &c, &d})
        l->DependUpon(&provider);
    // b removes the one before it (already told) and the one after it (not yet).
    b.hook = [&](Listener*) {
        a.CancelDependency(&provider);
        c.CancelDependency(&provider);
    };
    provider.BroadcastChange('TEST', nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "d"}));
}

// The dependents list goes away while the broadcast is still walking it, so the walk has to notice
// this when the notice returns.
TEST(Collaborator, LastDependentLeavingDuringBroadcastEndsTheWalk) {
    std::vector<std::string> journal;
    CCollaborator provider;
    Listener only("only", journal);
    only.DependUpon(&provider);
    only.hook = [&](Listener* self) { self->CancelDependency(&provider); };
    provider.BroadcastChange('TEST', nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"only"}));
    EXPECT_EQ(provider.GetDependents(), nullptr);
    EXPECT_EQ(only.GetProviders(), nullptr);
}

TEST(Collaborator, DependentAddedBehindDuringBroadcastIsReached) {
    std::vector<std::string> journal;
    CCollaborator provider;
    Listener a("a", journal), late("late", journal);
    a.DependUpon(&provider);
    // The newcomer joins behind the listener being told, so the walk has to see the list's current
    // length, not one taken at the start.
    a.hook = [&](Listener* self) {
        late.DependUpon(&provider);
        self->hook = nullptr;
    };
    provider.BroadcastChange('TEST', nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "late"}));
}

// DependUpon checks for an existing link, and both ends must agree on a single entry.
TEST(Collaborator, DependUponTwiceLinksOnce) {
    std::vector<std::string> journal;
    CCollaborator provider;
    Listener a("a", journal);
    a.DependUpon(&provider);
    a.DependUpon(&provider);
    EXPECT_EQ(CountIn(a.GetProviders(), &provider), 1);
    EXPECT_EQ(CountIn(provider.GetDependents(), &a), 1);
}

// Unlike DependUpon, AddDependent accepts duplicates: two entries bring two notices, and each
// RemoveDependent takes away one entry.
TEST(Collaborator, AddDependentTwiceNotifiesTwiceAndRemoveTakesOneAway) {
    std::vector<std::string> journal;
    CCollaborator provider;
    Listener a("a", journal);
    provider.AddDependent(&a);
    provider.AddDependent(&a);
    provider.BroadcastChange('TEST', nullptr);
    EXPECT_EQ(journal.size(), 2u);

    provider.RemoveDependent(&a);
    journal.clear();
    provider.BroadcastChange('TEST', nullptr);
    EXPECT_EQ(journal.size(), 1u);

    provider.RemoveDependent(&a);
    EXPECT_EQ(provider.GetDependents(), nullptr);
}

TEST(Collaborator, DeletingAProviderUnhooksItsDependents) {
    std::vector<std::string> journal;
    Listener a("a", journal), b("b", journal);
    // Made with new so that it can die before its dependents. Listener b had no other provider, so
    // its list becomes null, while a keeps its link to the other one.
    auto* provider = new CCollaborator;
    CCollaborator other;
    a.DependUpon(provider);
    a.DependUpon(&other);
    b.DependUpon(provider);
    delete provider;
    EXPECT_EQ(CountIn(a.GetProviders(), &other), 1);
    EXPECT_EQ(a.GetProviders()->GetNumItems(), 1);
    EXPECT_EQ(b.GetProviders(), nullptr);
}

TEST(Collaborator, DeletingADependentUnhooksItFromItsProviders) {
    std::vector<std::string> journal;
    CCollaborator provider1, provider2;
    Listener stays("stays", journal);
    auto* goes = new Listener("goes", journal);
    goes->DependUpon(&provider1);
    goes->DependUpon(&provider2);
    stays.DependUpon(&provider1);
    delete goes;

    EXPECT_EQ(provider2.GetDependents(), nullptr);
    // A leftover entry for the deleted listener would be called here through a dangling pointer.
    provider1.BroadcastChange('TEST', nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"stays"}));
}

// The original is linked in both directions, so a copy that took over either list would show it.
// The caller owns the copy.
TEST(Collaborator, CopyCarriesNoLinks) {
    CCollaborator provider, dependent;
    CCollaborator middle;
    middle.DependUpon(&provider);
    dependent.DependUpon(&middle);
    CCollaborator* copy = middle.Copy();
    EXPECT_EQ(copy->GetProviders(), nullptr);
    EXPECT_EQ(copy->GetDependents(), nullptr);
    delete copy;
}

TEST(Collaborator, CancellingTheLastLinkDropsTheLists) {
    CCollaborator provider, dependent;
    dependent.DependUpon(&provider);
    // Without these checks the null expectations at the end would also pass if no link had ever
    // been made.
    ASSERT_NE(dependent.GetProviders(), nullptr);
    ASSERT_NE(provider.GetDependents(), nullptr);
    dependent.CancelDependency(&provider);
    EXPECT_EQ(dependent.GetProviders(), nullptr);
    EXPECT_EQ(provider.GetDependents(), nullptr);
}
