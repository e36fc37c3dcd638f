// The list of sessions and tracks of the disc information window: a heading
// row per session and a row per track with its number, kind, start, size
// and name, a hybrid's second file system or a track's own artist on a
// second line. Copy gives the rows as padded text.
#pragma once

#include "src/framework/tables/CTextTable.h"
#include "src/ui/discinfo/tDiscInfoRecords.h"

class CDiscInfoDLOG;

class CDiscInfoTrackListPane : public CTextTable {
public:
    static constexpr short kLineHeight = 14;

    void IDiscInfoTrackListPane(CView* enclosure, CBureaucrat* supervisor);
    // New rows and format from the director.
    virtual void UpdateData(CDiscInfoDLOG* director, long displayFormat);
    // The entry of the one selected row; 0 unless exactly one is selected.
    virtual long GetSelectedTrack();
    void Dawdle(long* maxSleep) override;
    void DrawCell(Point cell, Rect* frame) override;
    // The selected rows, or all of them, one line each ended by "\r".
    TCFString GetText() override;

private:
    long EntryOfRow(long row) const;
    TCFString RowText(long entry);

    CDiscInfoDLOG* fDirector = nullptr;
    long fDisplayFormat = 1;
    bool fEnableMenus = true;
};
