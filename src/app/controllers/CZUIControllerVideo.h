// The controller of video discs: its own area in the main window shows the
// disc's kind and name (edited in place) above the table of its assets; it
// runs Add, Remove, Select All and the keys of the table, takes dropped
// files, keeps the buttons and the fill gauge in step with the assets, and
// shows the kind again when the formats drawer switches Video CD, Super
// Video CD and DVD-Video.
#pragma once

#include "src/app/controllers/CZ5UIController.h"
#include "src/foundation/core/Int64.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/hiview/inline/CInlineEditClient.h"

#include <vector>

class CDropData;
class CVideoDisc;
class KavorMediaAsset;
class KavorMediaAssetList;
class TMediaAssetTable;

class CZUIControllerVideo : public CZ5UIController, public CInlineEditClient {
public:
    static constexpr long kAddCommand = 25006, kRemoveCommand = 25007, kClearCommand = 21,
                          kSelectAllCommand = 23, kAddCameraCommand = 24900, kExtractCommand = 25079;
    // The most assets a video disc takes.
    static constexpr long kMostAssets = 98;
    static constexpr OSType kContainerID = 'Vide', kTableID = 'VTbL', kTitleID = 'Titl', kNameID = 'Name';
    // The kind's names, by video format (STR# 8119 items 1 to 3).
    static constexpr short kKindNames = 8119;

    explicit CZUIControllerVideo(CRiduDORURDoc* document);
    ~CZUIControllerVideo() override;

    // --- The protocol
    CBureaucrat* SwapIn() override;
    void SwapOut(bool destroy) override;
    void CreateCustomGUI() override;
    void DestroyCustomGUI() override;
    void UpdateFormatsDrawer() override;
    void RefreshContentsPane() override;
    // The program goes to the background and comes back: a camcorder in the
    // list lets go of its tape and picture meanwhile.
    void Suspend() override;
    void Resume() override;
    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;

    // --- The chain of command
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void DoAutoKey(char theChar, Byte keyCode, EventRecord* event) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;

    // --- The disc's name, edited in place
    long CommitInlineEditData(TCFString& text, const SInlineRefCon* refCon, bool interactive) override;
    double GetInlineEditDelay() const override { return 0; }
    // Notices the list's changes while nobody else tells (scripts, openings).
    void SpendTime(const EventRecord& event) override;

    // --- The video disc
    // Null until the area is made.
    TMediaAssetTable* GetAssetTable() const { return fTable; }
    CVideoDisc* GetVideoDisc() const;
    KavorMediaAssetList* GetAssetList() const;
    // Adds at the position (1-based; -1 before the selection or at the end).
    // An empty disc takes the name of a dropped volume.
    void DoAddTFSSpecList(std::vector<TFSSpec>& files, long position);
    void DoAcceptDropData(CDropData* drop);
    void DoAddFiles();
    void DoRemove();
    void AdjustButtons();
    void UpdateDiscTypeDisplay();
    void DoAddCamera();

    // --- Extracting movies as DV files
    // The selected movies, counted; their rows appended when asked for.
    long GetAssetsToExtract(std::vector<long>* rows) const;
    // Asks for a file (one movie) or a folder (several; Option held: a file
    // for each), then extracts under a progress dialog.
    void DoExtractVideo();
    // The movies of the rows into target and, after the first, files of
    // their own names made unique beside it; with askEach the user names
    // each file instead. A cancel ends quietly (false); other failures pass
    // on.
    static bool ExtractMovies(KavorMediaAssetList& list, const std::vector<long>& rows, TFSSpec target,
                              bool askEach);

private:
    // The video settings of the formats drawer: the preference each control
    // stands for is taken when the control changes and shown when the
    // drawer is updated. False for another command.
    bool TakeDrawerSetting(UInt32 command);
    void ShowDrawerSettings();
    void ForgetNameView();
    // The table shows the assets of the current disc, whatever disc the
    // document holds now.
    void BindTableToList();
    void AssetsChanged();
    void TakeKeysBack();

    TMediaAssetTable* fTable = nullptr;
    CHIView fTitleView;
    CHIView fNameView;
    // The list's change count the window last showed.
    long fSeenChanges = -1;
    KavorMediaAssetList* fSeenList = nullptr;
};

// The seconds of the movie's kept range, in thousandths.
long GetProgressMeasure(const KavorMediaAsset* asset);
Int64 MeasureAssetBytesNeeded(const KavorMediaAssetList* list, const std::vector<long>& rows);
// A movie with AC-3 sound that cannot be decoded is named to the user and
// stops the whole extraction silently, before anything is written.
void CheckAssetList(const std::vector<long>& rows, const KavorMediaAssetList* list);
