/*
 * Scrolls a styled text through a pane in an endless loop until a click or key ends it.
 * ICreditsText must come first, since it creates the text record the other methods use unchecked;
 * SetCredits then fills it and Start begins the periodic SpendTime calls that move it. Input only
 * sets a flag, which the next SpendTime turns into the owner's callback.
 */
#include "src/ui/CCreditsText.h"

#include "carbon/events/Events.h"
#include "base/Clock.h"
#include "base/MacMemory.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/system/UEvents.h"

CCreditsText::~CCreditsText() {
    // The periodic calls stop before the text they scroll is disposed of.
    StopRepeating();
    if (fText) TEDispose(fText);
}

void CCreditsText::ICreditsText(CView* enclosure, CBureaucrat* supervisor) {
    LongRect bounds;
    enclosure->GetInterior(&bounds);
    IPane(enclosure, supervisor, short(bounds.right - bounds.left), short(bounds.bottom - bounds.top), 0, 0,
          sizELASTIC, sizELASTIC);
    SetWantsClicks(true);
    SetCanBeGopher(true);
    // TEStyleNew ties the new record to the current port, so the pane is prepared first.
    Prepare();
    LongRect interior;
    GetInterior(&interior);
    Rect r;
    FrameToQDR(&interior, &r);
    fText = FailNIL(TEStyleNew(&r, &r));
}

void CCreditsText::SetCredits(const char* text, long length, StScrpHandle styles) {
    Prepare();
    TEStyleInsert(text, length, styles, fText);
    // TEStyleInsert returns no result; a failed allocation shows only in MemError.
    FailOSErr(MemError());
    TESetAlignment(teCenter, fText);
    Refresh();
}

void CCreditsText::Start() {
    fNextTurn = TickCount() + kStartDelay;
    fLastTop = -9999;
    StartRepeating();
}

short CCreditsText::GetTextOffset() const {
    return short((**fText).destRect.top - (**fText).viewRect.top);
}

// The engine draws into whatever port is current.
void CCreditsText::Draw(Rect* area) {
    GrafPtr port = nullptr;
    GetPort(&port);
    GrafPtr own = (**fText).inPort;
    (**fText).inPort = port;
    EraseRect(area);
    TEUpdate(area, fText);
    (**fText).inPort = own;
}

void CCreditsText::DoClick(Point, short, long) { RequestEnd(); }

void CCreditsText::DoKeyDown(char, Byte, EventRecord*) { RequestEnd(); }

void CCreditsText::SpendTime(const EventRecord&) {
    if (fEnding) {
        StopRepeating();
        fEnding = false;
        // The callback comes last, so a Start made from it is not undone by StopRepeating.
        if (fOnEnd) fOnEnd();
        return;
    }
    UInt32 now = TickCount();
    if (now < fNextTurn || UEvents::OptionKeyIsDown()) return;
    // Counted from now, so a late turn still moves the text by one pixel and does not catch up.
    fNextTurn = now + kScrollInterval;
    ScrollOnePixel();
}

// A text that did not move has shown its end: its top goes one pane height
// below the pane's top, so that it comes in again from below.
void CCreditsText::ScrollOnePixel() {
    Prepare();
    TEPinScroll(0, -1, fText);
    TERec& record = **fText;
    if (record.destRect.top == fLastTop) {
        short height = short(record.viewRect.bottom - record.viewRect.top);
        // With the pane from 0 to 200 and the text's top at -340, the shift is 540 and the top
        // lands on 200.
        OffsetRect(&record.destRect, 0, short(record.viewRect.top + height - record.destRect.top));
    }
    fLastTop = record.destRect.top;
    Refresh();
}
