// The tracks of an audio disc as the main window's audio pane lists them: one
// row per track with its number, the pause before it, a play button, the
// kind of its content, its title (edited in place) and its length. The list
// copies itself as text, takes dropped tracks and files, starts playing a
// row, pops up the pause menu of a selected row and marks the playing track.
// It shows the disc's CVoidPtrArray of CTrack pointers; its controller
// handles the commands it sends (play, previous and next track).
#pragma once

#include "src/ui/CTrackList.h"

class CDropData;
class CPopupMenu;
class CTrack;

class CXAudioTrackList : public CTrackList {
public:
    static constexpr short kRowHeight = 21;
    // The commands the list sends to its supervisor.
    static constexpr long kCopyCommand = 19;
    static constexpr long kPlayCommand = 25008;
    static constexpr long kNextTrackCommand = 25056;
    static constexpr long kPreviousTrackCommand = 25057;
    // Icon suites: a sound file, an AIFF file, a track of an audio CD, the
    // playing mark.
    static constexpr short kSoundFileIcon = 7600;
    static constexpr short kAIFFFileIcon = 7601;
    static constexpr short kCDTrackIcon = 7602;
    static constexpr short kPlayingIcon = 7603;
    // Where things lie in a row (x in the pane's local coordinates).
    static constexpr short kNumberX = 22;
    static constexpr short kPauseX = 65;
    static constexpr short kDetailedPauseX = 36;
    static constexpr short kPopupLeft = 36, kPopupRight = 67;
    static constexpr short kPlayLeft = 68, kPlayRight = 83;
    static constexpr short kKindIconX = 88;
    static constexpr short kTitleX = 110;
    static constexpr short kBaseline = 14;
    // The flavours a drop may bring, in the order they are preferred after
    // the list's own rows.
    static constexpr OSType kTrackListFlavor = 'TRKL';
    static constexpr OSType kAudioTrackFlavor = OSType('TGH') << 8 | 0xAA;
    static constexpr OSType kTrackRefsFlavor = 'TGH2';

    // canBeGopher: whether the list may take the keyboard.
    void IXAudioTrackList(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                          short vPlace, SizingOption hSizing, SizingOption vSizing, bool canBeGopher);

    // --- What the controller sets
    void SetShowDetailedTime(unsigned char detailed);
    bool GetShowDetailedTime() const { return fDetailedTime; }
    void SetPausePopup(CPopupMenu* popup) { fPausePopup = popup; }
    // 1-based; 0 or less when nothing plays.
    void SetPlayerIcon(short row);
    short GetPlayerRow() const { return fPlayerRow; }
    // The mark's rectangle in the playing row; (0, 0, -1, -1) when none.
    void GetPlayerIconRect(Rect& rect);

    // --- Texts
    // One line per selected row (every row when none is): number, tab,
    // title, tab, length, carriage return.
    TCFString GetText();
    void DoCopy();
    // A pause in sectors as the pause column shows it, unit included.
    static TCFString PauseText(long sectors, bool detailed);
    // The track of a row (from 0); null outside the list.
    CTrack* TrackAt(short row) const;

    // Whether x lies on the text of the row's title (row from 0).
    bool PointInTitleArea(short row, short x);

    // --- Overrides
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void AddRow(short count, short afterRow) override;
    void Draw(Rect* area) override;
    void DrawCell(Point cell, Rect* frame) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    bool PaneInterceptsDrag(Point where, short modifiers) override;
    // A press on the play button or the pause pop-up is left to the click,
    // which decides by the selection as it was before the press.
    bool DoDrag(EventRecord* event, Point hitPt) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void IEHandleClick(Point where, short modifiers, long when) override;
    ThemeFontID GetIEThemeFontID() override;
    void PrepareInlineEdit(Point cell, LongPt* position) override;
    TCFString GetIEItemTitle(Point cell) override;
    bool SetIEItemTitle(Point cell, TCFString& title) override;
    void AddDragFlavors(CDragTask& task) override;

    // A drop: tracks of another track list ('TRKL') are handed on as their
    // references ('TGH2'); everything else as the drop area reads it.
    void DoDragReceive(DragRef drag);

protected:
    CArrayPaneCatcher* NewCatcher() override;
    // The empty list's text a quarter down the frame.
    virtual void DrawEmptyTable();

private:
    class CCatcher;

    CCatcher* Catcher() const;
    static void LoadIcons();
    void DrawKindIcon(CTrack* track, const Rect& iconRect);
    void RefreshPlayerIcon();
    // The row (from 0) under a point in QuickDraw coordinates, and the
    // point's x in the list's own coordinates; false off the rows.
    bool RowUnder(Point qdPt, short* row, short* x);
    void PopUpPauses(short row);
    CDropData* ReadTrackList(DragRef drag, ItemReference item, Size size);

    short fPlayerRow = 0;
    bool fDetailedTime = false;
    CPopupMenu* fPausePopup = nullptr;

    // Loaded once for every list.
    static Handle cAudioIcon[4];
};
