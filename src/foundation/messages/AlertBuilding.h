// Alerts described by the classic 'ALRT' and 'DITL' resources, shown as the
// platform's standard alerts and sheets: the buttons ordered as they stand
// (rightmost first), the topmost static texts as message and informative
// text.
#pragma once

#include "base/MacTypes.h"
#include "carbon/dialogs/Dialogs.h"
#include "carbon/windows/WindowRefs.h"
#include "src/foundation/text/TCFString.h"

#include <vector>

struct tAlertItemInfo {
    short kind = 0; // without the disabled bit
    short itemNumber = 0;
    short top = 0, left = 0, bottom = 0, right = 0;
    TCFString text; // button title or static text
    short iconID = 0;
};

// Appends one element per item of 'DITL' ditlID. A missing resource raises
// the Resource Manager's error (-192 when it has none); a resource too short
// for the items it announces raises -192 as well.
void ParseDITL(short ditlID, std::vector<tAlertItemInfo>& items);

// Orderings: a's left edge right of b's; a's top edge above b's.
bool HPos(const tAlertItemInfo& a, const tAlertItemInfo& b);
bool VPos(const tAlertItemInfo& a, const tAlertItemInfo& b);

// The 1-based position of the first element with that item number; 0 when none.
short FindItem(const std::vector<tAlertItemInfo>& items, short itemNumber);

// The standard alert (a sheet when target is given) of 'ALRT' alertID;
// buttons receives its buttons in display order.
DialogRef CreateStandardAlertFromALRT(short alertID, short cancelItem, std::vector<tAlertItemInfo>& buttons,
                                      EventTargetRef target);
// The same, always a sheet, on target (null when the parent has none).
DialogRef CreateStandardSheetFromALRT(short alertID, short cancelItem, std::vector<tAlertItemInfo>& buttons,
                                      EventTargetRef target);

// The stages word of 'ALRT' alertID; raises as CreateStandardAlertFromALRT.
UInt16 GetAlertStages(short alertID);
// Bit 3 of the stages word: the second item is the default button.
inline short DefaultItemOfStages(UInt16 stages) {
    return (stages & 0x0008) ? 2 : 1;
}
