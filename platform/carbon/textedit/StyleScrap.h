// Style scraps ('styl'): a 16-bit count, then one 20-byte element per run.
// Data from outside (the system scrap, a caller's handle) is read only when
// all its elements are there and their starts rise within the text.
#pragma once

#include "carbon/textedit/StyleRuns.h"

#include <optional>
#include <vector>

namespace textedit_internal {

class StyleScrap {
public:
    static std::optional<std::vector<StyleRun>> Read(const void* data, Size size, SInt32 textLength);
    static std::optional<std::vector<StyleRun>> Read(StScrpHandle styles, SInt32 textLength);
    // A new handle; null when memory runs out.
    static StScrpHandle Make(const std::vector<StyleRun>& runs);
};

} // namespace textedit_internal
