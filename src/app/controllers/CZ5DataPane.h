// The content pane of data discs: a title row with the disc kind (a click
// opens the formats drawer) and the summary of the tree centred in the space
// beside it, and below it the file list that edits the tree.
#pragma once

#include "src/app/controllers/CZ5ContentPane.h"
#include "src/app/controllers/tDataTreeSummary.h"

class CISOBuilder;
class CISOBuilderPane;

class CZ5DataPane : public CZ5ContentPane {
public:
    static constexpr short kTitleRowHeight = 18, kTitleRowTop = 7, kTitleLeft = 32;
    static constexpr short kSummaryWidth = 150, kSummaryGap = 32;
    static constexpr short kMaxTitleWidth = 400;
    // The title caption's click opens and closes the formats drawer.
    static constexpr long kFormatsDrawerCommand = 25098;
    static constexpr short kSubtypeMenu = 129;
    static constexpr short kSubtypeMenuMark = 0xA5;
    static constexpr short kSubtypeNames = 8119, kGenericNames = 8100;
    // The file list's scroll pane starts below the title row.
    static constexpr short kListTop = 29;

    CZ5DataPane() = default;

    // withMenu gives the title caption the subtype pop-up menu.
    void IZ5DataPane(CRiduDORURDoc* document, CView* enclosure, CBureaucrat* supervisor, short width,
                     short height, short left, short top, SizingOption hSizing, SizingOption vSizing,
                     bool withMenu);

    void ResizeFrame(const Rect* delta) override;
    // The file list takes the keyboard; a naming changed since the pane was
    // last shown renames the rows first.
    void Show() override;

    // The builder of the document's disc's data track (made when the disc has
    // none yet); null for a disc whose track holds another content.
    virtual CISOBuilder* GetBuilder() const;
    // A subtype of 0 or more retitles the row; info, when given, becomes the
    // summary. The summary is centred again in any case.
    virtual void UpdateTitleBar(const tDataTreeSummary* info, long subtype);
    virtual TCFString GetDiscSubtypeOptionName(long subtype);
    // Null for a disc without a builder.
    virtual CISOBuilderPane* GetISOBuilderPane() const { return fFileList; }

    CCaption* GetTitleCaption() const { return fTitleCaption; }
    CCaption* GetSummaryCaption() const { return fSummaryCaption; }

    // "1 item, 4.2 MB" or "3 items, 12 MB": the one-item form for exactly one
    // file or folder. Empty for an empty tree.
    static TCFString SummaryText(const tDataTreeSummary& info);

private:
    void CentreSummary();
    void MakeFileList(CISOBuilder* builder);

    unsigned char fNaming = 0;
    CCaption* fTitleCaption = nullptr;
    CCaption* fSummaryCaption = nullptr;
    CISOBuilderPane* fFileList = nullptr;
};
