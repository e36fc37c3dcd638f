// The credits' text: a styled text record that fills the pane and, once
// Start has been called, scrolls up by one pixel every 0.05 seconds after a
// wait of two seconds. While the Option key is held the text stays where it
// is. When its end has come into view it starts again from below the pane.
// A click in the pane or any key ends the credits: the owner learns so on
// the next turn of the event loop, never while the click is still being
// handled.
#pragma once

#include "carbon/textedit/TextEdit.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/framework/views/CPane.h"

#include <functional>

class CCreditsText : public CPane, public LPeriodical {
public:
    // Ticks from Start to the first pixel, and between two pixels.
    static constexpr UInt32 kStartDelay = 120;
    static constexpr UInt32 kScrollInterval = 3;

    CCreditsText() = default;
    ~CCreditsText() override;

    // A pane filling the enclosure, its text record's rectangles the pane's.
    void ICreditsText(CView* enclosure, CBureaucrat* supervisor);
    // The text (Mac Roman) with its runs, centred; fails with the text
    // engine's error.
    void SetCredits(const char* text, long length, StScrpHandle styles);
    // What is called once the credits end.
    void SetOnEnd(std::function<void()> onEnd) { fOnEnd = std::move(onEnd); }
    // The scrolling starts kStartDelay ticks from now.
    void Start();

    void Draw(Rect* area) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void SpendTime(const EventRecord& event) override;

    TEHandle GetTextRecord() const { return fText; }
    // How far the text's top lies below the pane's top (negative once it
    // has moved up).
    short GetTextOffset() const;

private:
    void ScrollOnePixel();
    void RequestEnd() { fEnding = true; }

    TEHandle fText = nullptr;
    UInt32 fNextTurn = 0;
    // The text's top at the last turn; the first comparison never matches.
    short fLastTop = -9999;
    bool fEnding = false;
    std::function<void()> fOnEnd;
};
