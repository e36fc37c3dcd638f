// Taking the top level of another builder's tree into this one: the other
// tree keeps its folders (borrowed here), so this tree must let go of them
// before the other is destroyed.
#include "src/builders/iso/CISOBuilder.h"

#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/foundation/core/Fail.h"

#include <string>

namespace {

// Entries whose data lives in the other tree's own objects or sessions.
bool CanBeAdopted(const tISONode& node) {
    if (node.flagsC & kISONodeMemoryFile) return false;
    if (node.flagsA & kISONodeVirtualFile) return false;
    return !(node.flagsB & (kISONodeEarlierSession | kISONodeTrackReference));
}

// The first of "name 1", "name 2", ... that the directory does not hold.
TCFString FreeNumberedName(CISODir& dir, const TCFString& name) {
    TCFString candidate = name;
    for (long n = 1; dir.FindMacName(candidate) != 0; ++n)
        candidate = name + TCFString((" " + std::to_string(n)).c_str());
    return candidate;
}

} // namespace

void CISOBuilder::AdoptContents(CISOBuilder* other, bool numberDuplicates) {
    CISORootDir* root = fPrivate->fRoot;
    if (!root) Fail(paramErr);
    CISORootDir* from = other ? other->GetRoot() : nullptr;
    if (!from) return;
    BumpWriteCount();
    for (long i = 1; i <= from->GetNumItems(); ++i) {
        tISONode node = *from->GetNodePtr(i);
        TCFString name = node.macName ? TCFString(node.macName) : TCFString();
        if (name.EqualString(TCFString(".DS_Store"), true, true)) continue;
        if (!CanBeAdopted(node)) Fail(paramErr);
        node.flagsC &= UInt8(~kISONodeCommonData);
        node.flagsA |= kISONodeBorrowed;
        if (numberDuplicates) name = FreeNumberedName(*root, name);
        node.macName = name.Retain();
        if (OSErr err = root->AdoptNode(node)) {
            CFRelease(node.macName);
            Fail(err);
        }
    }
    root->FixFolderViews(1);
}
