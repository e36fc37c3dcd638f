// The disc's CD-Text handed to the recorder as packs.
#include "src/disc/CDisc.h"

#include "src/recording/cdtext/CDTextGroup.h"
#include "src/recording/cdtext/UCDText.h"

long CDisc::GetCDTextPackData(void* buffer) {
    std::unique_ptr<CDTextGroup> group = UCDText::CDTextGroupFromDisc(this);
    return group ? group->BuildCDTextGroup(buffer) : 0;
}
