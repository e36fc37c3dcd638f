// The object behind a TXNObject: its characters, one Pango layout of them
// wrapped at the width inside the margins, the frame in its window's port
// and how far the text is scrolled.
#pragma once

#include "carbon/textengine/MacTextEditor.h"

#include <pango/pangocairo.h>

#include <vector>

struct OpaqueTXNObject {
public:
    OpaqueTXNObject(WindowRef window, const Rect& frame);
    ~OpaqueTXNObject();
    OpaqueTXNObject(const OpaqueTXNObject&) = delete;
    OpaqueTXNObject& operator=(const OpaqueTXNObject&) = delete;

    void SetMargins(const TXNMargins& margins);
    void Replace(UInt32 start, UInt32 end, std::vector<UniChar> characters);
    void Resize(UInt32 width, UInt32 height);
    // Moves by up to delta pixels and answers how far it moved.
    SInt32 ScrollBy(SInt32 delta);
    void Draw(CGrafPtr port) const;

    const Rect& Frame() const { return fFrame; }
    // Inside the margins, in scrolled text coordinates.
    TXNLongRect TextRect() const;
    WindowRef Window() const { return fWindow; }

private:
    void LayOut();
    int WrapWidth() const;
    int ShownHeight() const;
    int TextHeight() const;
    SInt32 MaxScroll() const;

    WindowRef fWindow;
    Rect fFrame;
    TXNMargins fMargins{0, 0, 0, 0};
    std::vector<UniChar> fText;
    PangoLayout* fLayout = nullptr;
    SInt32 fScroll = 0;
    short fLineHeight = 0;
    short fAscent = 0;
};
