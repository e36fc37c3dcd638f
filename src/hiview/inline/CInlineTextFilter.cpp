/*
 * Supplies the neutral answers, c itself or 0, so a derived filter overrides only the hooks it
 * needs.
 */
#include "src/hiview/inline/CInlineTextFilter.h"

CInlineTextFilter::~CInlineTextFilter() = default;

unsigned long CInlineTextFilter::ConvertChar(unsigned long c, const TCFString&, const SInlineRefCon*, bool) {
    return c;
}

long CInlineTextFilter::Validate(TCFString&, const SInlineRefCon*, bool) { return 0; }

long CInlineTextFilter::Monitor(const TCFString&, const SInlineRefCon*) { return 0; }
