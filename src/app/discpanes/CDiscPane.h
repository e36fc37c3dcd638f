// The pane of the main window that shows a disc without a content pane of
// its own: the disc's title, its description lines and its size, the
// buttons that suit the disc type, and a drop area that hands files and
// tracks to the document. A new one is made for each disc type the
// document switches to (NewDiscPane), inside the default pane.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/framework/drag/CPaneCatcher.h"
#include "src/framework/views/CPane.h"

class CButton;
class CDisc;
class CRiduDORURDoc;

class CDiscPane : public CPane, public CPaneCatcher {
public:
    // Message list of the disc panes' texts and its entries.
    static constexpr short kMessagesID = 217;
    static constexpr short kSizeLabelIndex = 3;
    static constexpr short kDefaultMessageIndex = 8;
    // The data-tracks button and the command it sends.
    static constexpr short kDataTracksButtonID = 1058;
    static constexpr long kDataTracksCommand = 25066;
    // A click on the title bar shows or hides the formats drawer.
    static constexpr long kToggleDrawerCommand = 25098;
    static constexpr short kTitleBarBottom = 23;
    // Text positions: the left margin and the baselines.
    static constexpr short kTextLeft = 23;
    static constexpr short kTitleBaseline = 18;
    static constexpr short kInfoBaselines[3] = {49, 63, 77};
    // 99 minutes of CD audio: larger single data tracks show in megabytes.
    static constexpr long kMostSectorsAsTime = 445500;

    CDiscPane() = default;
    // Destroys the drop area before the pane; the buttons go with the pane.
    ~CDiscPane() override = default;

    // The pane for discType (0 counts as 13), initialised in area (window
    // coordinates); null for a disc type without a pane.
    static CDiscPane* NewDiscPane(short discType, CView* enclosure, CBureaucrat* supervisor, Rect* area);
    // The message list entry a disc type's pane shows without a description;
    // 0 for a type without a pane.
    static short MessageIndexForType(short discType);
    // The size line's value: megabytes with one decimal for a single Mode 1
    // track above 99 minutes, "-" for an empty disc, else a disc time.
    static TCFString SizeText(CDisc* disc);

    // A pane of the area's size at its top-left, elastic both ways, that
    // takes drops of tracks and files and wants clicks; then its buttons.
    virtual void IDiscPane(CView* enclosure, CBureaucrat* supervisor, Rect* area);

    virtual void CreateButtons();
    virtual void DrawDiscInfo(TCFString& first, TCFString& second, TCFString& third);
    // Brings the buttons' states up to date; called at idle time.
    virtual void UpdateButtons() {}

    void DropData(CDropData* data) override;
    void Draw(Rect* area) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, short modifiers, long when) override;

    CRiduDORURDoc* GetDocument() const { return fDoc; }
    short GetMessageIndex() const { return fMessageIndex; }
    void SetMessageIndex(short index) { fMessageIndex = index; }
    long GetTitleRight() const { return fTitleRight; }
    CButton* GetFirstButton() const { return fButton; }

protected:
    // The disc shown, or null without a document or disc.
    CDisc* GetShownDisc() const;
    // A button from its 'CNTL' template at (h, v) of the pane that sends
    // command when clicked.
    CButton* MakeButton(short cntlID, short h, short v, long command);
    // The frame's right edge, which limits the texts' widths.
    long FrameRight() const;
    void DrawText(const TCFString& text, ThemeFontID font, long h, long v, long width = 0);

    CRiduDORURDoc* fDoc = nullptr;
    short fMessageIndex = kDefaultMessageIndex;
    long fTitleRight = 0;
    CButton* fButton = nullptr;

private:
    void DrawTitle(CDisc* disc);
    void DrawSize(CDisc* disc);
};
