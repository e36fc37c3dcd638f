/*
 * Picks the icon for an entry of the builder's tree in two separate ways. GetNodeIconRef prefers
 * the icon of the item on disk and falls back on generic ones by kind; GetNodeIcon chooses among
 * the shared suites by kind and visibility. Both treat index 0 of the root directory as the disc
 * itself, and both let the caller's application argument override the node's own data.
 */
#include "src/ui/UISOBuilderIcons.h"

#include "base/Endian.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISO9660Node.h"
#include "src/ui/UTCLIconServices.h"

Handle UISOBuilderIcons::cVolumeIcon = nullptr;
Handle UISOBuilderIcons::cDirectoryIcon = nullptr;
Handle UISOBuilderIcons::cFileIcon = nullptr;
Handle UISOBuilderIcons::cApplicationIcon = nullptr;
Handle UISOBuilderIcons::cInvisibleDirectoryIcon = nullptr;
Handle UISOBuilderIcons::cInvisibleFileIcon = nullptr;
Handle UISOBuilderIcons::cInvisibleApplicationIcon = nullptr;

namespace {

// The stored (big-endian) Finder information: files and folders keep their
// flags at the same place.
OSType FileType(const tISO9660Node& node) { return ReadBE32(node.finderInfo); }
// Offset 8 follows the type and creator of a file, and the window rectangle of a folder.
UInt16 FinderFlags(const tISO9660Node& node) { return ReadBE16(node.finderInfo + 8); }

UInt32 RootID(CISOBuilder* builder) {
    CISORootDir* root = builder->GetRoot();
    // A builder without a root answers 0.
    return root ? root->GetID() : 0;
}

} // namespace

void UISOBuilderIcons::LoadIcons() {
    const struct {
        Handle* suite;
        SInt16 id;
    } kSuites[] = {
        {&cVolumeIcon, 7004},
        {&cDirectoryIcon, 7001},
        {&cFileIcon, 7002},
        {&cApplicationIcon, 7003},
        {&cInvisibleDirectoryIcon, 7006},
        {&cInvisibleFileIcon, 7007},
        {&cInvisibleApplicationIcon, 7008},
    };
    // Only slots that are still null are loaded, so GetNodeIcon can call this every time.
    for (const auto& s : kSuites)
        if (!*s.suite) GetIconSuite(s.suite, s.id, kSelectorAllAvailableData);
}

bool UISOBuilderIcons::NodeIsApplication(const tISO9660Node& node) {
    return (node.flags & kISO9660Executable) != 0 || FileType(node) == 'APPL';
}

bool UISOBuilderIcons::NodeIsApplication(CISOBuilder* builder, UInt32 directory, long index) {
    tISO9660Node node;
    // The node is looked at only after GetNodeInfo has succeeded in filling it.
    return builder->GetNodeInfo(directory, index, node) == noErr && NodeIsApplication(node);
}

IconRef UISOBuilderIcons::DiskItemIcon(const tISO9660Node& node) {
    // fsRtParID is the parent of a volume's root directory, so an item with that parent is a
    // volume.
    const bool volume = node.fileRef.parID == fsRtParID;
    // A volume without a custom icon answers the generic folder, which GetNodeIconRef can turn
    // into a CD at the root of the tree.
    if (volume && !(FinderFlags(node) & kHasCustomIcon)) return UTCLIconServices::GetDefaultFolderIconRef();
    return UTCLIconServices::GetFileIcon(node.fileRef, nullptr, false);
}

IconRef UISOBuilderIcons::GetNodeIconRef(CISOBuilder* builder, UInt32 directory, long index, SInt16*,
                                         bool* invisible, const bool* application) {
    if (!UTCLIconServices::HasIconServices()) return nullptr;
    if (invisible) *invisible = builder->IsInvisible(directory, index);
    tISO9660Node node;
    const bool known = builder->GetNodeInfo(directory, index, node) == noErr;
    IconRef icon = nullptr;
    if (known && (node.flags & kISO9660FileReference)) icon = DiskItemIcon(node);
    // Reached by entries that are no file references and by those whose disk icon could not be
    // had.
    if (!icon) {
        if (index != 0) {
            // An entry the builder cannot report counts as a document unless the caller says
            // otherwise.
            bool isApplication = application ? *application : known && NodeIsApplication(node);
            icon = isApplication ? UTCLIconServices::GetDefaultApplicationIconRef()
                                 : UTCLIconServices::GetDefaultDocumentIconRef();
        } else {
            icon = UTCLIconServices::GetDefaultFolderIconRef();
        }
    }
    // At the root the generic folder gives way to the CD icon, while a custom icon stays.
    if (icon && index == 0 && directory == RootID(builder)) {
        IconRef folder = UTCLIconServices::GetDefaultFolderIconRef();
        if (icon == folder) {
            // The old reference is released before it is overwritten; the one fetched for the
            // comparison is released separately below.
            ReleaseIconRef(icon);
            icon = UTCLIconServices::GetDefaultCDIconRef();
        }
        if (folder) ReleaseIconRef(folder);
    }
    return icon;
}

Handle UISOBuilderIcons::GetNodeIcon(CISOBuilder* builder, UInt32 directory, long index,
                                     const bool* application) {
    LoadIcons();
    const bool isApplication = application ? *application : NodeIsApplication(builder, directory, index);
    const bool invisible = builder->IsInvisible(directory, index);
    // Tested first, so the disc keeps its volume icon even when the root is invisible.
    if (index == 0 && directory == RootID(builder)) return cVolumeIcon;
    if (index != 0) {
        if (isApplication) return invisible ? cInvisibleApplicationIcon : cApplicationIcon;
        return invisible ? cInvisibleFileIcon : cFileIcon;
    }
    return invisible ? cInvisibleDirectoryIcon : cDirectoryIcon;
}
