// The text drawing environment of a pane: font, size, face and transfer mode
// set before the pane draws; with save-and-restore, the port's own four are
// kept and given back after.
#pragma once

#include "src/framework/text/CEnvironment.h"

struct TextInfoRec {
    short fontNumber;
    short theSize;
    short theStyle;
    short theMode;
};

class CTextEnvirons : public CEnvironment {
public:
    explicit CTextEnvirons(bool saveAndRestore) : fSaveAndRestore(saveAndRestore) {}
    void ITextEnvirons() {}

    void Restore() override;
    void PutBack() override;
    virtual void SetTextInfo(const TextInfoRec* info);
    virtual void GetTextInfo(TextInfoRec* info) const;

private:
    TextInfoRec fInfo{};
    TextInfoRec fSaved{};
    bool fSaveAndRestore;
};
