// The document's to-do list of media assets: entries keep the whole asset
// pointer and kind, the search finds only the same asset and kind, reports
// wait while a write runs or documents open, and an appearance that goes
// again before it was handled leaves nothing behind.
#include "src/app/MediaAssetTodo.h"

#include "src/foundation/collections/CArray.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/FailureCode.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

KavorMediaAsset* Asset(uintptr_t n) { return reinterpret_cast<KavorMediaAsset*>(n); }

struct CompareCase {
    MediaAssetTodoEntry a, b;
    int expected;
};

TEST(MediaAssetTodo, EntriesAreEqualOnlyInBothAssetAndKind) {
    using E = MediaAssetTodoEntry;
    const CompareCase cases[] = {
        {{Asset(0x10), E::kAppeared}, {Asset(0x10), E::kAppeared}, 0},
        {{Asset(0x10), E::kAppeared}, {Asset(0x10), E::kDisappeared}, 1},
        {{Asset(0x10), E::kAppeared}, {Asset(0x20), E::kAppeared}, 1},
        {{Asset(0x20), E::kDisappeared}, {Asset(0x10), E::kAppeared}, 1},
    };
    for (CompareCase c : cases) EXPECT_EQ(CompareMediaAssetTodoEntries(&c.a, &c.b), c.expected);
}

TEST(MediaAssetTodo, TheListKeepsWholePointersAndFindsAPendingAppearance) {
    std::unique_ptr<CArray> list(NewMediaAssetTodoList());
    // Pointers that differ only in their high half must stay apart.
    KavorMediaAsset* high = Asset(uintptr_t(0x7f0000000010));
    KavorMediaAsset* low = Asset(uintptr_t(0x10));
    MediaAssetTodoEntry entries[] = {
        {low, MediaAssetTodoEntry::kAppeared},
        {high, MediaAssetTodoEntry::kDisappeared},
        {high, MediaAssetTodoEntry::kAppeared},
    };
    for (MediaAssetTodoEntry& e : entries) list->Add(&e);
    ASSERT_EQ(list->GetNumItems(), 3);
    MediaAssetTodoEntry back{};
    list->GetArrayItem(&back, 2);
    EXPECT_EQ(back.asset, high);
    EXPECT_EQ(back.kind, MediaAssetTodoEntry::kDisappeared);
    MediaAssetTodoEntry wanted{high, MediaAssetTodoEntry::kAppeared};
    EXPECT_EQ(list->Search(&wanted, CompareMediaAssetTodoEntries), 3);
    MediaAssetTodoEntry absent{Asset(0x30), MediaAssetTodoEntry::kAppeared};
    EXPECT_EQ(list->Search(&absent, CompareMediaAssetTodoEntries), -1);
}

// The document as far as the list sees it: whether a write runs.
class WritingDocument : public CRiduDORURDoc {
public:
    bool IsWriting() override { return writing; }
    bool writing = true;
};

using Entries = std::vector<std::pair<KavorMediaAsset*, SInt32>>;

Entries EntriesOf(CRiduDORURDoc& document) {
    Entries entries;
    CArray* list = document.GetMediaAssetTodo();
    for (long i = 1; i <= list->GetNumItems(); ++i) {
        MediaAssetTodoEntry e{};
        list->GetArrayItem(&e, i);
        entries.push_back({e.asset, e.kind});
    }
    return entries;
}

TEST(MediaAssetTodo, DuringAWriteReportsWaitAndAnAssetThatCameAndWentLeavesNoTrace) {
    WritingDocument document;
    KavorMediaAsset* camera = Asset(0x10);
    KavorMediaAsset* other = Asset(0x20);
    document.MediaAssetDetected(camera);
    document.MediaAssetDisappeared(other);
    EXPECT_EQ(EntriesOf(document), (Entries{{camera, 0}, {other, 1}}));
    document.MediaAssetDisappeared(camera);
    EXPECT_EQ(EntriesOf(document), (Entries{{other, 1}}));
}

// The video disc and its assets are not in this program: working the list
// off is refused, and the reports stay.
TEST(MediaAssetTodo, WorkingTheListOffIsRefusedWhileThereIsNoVideoDisc) {
    WritingDocument document;
    document.writing = false;
    KavorMediaAsset* camera = Asset(0x10);
    EXPECT_EQ(CodeOf([&] { document.MediaAssetDisappeared(camera); }), paramErr);
    EXPECT_EQ(CodeOf([&] { document.HandleMediaAssetTodos(); }), paramErr);
    EXPECT_EQ(EntriesOf(document), (Entries{{camera, 1}}));
}

TEST_F(DocumentTest, AnAssetThatAppearsWhileDocumentsOpenWaitsAndLaterAsksForTheVideoDisc) {
    CRiduDORURDoc& document = StartWithDocument();
    auto* application = dynamic_cast<CRiduDORURApp*>(gApplication);
    ASSERT_NE(application, nullptr);
    application->SetOpeningDocuments(true);
    KavorMediaAsset* camera = Asset(0x10);
    EXPECT_EQ(CodeOf([&] { document.MediaAssetDetected(camera); }), 0);
    application->SetOpeningDocuments(false);
    EXPECT_EQ(EntriesOf(document), (Entries{{camera, 0}}));
    // Once nothing holds it back, a new asset asks for the video disc type;
    // taking camcorder assets into it is refused still.
    EXPECT_EQ(CodeOf([&] { document.MediaAssetDetected(Asset(0x20)); }), paramErr);
    EXPECT_EQ(document.GetDiscType(), 18);
}

} // namespace
