// The sheet in which the user edits one slide show of a video disc: its
// slides in order (a table of them, which the user reorders by dragging and
// adds to and removes from), the seconds each slide shows, the key slide
// whose picture stands for the show, and the three descriptions.
// Slides, their order, the key slide and the seconds change the show at
// once; the descriptions when the sheet writes them (before each command
// that changes the slides, on a change of tab and on OK). Cancel undoes
// nothing that was done.
#pragma once

#include "src/assets/editors/KavorMediaAssetInfoDialog.h"

class CDropData;
class KavorMediaAssetSlideshow;
class TMediaAssetTable;

class CSlideshowDialog : public KavorMediaAssetInfoDialog {
public:
    static constexpr const char* kNib = "Slideshow";
    static constexpr const char* kWindow = "SlideshowEditor";
    // Controls and commands.
    static constexpr OSType kTabsID = 'Tabs', kTablePaneID = 'UsPa', kTableID = 'Tabl';
    static constexpr OSType kAddID = 'Add ', kRemoveID = 'Remv', kKeySlideID = 'MSld', kDurationID = 'SDur';
    static constexpr OSType kThumbnailID = 'Thmb', kThumbnail2ID = 'Thm2', kDropCommand = 'V+Dp';
    static constexpr long kSlidesTab = 2;
    static constexpr short kMinimumWidth = 500, kMinimumHeight = 500, kMaximumWidth = 800, kMaximumHeight = 1200;
    static constexpr const char* kSizePreference = "slideshow editor size";
    static constexpr long kMostSlides = 99;
    // The items of the duration pop-up.
    static constexpr long kDurationItems = 6;

    CSlideshowDialog() = default;

    // Runs the editor over the front window; answers the command that ended it.
    static long DoSlideshowDialog(KavorMediaAssetSlideshow& show);

    void ISlideshowDialog(KavorMediaAssetSlideshow& show);
    TMediaAssetTable* GetTable() const;

    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void DoAutoKey(char theChar, Byte keyCode, EventRecord* event) override;
    void UpdateMenus() override;
    void DoCommand(long command) override;
    void Dawdle(long* sleep) override;

    void TableSelectionChanged();
    void SlideDurationChanged();
    void MenuSlideChanged();

    void DoAddFiles();
    void DoAcceptDropData(CDropData* drop);
    void DoRemove();
    void DoThumbNailClick();

    // The seconds between slides an item of the duration pop-up stands for
    // (a negative value: the slides do not advance by time), and the item
    // that shows a number of seconds.
    static long SecondsOfDurationItem(long item);
    static long DurationItemOfSeconds(long seconds);

    // The tab shown when the next editor opens: the one the last editor
    // closed with OK showed.
    static long sDialogTab;

private:
    void RefreshDescriptions();
    long CurrentTab() const;

    KavorMediaAssetSlideshow* fShow = nullptr;
    // The slide whose picture the key pictures show; compared only, as it
    // may be gone.
    const KavorMediaAsset* fShownKeySlide = nullptr;
};
