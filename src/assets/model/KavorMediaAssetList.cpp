/*
 * Keeps assets in order at positions counted from 1 and turns each change into raised counters, a
 * call to the owning slide show and a notice to the watcher. Insert and Remove do the silent work;
 * the public methods add the announcement, which lets a move send just one. The list holds plain
 * pointers, so an asset taken out with RemoveAsset, or still present when the list is destroyed,
 * is left for others to delete.
 */
#include "src/assets/model/KavorMediaAssetList.h"

#include "base/MacErrors.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/assets/model/UAssetRecord.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CKavorStream.h"

namespace {
// More assets than any list holds: a damaged record.
constexpr UInt32 kMostAssets = 100000;
} // namespace

KavorMediaAssetList::KavorMediaAssetList(CKavorStream& stream) {
    try {
        fMaxVideoBitRate = SInt32(stream.ReadUInt32());
        fName = UAssetRecord::ReadString(stream);
        const UInt32 count = stream.ReadUInt32();
        // Rejects an implausible count before any asset is read.
        if (count > kMostAssets) LException::Throw(paramErr);
        for (UInt32 i = 0; i < count; ++i) ReadAsset(stream);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the assets read so far are
        // deleted here. Going from the end keeps the remaining positions valid.
        for (long i = GetNumberOfAssets(); i >= 1; --i) DisposeAsset(i);
        throw;
    }
}

KavorMediaAssetList::~KavorMediaAssetList() {
    Announce(kGoingAway, 0);
    // The assets may outlive the list; a later change must not reach it through a stale pointer.
    for (KavorMediaAsset* asset : fAssets) asset->SetDependent(nullptr);
}

void KavorMediaAssetList::ReadAsset(CKavorStream& stream) {
    std::unique_ptr<KavorMediaAsset> asset = KavorMediaAsset::CreateFromStream(stream);
    if (!asset->GetMissingNote().IsEmpty()) {
        fMissingNotes.push_back(asset->GetMissingNote());
        // The asset is deleted on return, but its record has been consumed, so the next one can be
        // read.
        return;
    }
    // A slide show that lost single slides stays in the list; only their notes are collected.
    if (auto* show = dynamic_cast<KavorMediaAssetSlideshow*>(asset.get()))
        for (const TCFString& note : show->GetSlideMissingNotes()) fMissingNotes.push_back(note);
    InsertAsset(asset.release(), kAppend);
}

void KavorMediaAssetList::Save(CKavorStream& stream) {
    stream.WriteUInt32(UInt32(SInt32(fMaxVideoBitRate)));
    UAssetRecord::WriteString(stream, fName);
    stream.WriteUInt32(UInt32(fAssets.size()));
    for (KavorMediaAsset* asset : fAssets) asset->Save(stream);
}

void KavorMediaAssetList::InsertAsset(KavorMediaAsset* asset, long position) {
    Insert(asset, position);
    // The real position is looked up, because the one passed in may be kAppend or out of range.
    Announce(kInserted, FindIndexOf(asset));
}

void KavorMediaAssetList::Insert(KavorMediaAsset* asset, long position) {
    if (!asset) LException::Throw(paramErr);
    // Any position outside the list appends. With three assets, 3 inserts before the last and 4
    // puts the asset at the end.
    const size_t at = position < 1 || size_t(position) > fAssets.size() ? fAssets.size() : size_t(position - 1);
    fAssets.insert(fAssets.begin() + long(at), asset);
    asset->SetDependent(this);
    ++fChangeCount;
    // Camcorder assets raise only the general count when they come or go.
    if (!asset->IsCamcorderAsset()) ++fContentChangeCount;
    if (fOwner) fOwner->SlidesChanged();
}

KavorMediaAsset* KavorMediaAssetList::RemoveAsset(long position) {
    KavorMediaAsset* asset = Remove(position);
    Announce(kRemoved, position);
    return asset;
}

KavorMediaAsset* KavorMediaAssetList::Remove(long position) {
    KavorMediaAsset* asset = GetNthAsset(position);
    // A position outside the list throws before anything has changed.
    if (!asset) LException::Throw(paramErr);
    fAssets.erase(fAssets.begin() + (position - 1));
    asset->SetDependent(nullptr);
    ++fChangeCount;
    if (!asset->IsCamcorderAsset()) ++fContentChangeCount;
    if (fOwner) fOwner->SlidesChanged();
    return asset;
}

void KavorMediaAssetList::DisposeAsset(long position) {
    // The watcher hears of the removal while the asset still exists; it is deleted afterwards.
    delete RemoveAsset(position);
    ++fChangeCount;
}

// One notice for the move, so that a table shows the row going rather than
// one row gone and another come.
void KavorMediaAssetList::MoveAsset(long from, long to) {
    if (to < 1 || to > GetNumberOfAssets()) LException::Throw(paramErr);
    if (from == to) return;
    KavorMediaAsset* asset = Remove(from);
    // The target counts positions after the removal: in A B C D, moving 1 to 3 gives B C A D.
    // Moving 1 to 4 exceeds the three left and so appends, giving B C D A.
    Insert(asset, to);
    Announce(kMoved, from, to);
}

KavorMediaAsset* KavorMediaAssetList::GetNthAsset(long position) const {
    if (position < 1 || size_t(position) > fAssets.size()) return nullptr;
    return fAssets[size_t(position - 1)];
}

long KavorMediaAssetList::FindIndexOf(const KavorMediaAsset* asset) const {
    // 0 means not found, which cannot clash with a position.
    if (!asset) return 0;
    for (size_t i = 0; i < fAssets.size(); ++i)
        if (fAssets[i] == asset) return long(i + 1);
    return 0;
}

long KavorMediaAssetList::GetNumberOfMovieItems() const {
    long count = 0;
    for (KavorMediaAsset* asset : fAssets) count += asset->IsMovieAsset() ? 1 : 0;
    return count;
}

SInt64 KavorMediaAssetList::GetEstimatedSize(const tAssetSystemEstimate& system) const {
    SInt64 total = 0;
    for (KavorMediaAsset* asset : fAssets) total += asset->GetEstimatedSize(system);
    return total;
}

void KavorMediaAssetList::ProviderChanged(KavorMediaAsset* asset) {
    ++fChangeCount;
    ++fContentChangeCount;
    if (fOwner) fOwner->SlidesChanged();
    // An asset that is not in the list still raises both counts and notifies the owner, but the
    // watcher hears nothing.
    if (const long position = FindIndexOf(asset)) Announce(kChanged, position);
}

void KavorMediaAssetList::Announce(EChange change, long position, long other) {
    if (fWatcher) fWatcher(change, position, other);
}
