// The document's to-do list of media assets: entries keep the whole asset
// pointer and kind, the search finds only the same asset and kind, reports
// wait while a write runs or documents open, an appearance that goes again
// before it was handled leaves nothing behind, and working the list off
// fills and empties the video disc.
#include "src/app/MediaAssetTodo.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetVideo.h"
#include "src/disc/kinds/CVideoDisc.h"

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
    KavorMediaAsset* camera = new KavorMediaAssetVideo;
    KavorMediaAsset* other = Asset(0x20);
    document.MediaAssetDetected(camera);
    document.MediaAssetDisappeared(other);
    EXPECT_EQ(EntriesOf(document), (Entries{{camera, 0}, {other, 1}}));
    // The asset goes with its report (the sanitizer build sees a leak).
    document.MediaAssetDisappeared(camera);
    EXPECT_EQ(EntriesOf(document), (Entries{{other, 1}}));
    document.GetMediaAssetTodo()->DeleteItem(1);
}

// Once nothing holds them back, appearances join the video disc's list and
// disappearances take their asset out of it and delete it.
TEST(MediaAssetTodo, WorkingTheListOffFillsAndEmptiesTheVideoDisc) {
    WritingDocument document;
    auto* first = new KavorMediaAssetVideo;
    auto* second = new KavorMediaAssetVideo;
    document.MediaAssetDetected(first);
    document.MediaAssetDetected(second);
    document.writing = false;
    document.HandleMediaAssetTodos();
    auto* video = dynamic_cast<CVideoDisc*>(document.GetDiscForType(CVideoDisc::kVideoDiscType));
    ASSERT_NE(video, nullptr);
    KavorMediaAssetList* list = video->GetAssets();
    ASSERT_EQ(list->GetNumberOfAssets(), 2);
    EXPECT_EQ(list->GetNthAsset(1), first);
    document.MediaAssetDisappeared(first);
    ASSERT_EQ(list->GetNumberOfAssets(), 1);
    EXPECT_EQ(list->GetNthAsset(1), second);
    EXPECT_TRUE(EntriesOf(document).empty());
}

TEST_F(DocumentTest, AnAssetThatAppearsWhileDocumentsOpenWaitsUntilTheyAreOpen) {
    CRiduDORURDoc& document = StartWithDocument();
    auto* application = dynamic_cast<CRiduDORURApp*>(gApplication);
    ASSERT_NE(application, nullptr);
    application->SetOpeningDocuments(true);
    KavorMediaAsset* camera = new KavorMediaAssetVideo;
    EXPECT_EQ(CodeOf([&] { document.MediaAssetDetected(camera); }), 0);
    application->SetOpeningDocuments(false);
    EXPECT_EQ(EntriesOf(document), (Entries{{camera, 0}}));
    // Once nothing holds it back, a new asset brings the video disc type
    // forward and both assets join its list.
    KavorMediaAsset* later = new KavorMediaAssetVideo;
    EXPECT_EQ(CodeOf([&] { document.MediaAssetDetected(later); }), 0);
    EXPECT_EQ(document.GetDiscType(), 18);
    auto* video = dynamic_cast<CVideoDisc*>(document.GetDiscForType(CVideoDisc::kVideoDiscType));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetAssets()->GetNumberOfAssets(), 2);
}

} // namespace
