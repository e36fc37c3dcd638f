// One line of text laid out in a style, with its own UTF-16 copy of the text.
#pragma once

#include "carbon/atsui/ATSUnicode.h"
#include "src/foundation/text/TCFString.h"

#include <vector>

class CATSUStyle;

class CATSULayout {
public:
    // lineWidth 0 or truncation 0: no truncation; errors are thrown.
    static CATSULayout* Create(const TCFString& text, CATSUStyle& style, long lineWidth, UInt32 truncation,
                               SInt16 alignment);
    ~CATSULayout();
    CATSULayout(const CATSULayout&) = delete;
    CATSULayout& operator=(const CATSULayout&) = delete;

    ATSUTextLayout Get() const { return fLayout; }
    // The width of the drawn text; 0 when it cannot be measured.
    short GetWidth() const;
    template <typename T> void SetAttribute(UInt32 tag, T& value) {
        const ATSUAttributeTag tags[] = {tag};
        const ByteCount sizes[] = {sizeof(T)};
        const ATSUAttributeValuePtr values[] = {&value};
        ATSUSetLayoutControls(fLayout, 1, tags, sizes, values);
    }
    void SetCGContext(CGContextRef context) { SetAttribute<CGContextRef>(kATSUCGContextTag, context); }
    void SetTransientFontMatching(bool on) { ATSUSetTransientFontMatching(fLayout, on); }

private:
    CATSULayout() = default;

    ATSUTextLayout fLayout = nullptr;
    std::vector<UniChar> fText;
};

class CATSUDraw {
public:
    // Draws the whole text with its baseline's left end at (x, y).
    static OSStatus Draw(const CATSULayout* layout, long x, long y);
};
