// The card that shows the order of the files' data on the disc. The order is
// the builder's layout, made again from the tree when the card is shown and
// the tree changed since it was last made, and written back into the tree
// when the card is left.
#pragma once

#include "base/MacTypes.h"
#include "src/ui/cards/CCard.h"

class CBureaucrat;
class CButton;
class CISOBuilder;
class CISOFileList;
class CISOLayout;
class CScrollPane;

class CISOLayoutCard : public CCard {
public:
    static constexpr short kToStartButton = 1038, kToEndButton = 1039;

    CISOLayoutCard(CView* panel, CISOBuilder* builder, CBureaucrat* supervisor);

    void Show() override;
    void Hide() override;

    CISOFileList* GetList() const { return fList; }
    CISOLayout* GetLayout() const { return fLayout; }
    CButton* GetToStartButton() const { return fToStart; }
    CButton* GetToEndButton() const { return fToEnd; }

private:
    CISOBuilder* fBuilder;
    // The builder's; none until first shown, and none for an empty tree.
    CISOLayout* fLayout = nullptr;
    UInt32 fLayoutWriteCount = 0;
    CISOFileList* fList = nullptr;
    CButton* fToStart = nullptr;
    CButton* fToEnd = nullptr;
};
