// One asset of the current video disc as scripts reach it: element n of the
// disc. It reads and writes the asset's descriptions, the seconds between
// the slides of a slide show, the names of its slides and the preview time, and deletes the asset or
// moves it to another place of the disc. It holds the place, not the asset,
// and finds the asset again for every step, so that a change of the disc in
// between is refused rather than followed into freed memory.
#pragma once

#include "src/framework/scripting/CAppleEventObject.h"

class CRiduDORURDoc;
class KavorMediaAsset;
class KavorMediaAssetList;

class CMediaAssetProxy : public CAppleEventObject {
public:
    static constexpr DescType kClass = 'Vtrk';
    static constexpr DescType kDescription1 = 'pVd1', kDescription2 = 'pVd2', kDescription3 = 'pVd3';
    static constexpr DescType kSlideSeconds = 'pSli', kPreviewTime = 'pVpr', kSlideNames = 'pSlN';
    // Read only: the movie editor sets them.
    static constexpr DescType kStartTime = 'pVst', kEndTime = 'pVen', kChapterMinutes = 'pVch';

    CMediaAssetProxy(long index, CRiduDORURDoc* document);

    // The asset at the index of the current video disc; -50 otherwise.
    KavorMediaAsset* GetAsset() const;
    static KavorMediaAssetList* GetAssetList(CRiduDORURDoc* document);

    CAppleEventObject* GetContainer() override;
    DescType GetClassID() override { return kClass; }
    DescType GetDefaultType() override { return typeObjectSpecifier; }
    long GetElementIndex() override { return fIndex; }
    void AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass,
                      DescType keyForm, const AEDesc* keyData, AEDesc* token, long refCon) override;
    void DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) override;
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override;
    void DoDeleteEvent(CAppleEvent* event, AEDesc* result) override;
    // 'insh': the place (1-based) the asset is to have afterwards.
    void DoMoveEvent(CAppleEvent* event, AEDesc* result) override;

    // The type of one of the asset's properties; 0 for another code.
    static DescType PropertyType(DescType property);

private:
    long fIndex;
    CRiduDORURDoc* fDocument;
};
