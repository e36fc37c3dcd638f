#include "src/disc/kinds/CDVProgressIndicator.h"

#include <cstdint>

CDVProgressIndicator::CDVProgressIndicator(CProgressIndicator* parent, long total, long base, long progress)
    : fParent(parent), fTotal(total), fBase(base), fProgress(progress) {}

void CDVProgressIndicator::CheckCancelCondition() {
    if (fParent) fParent->CheckCancelCondition();
}

void CDVProgressIndicator::Cancel() {
    if (fParent) fParent->Cancel();
}

void CDVProgressIndicator::SetString(const TCFString& text) {
    if (fParent) fParent->SetString(text);
}

void CDVProgressIndicator::SetProgress(long amount) {
    fProgress = amount;
    ShowInParent();
}

void CDVProgressIndicator::UpdateProgress(long amount) {
    fProgress += amount > 0 ? amount : 0;
    ShowInParent();
}

// Unsigned 64-bit arithmetic: a long job's product does not overflow, and a
// total of 0 shows nothing done rather than dividing by it.
void CDVProgressIndicator::ShowInParent() {
    if (!fParent) return;
    const std::uint64_t done = std::uint64_t(fProgress) * std::uint64_t(fSpan);
    const std::uint64_t part = fTotal > 0 ? done / std::uint64_t(fTotal) : 0;
    fParent->SetProgress(long(fBase + long(part)));
}
