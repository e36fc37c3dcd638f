// The scrolled list that the file-tree and layout cards share: the same place
// and size in the card's panel, a vertical bar, and the list box's frame.
#pragma once

class CBureaucrat;
class CPanorama;
class CScrollPane;
class CView;

// 505 by 229 pixels at 10, 15 in the panel, growing with it both ways.
CScrollPane* MakeCardScrollPane(CView* panel, CBureaucrat* supervisor);
// Fits the list to the scroll pane and lets the pane scroll it.
void InstallCardList(CScrollPane* scroller, CPanorama* list);
