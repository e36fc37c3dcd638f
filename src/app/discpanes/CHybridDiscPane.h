// The disc pane of a hybrid disc: its Mac part and its ISO 9660 part, each
// with a label, its description and a button that chooses it.
#pragma once

#include "src/app/discpanes/CDiscPane.h"

class CHybridDiscPane : public CDiscPane {
public:
    static constexpr short kMacButtonID = 1060;
    static constexpr short kISOButtonID = 1061;
    static constexpr long kChooseMacPartCommand = 25025;
    static constexpr long kChooseISOPartCommand = 25026;
    // Entries of the disc panes' message list: the two labels and the text
    // of a part without a description.
    static constexpr short kMacLabelIndex = 4;
    static constexpr short kISOLabelIndex = 7;
    static constexpr short kNoPartIndex = 8;

    void CreateButtons() override;
    void DrawDiscInfo(TCFString& first, TCFString& second, TCFString& third) override;

    CButton* GetISOButton() const { return fISOButton; }

private:
    // One part's two lines from the first baseline on, or the text of a
    // part without a description.
    void DrawPart(const TCFString& name, const TCFString& text, long left, long firstBaseline, long width);

    CButton* fISOButton = nullptr;
};
