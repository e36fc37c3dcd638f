/*
 * Turns an amount done into a column of the system's progress bar control, whose maximum is the
 * bar's width rather than the total. IViewTemp builds the control, SetTotalToDo starts an
 * operation and chooses the kind of bar, and the two update methods then report progress. Because
 * fPosition remembers the last column, the control is touched only when the column changes.
 */
#include "src/ui/progress/CProgressBar.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "carbon/controls/Controls.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/framework/controls/CButton.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A pane template's own fields, and where its height is kept.
constexpr size_t kPaneTemplateSize = 22;
constexpr size_t kHeightOffset = 8;

} // namespace

void CProgressBar::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    // The height is raised in a copy, so the caller's template stays as it was. It is stored
    // big-endian and compared as signed: 9 becomes 13, 20 stays.
    char copy[kPaneTemplateSize];
    std::memcpy(copy, data, sizeof copy);
    auto* height = reinterpret_cast<UInt8*>(copy + kHeightOffset);
    WriteBE16(height, UInt16(std::max<SInt16>(SInt16(ReadBE16(height)), kMinHeight)));
    CPane::IViewTemp(enclosure, supervisor, copy);
    IProgressBarX();
}

void CProgressBar::IProgressBarX() {
    auto control = std::make_unique<CButton>();
    control->INewButton(fWidth, fHeight, 0, 0, TCFString(), IsVisible(), kBarDefinition, this, this, 0, 0, 0);
    fControl = control.release();
    fPosition = 0;
    fTotal = 0;
    fDone = 0;
    fNextAnimationTick = 0;
}

void CProgressBar::Draw(Rect*) {}

long CProgressBar::BarWidth() const {
    return fWidth - 2;
}

void CProgressBar::SetTotalToDo(long total) {
    fTotal = SInt32(total);
    fDone = 0;
    fPosition = 0;
    fNextAnimationTick = 0;
    if (!fControl) return;
    ControlRef bar = fControl->GetMacControl();
    if (total > 0) SetControl32BitMaximum(bar, SInt32(BarWidth()));
    // A new operation starts from an empty bar.
    SetControl32BitValue(bar, 0);
    Boolean indeterminate = total <= 0;
    SetControlData(bar, kControlNoPart, kControlProgressBarIndeterminateTag, sizeof indeterminate, &indeterminate);
}

void CProgressBar::AbsoluteUpdate(long done) {
    fDone = SInt32(done);
    UpdateProgressBar();
}

void CProgressBar::IncrementalUpdate(long delta) {
    if (fTotal >= 0) {
        fDone = SInt32(fDone + delta);
        UpdateProgressBar();
        return;
    }
    // With a negative total delta is ignored and fDone stands still; the call only gives the
    // control time to animate, and calls that come too early return at once.
    UInt32 now = TickCount();
    if (now < fNextAnimationTick || !fControl) return;
    fNextAnimationTick = now + kAnimationTicks;
    fControl->Prepare();
    IdleControls(GetWindowFromPort(GetMacPort()));
}

void CProgressBar::UpdateProgressBar() {
    long width = BarWidth();
    // A pane 202 wide has 200 columns, so 30 done of 120 gives column 50. The product is formed in
    // double so that it cannot overflow, and a total of 0 counts as full instead of dividing by
    // zero.
    long column = fTotal == 0 ? width : long(double(width) * double(fDone) / double(fTotal));
    // An amount beyond the total stops at the full bar.
    column = std::min(column, width);
    if (column == fPosition) return;
    if (fControl) SetControl32BitValue(fControl->GetMacControl(), SInt32(column));
    fPosition = short(column);
}
