/*
 * Chooses the filter and the length limit for renaming a disc node in place, from the builder's
 * naming and the kind of node. The overload that takes a directory and an index only looks the
 * node up and hands it to the other, which decides. Namings 2 and 3 share one filter and differ
 * only in length, while the rest tell the volume, files and folders apart.
 */
#include "src/hiview/inline/SetupInlineEditISOParams.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/UCarbon.h"
#include "src/hiview/inline/CISODCharsFilterX.h"
#include "src/hiview/inline/CISOFileNameFilterX.h"
#include "src/hiview/inline/CMacCharsFilterX.h"

namespace {

constexpr SInt32 kLongestISOName = 31;
constexpr SInt32 kLongestStrictFolderName = 8;
constexpr SInt32 kLongestLongName = 255;
constexpr SInt32 kLongestClassicVolumeName = 27;
constexpr SInt32 kLongestClassicName = 31;

// The volume is the node that carries both the root directory's ID and index 0; while the builder
// has no root, no node counts as the volume.
bool IsVolume(CISOBuilder* builder, const tISO9660Node& node) {
    CISORootDir* root = builder->GetRoot();
    return root && node.subdirectoryID == root->GetID() && node.index == 0;
}

bool IsFile(const tISO9660Node& node) { return node.subdirectoryID == 0; }

CInlineTextFilter* DCharsFilter(bool allowDosNames) {
    auto* filter = new CISODCharsFilterX;
    filter->SetAllowDosNames(allowDosNames);
    return filter;
}

CInlineTextFilter* FileNameFilter(bool allowDosNames) {
    auto* filter = new CISOFileNameFilterX;
    filter->SetAllowDosNames(allowDosNames);
    return filter;
}

} // namespace

void SetupInlineEditISOParams(CISOBuilder* builder, UInt32 dirID, long index, SInlineParams& params) {
    tISO9660Node node{};
    if (OSErr status = builder->GetNodeInfo(dirID, index, node)) LException::Throw(status);
    SetupInlineEditISOParams(builder, node, params);
}

void SetupInlineEditISOParams(CISOBuilder* builder, const tISO9660Node& node, SInlineParams& params) {
    unsigned char naming = builder->GetNaming();
    bool volume = IsVolume(builder, node);
    if (naming == 2 || naming == 3) {
        params.filter = new CMacCharsFilterX;
        // On Mac OS X the limit is 255 for every node here. Elsewhere a volume gets 27 under
        // naming 2, but 31 under naming 3, as its files and folders do.
        if (UCarbon::RunningOnX())
            params.maxLength = kLongestLongName;
        else
            params.maxLength = volume && naming == 2 ? kLongestClassicVolumeName : kLongestClassicName;
        return;
    }
    bool allowDosNames = naming == 1;
    if (volume) {
        params.filter = DCharsFilter(allowDosNames);
        params.maxLength = kLongestISOName;
    } else if (IsFile(node) || naming == 1) {
        params.filter = FileNameFilter(allowDosNames);
        params.maxLength = kLongestISOName;
    } else {
        // Only a folder under the strict naming gets here, so DOS characters are refused outright
        // and the name ends at 8 characters.
        params.filter = DCharsFilter(false);
        params.maxLength = kLongestStrictFolderName;
    }
}
