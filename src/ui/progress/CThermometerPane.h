// The progress strip of the main window: a pane that shows the progress of
// the document's long operations on a thermometer it makes when first
// needed, keeps the thermometers of outer operations while an inner one
// runs, mirrors the progress in the Dock tile, and gives long operations
// their cancel check and their turns of the event loop.
#pragma once

#include "carbon/hiview/HIView.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/DockProgressBar.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/views/CPane.h"

#include <array>
#include <memory>

class CThermometer;
class CThermometerViews;

class CThermometerPane : public CPane, public CProgressIndicator {
public:
    // How deep operations may nest; a Push beyond it is ignored.
    static constexpr short kMaxSaved = 5;
    // Ticks between two looks at the event queue for the cancel keys.
    static constexpr UInt32 kCancelCheckInterval = 30;
    // Ticks a text stays up before WaitUntilStringWasVisible returns.
    static constexpr UInt32 kStringVisibleTicks = 20;
    // The bar sits this far below the pane's top; the texts above it.
    static constexpr short kBarOffset = 20;

    CThermometerPane();
    ~CThermometerPane() override;

    void IThermometerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                          short vPlace, SizingOption hSizing, SizingOption vSizing);

    // --- CPane
    void Draw(Rect* area) override;
    // The thermometers' views live in the window, not in the pane: they
    // follow the pane whenever it moves or changes size.
    void CalcAperture() override;
    // The views show exactly while the pane really shows.
    void Show() override;
    void Hide() override;
    void SuperShow() override;
    void SuperHide() override;

    // --- The progress interface
    // Raises code 1 after Cancel, or when the cancel keys wait in the event
    // queue; the queue is looked at most every kCancelCheckInterval ticks.
    void CheckCancelCondition() override;
    void Cancel() override;
    // Clears a previous cancel.
    void SetTotalToDo(long total) override;
    void UpdateProgress(long delta) override;
    void SetProgress(long value) override;
    void DelayProgressUpdate() override;
    // An inner operation gets a thermometer of its own; Pop brings back the
    // outer one as it was. A Push beyond kMaxSaved, or a Pop with nothing
    // saved, does nothing.
    void Push() override;
    void Pop() override;
    // Shows the prefix, one space and the text (the text alone without a
    // prefix).
    void SetString(const TCFString& text) override;
    void SetIndString(short listID, short item) override;
    // Yields the calling thread until the last text has been up for
    // kStringVisibleTicks.
    void WaitUntilStringWasVisible() override;
    // rate: units of work a second, for the remaining time; 0 shows none.
    void SetTimer(long rate) override;

    // --- Its own
    // The current thermometer, made when there is none.
    virtual CThermometer* GetThermometer();
    virtual void DeleteThermometer();
    // The prefix of the texts that follow; nothing is redrawn.
    virtual void SetPrefixString(short listID, short item);
    void SetPrefixString(const TCFString& prefix) override;
    // A line below the bar; the bar and its texts move up while it shows.
    virtual void SetStageString(const TCFString& text);
    // At most every 3 ticks one pass of the event loop; raises code 1 after
    // Cancel while the program is in the foreground.
    virtual void PeriodicCheck();

    // The window's view that moves with the bar when the stage line shows
    // (the abort button); null for none. The pane keeps a reference.
    void SetAttachedView(HIViewRef view);
    HIViewRef GetAttachedView() const { return fAttachedView; }
    // The current thermometer, or null; nothing is made.
    CThermometer* PeekThermometer() const;
    bool IsCancelled() const { return fCancelled; }
    short GetDepth() const { return fDepth; }

private:
    // The bar's rectangle in window coordinates, from the pane's frame.
    Rect BarBounds();
    void PlaceThermometers();
    void ShowAsPaneShows();
    void UpdateDock();

    std::unique_ptr<CThermometerViews> fCurrent;
    std::array<std::unique_ptr<CThermometerViews>, kMaxSaved> fSaved;
    short fDepth = 0;
    UInt32 fLastCancelCheck = 0;
    bool fCancelled = false;
    UInt32 fStringTime = 0;
    TCFString fPrefix;
    TCFString fStageText;
    UInt32 fLastEventPass = 0;
    DockProgressBar fDockBar;
    HIViewRef fAttachedView = nullptr;
    // Where the thermometers' bars stand now.
    Rect fPlacedBar{};
};
