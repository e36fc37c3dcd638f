// The list of a disc's tracks that the editors show: its rows can be dragged
// to reorder them, and it takes files dropped on it (handed to its owner as
// a 'DROP' change). While it has the keyboard it gives the window's Edit
// menu to the user.
#pragma once

#include "src/framework/tables/CDraggableArrayPane.h"

class CArrayPaneCatcher;

class CTrackList : public CDraggableArrayPane {
public:
    static constexpr short kRowHeight = 16;
    // Dropped files come as 'hfs ' from the program's own panes and as file
    // URLs from the desktop.
    static constexpr OSType kFilesFlavor = 'hfs ';
    static constexpr OSType kFileURLFlavor = 'furl';
    static constexpr short kEditMenu = 3;

    CTrackList() = default;
    // The drop area goes with the list.
    ~CTrackList() override;

    void ITrackList(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                    short vPlace, SizingOption hSizing, SizingOption vSizing);

    bool BecomeGopher(bool becoming) override;

    CArrayPaneCatcher* GetCatcher() const { return fCatcher; }

protected:
    // The list's drop area, made once by ITrackList.
    virtual CArrayPaneCatcher* NewCatcher();

private:
    CArrayPaneCatcher* fCatcher = nullptr;
};
