// The window of the disc information director: the medium and the kind of
// data on it, the catalogue number, the free space, the recorder's speeds,
// the list of sessions and tracks, and the erase and close buttons. It only
// shows; its idle task takes the director's lock and applies what changed.
#pragma once

#include "src/foundation/core/LPeriodical.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/ui/discinfo/tDiscInfoRecords.h"

#include <vector>

class CDiscInfoDLOG;
class CDiscInfoTrackListPane;

class CDiscInfoDialog : public CNibDialog, public LPeriodical {
public:
    static constexpr OSType kSignature = 'Dinf';
    enum : SInt32 {
        kMedium = 4, kCatalogue = 5, kFreeSpace = 6, kErase = 7, kSpeeds = 9, kListHost = 13, kExtract = 24,
        kClose = 25, kBusy = 27,
    };

    CDiscInfoDialog();
    ~CDiscInfoDialog() override;

    void FindItems(CDiscInfoDLOG* director);
    void BindItems();
    void SetMediumAndDataType(short medium, long dataType, const TCFString& catalogueNumber);
    void SetFreeSpaceValue(long freeSectors, long blockSize, bool erasable, long sectorsIfErased, bool isCD);
    void SetSpeedMap(long long map, bool isDVD);
    void ShowEraseButton(bool enabled);
    void HideEraseButton();
    void SetDiscTitle(const TCFString& title);
    void UpdateTrackList(CDiscInfoDLOG* director, long displayFormat);
    long GetSelectedTrack();
    void InfoThreadDone();
    // The disc was taken out: the window says so and shows no facts.
    void ShowNoDisc();
    CDiscInfoTrackListPane* GetTrackList() const { return fTrackList; }
    TCFString GetViewText(SInt32 id);

    void SpendTime(const EventRecord& event) override;

private:
    CHIView& View(SInt32 id);

    std::vector<CHIView> fViews;
    CDiscInfoTrackListPane* fTrackList = nullptr;
    CDiscInfoDLOG* fDirector = nullptr;
};
