// Turns a 'DITL' item list into panes: each item becomes a pane of its kind,
// in the innermost pane already made that encloses its rectangle, with the
// view id of its place in the list. Button texts may carry their command
// after "#"; static and edit texts beginning with "@" name a special pane
// (a class by name from a template, a number field with a range, a limited
// or required field, a real-number field, a password field, a radio group).
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

#include <string>

class CBureaucrat;
class CButton;
class CPane;
class CView;

// One item of the list, as the builders see it.
struct tDITLItem {
    Rect bounds{}; // window coordinates
    UInt8 kind = 0; // with bit 7 set for a disabled item
    std::string data; // a text, or a 16-bit resource id's two bytes
};

class UAddDITLItems {
public:
    static constexpr UInt8 kDisabledBit = 0x80;
    enum : UInt8 {
        kUserItem = 0,
        kButtonItem = 4,
        kCheckBoxItem = 5,
        kRadioItem = 6,
        kControlItem = 7,
        kStaticTextItem = 8,
        kEditTextItem = 16,
        kIconItem = 32,
        kPictureItem = 64,
    };

    // Makes a new, uninitialised pane of the class of that name (letter case
    // counts); null for a name it does not know.
    using PaneFactory = CView* (*)(const char* name);

    // Set back to these at the start of every list: text fonts 0 (the
    // system font), sizes 0 (the font's own), borders 1 pixel.
    static short editTextFont;
    static short staticTextFont;
    static short editTextSize;
    static short staticTextSize;
    static short defaultBorderPen;

    // Item n (from 0) gets the view id firstID + n + 1, whether or not the
    // items before it made a pane. A missing list raises the Resource
    // Manager's error; a list whose items run past its end raises -50 once
    // the items before are built.
    static void AddDITLItems(short resID, long firstID, CView* view);
    // The innermost subview that contains both corners of r, else view.
    static CView* FindEnclosingView(const Rect* r, CView* view);

    // The builders: item size, its place in the enclosure's frame, the
    // enclosure; each answers the new pane or null.
    static CPane* AddDITLUserItem(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                  const tDITLItem& item, CBureaucrat* supervisor);
    static CPane* AddDITLPushBtn(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                 const tDITLItem& item, CBureaucrat* supervisor);
    static CPane* AddDITLCheckBox(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                  const tDITLItem& item, CBureaucrat* supervisor);
    // The enclosure supervises the button, so that a group pane around it
    // learns when it is turned on.
    static CPane* AddDITLRadioBtn(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                  const tDITLItem& item, long viewID);
    // By the definition of the 'CNTL' the item names: tabs, pop-ups,
    // bevel buttons, scrolling text, else buttons and check boxes by the
    // definition's low four bits.
    static CPane* AddDITLResControl(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                    const tDITLItem& item, CBureaucrat* supervisor);
    // As a control while CDLOGDialog::sStaticTextAsControls holds, else as
    // a text pane that can be neither edited nor selected.
    static CPane* AddDITLStatText(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                  const tDITLItem& item, CBureaucrat* supervisor);
    static CPane* AddDITLEditText(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                  const tDITLItem& item, CBureaucrat* supervisor);
    static CPane* AddDITLIcon(short width, short height, long hPlace, long vPlace, CView* enclosure,
                              const tDITLItem& item, CBureaucrat* supervisor);
    static CPane* AddDITLPicture(short width, short height, long hPlace, long vPlace, CView* enclosure,
                                 const tDITLItem& item, CBureaucrat* supervisor);
    // text: the item's text without its "@". Forms that match nothing make
    // nothing; a class name the factory does not know, or one that is no
    // pane, raises -50.
    static CPane* AddOverloadedItem(const std::string& text, short width, short height, long hPlace, long vPlace,
                                    CView* enclosure, CBureaucrat* supervisor);

    // The title before the first "#", and the number after it as the
    // command (0 without "#").
    static TCFString ParseCommand(const TCFString& text, long* command);
    // A button from 'CNTL' resID whose title may carry its click command.
    static CButton* AddButtonFromCntl(short resID, CView* enclosure, CBureaucrat* supervisor);
    // Appends the characters from *position up to stop (or the end) to
    // out; *position is left at the stop character or the end.
    static void CollectUntil(char stop, const std::string& text, size_t* position, std::string* out);

    // The program's pane classes are its own: it hands over the factory of
    // named panes at start-up. Without one every class name is unknown.
    static void SetPaneFactory(PaneFactory factory) { sPaneFactory = factory; }
    static PaneFactory GetPaneFactory() { return sPaneFactory; }

private:
    static CPane* AddPaneByName(const std::string& text, short width, short height, long hPlace, long vPlace,
                                CView* enclosure, CBureaucrat* supervisor);

    static PaneFactory sPaneFactory;
};
