// The text environment of tables and lists: besides font, size, face and
// mode, the pen, the fore and back patterns (from pattern resources) and the
// fore and back colours set before a cell draws. A pattern or colour that is
// not used gives the standard one (black pen colour, white background).
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/framework/text/CTextEnvirons.h"

class CColorTextEnvirons : public CTextEnvirons {
public:
    explicit CColorTextEnvirons(bool saveAndRestore) : CTextEnvirons(saveAndRestore) {}
    // Text settings of the current port; pen 1 × 1 in pattern copy, no
    // patterns, black on white with neither colour used.
    void IColorTextEnvirons();

    void Restore() override;
    void PutBack() override;

    // Takes text, colours and pen size from the current port; a colour is
    // used when it is not the standard one.
    virtual void Capture();
    // A null colour is marked not used.
    virtual void SetColorInfo(const RGBColor* fore, const RGBColor* back);
    virtual void GetColorInfo(bool* foreUsed, bool* backUsed, RGBColor* fore, RGBColor* back) const;
    // A positive index picks that item of the 'PAT#' list id, a negative one
    // the 'PAT ' resource id; the pattern is used when both are non-zero.
    virtual void SetForePatRes(short id, short index);
    virtual void SetBackPatRes(short id, short index);
    virtual void GetPatInfo(short* foreID, short* foreIndex, short* backID, short* backIndex) const;
    virtual void SetPenInfo(short mode, short width, short height);
    virtual void GetPenInfo(short* mode, short* width, short* height) const;
    virtual bool GetChangeBack() const { return fBackColorUsed; }

private:
    struct PatternRes {
        bool used = false;
        short id = 0;
        short index = 0;
    };
    static void SetPatternRes(PatternRes& res, short id, short index);
    // The pattern a resource names into pat; pat stays when it is missing.
    static void LoadPattern(const PatternRes& res, Pattern* pat);

    Point fPenSize = {1, 1};
    short fPenMode = patCopy;
    PatternRes fForePat;
    PatternRes fBackPat;
    RGBColor fForeColor = {0, 0, 0};
    RGBColor fBackColor = {0xFFFF, 0xFFFF, 0xFFFF};
    bool fForeColorUsed = false;
    bool fBackColorUsed = false;
};
