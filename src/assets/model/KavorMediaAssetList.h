// The ordered assets of a video disc (or the slides of a slide show), at
// 1-based positions. The list does not own what is only inserted or removed;
// DisposeAsset deletes.
#pragma once

#include "src/assets/model/tAssetEncodingSettings.h"
#include "src/foundation/text/TCFString.h"

#include <functional>
#include <vector>

class CKavorStream;
class KavorMediaAsset;
class KavorMediaAssetSlideshow;

class KavorMediaAssetList {
public:
    static constexpr long kAppend = 0x7FFF;

    KavorMediaAssetList() = default;
    // Reads a list record; assets whose files are gone are left out and
    // their notes kept (GetMissingNotes).
    explicit KavorMediaAssetList(CKavorStream& stream);
    KavorMediaAssetList(const KavorMediaAssetList&) = delete;
    KavorMediaAssetList& operator=(const KavorMediaAssetList&) = delete;
    ~KavorMediaAssetList();

    void Save(CKavorStream& stream);

    void InsertAsset(KavorMediaAsset* asset, long position);
    KavorMediaAsset* RemoveAsset(long position);
    void DisposeAsset(long position);
    KavorMediaAsset* GetNthAsset(long position) const;
    long FindIndexOf(const KavorMediaAsset* asset) const;
    long GetNumberOfAssets() const { return long(fAssets.size()); }
    long GetNumberOfMovieItems() const;
    SInt64 GetEstimatedSize(const tAssetSystemEstimate& system) const;
    void MoveAsset(long from, long to);

    long GetChangeCount() const { return fChangeCount; }
    long GetContentChangeCount() const { return fContentChangeCount; }
    void SetMaxVideoBitRate(long rate) { fMaxVideoBitRate = rate; }
    long GetMaxVideoBitRate() const { return fMaxVideoBitRate; }
    void SetName(const TCFString& name) { fName = name; }
    TCFString GetName() const { return fName; }

    // What the watcher hears, after the list changed: an asset inserted at
    // a position, removed from it, moved (from the position to other) or
    // changed in place; or the list is being destroyed.
    enum EChange : OSType {
        kInserted = 'ARR0',
        kRemoved = 'ARR1',
        kMoved = 'ARR2',
        kChanged = 'ARR4',
        kGoingAway = 'ARR9'
    };
    using Watcher = std::function<void(EChange change, long position, long other)>;

    // An asset's change notice: both counts rise; an asset of the list is
    // announced to the watcher with its position.
    void ProviderChanged(KavorMediaAsset* asset);
    void SetOwnerAsset(KavorMediaAssetSlideshow* owner) { fOwner = owner; }
    // One watcher at a time; an empty one ends the watching.
    void SetWatcher(Watcher watcher) { fWatcher = std::move(watcher); }
    const std::vector<TCFString>& GetMissingNotes() const { return fMissingNotes; }
    // Reads one asset record into the list at the end, or keeps its note.
    void ReadAsset(CKavorStream& stream);

private:
    void Announce(EChange change, long position, long other = 0);
    void Insert(KavorMediaAsset* asset, long position);
    KavorMediaAsset* Remove(long position);

    std::vector<KavorMediaAsset*> fAssets;
    long fChangeCount = 0;
    long fContentChangeCount = 0;
    long fMaxVideoBitRate = 0;
    TCFString fName;
    KavorMediaAssetSlideshow* fOwner = nullptr;
    Watcher fWatcher;
    std::vector<TCFString> fMissingNotes;
};
