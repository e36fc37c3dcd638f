/*
 * Fills one slot per directory entry, with the flags choosing the source. Without the Joliet or
 * Mac flag the directory supplies each name itself; otherwise the Mac names are gathered first,
 * because names can only be made unique against all their siblings. When both flags are set,
 * Joliet wins.
 */
#include "src/builders/names/ISOEntryNames.h"

#include "src/builders/iso/CISODir.h"
#include "src/builders/names/JolietNames.h"

std::vector<MacFinalName> GetEntryFinalNames(CISODir& dir, short flags) {
    long count = dir.GetNumItems();
    std::vector<MacFinalName> names(size_t(count), MacFinalName{});
    if (!(flags & (kISOFlagJoliet | kISOFlagMacNames))) {
        for (long i = 1; i <= count; ++i)
            dir.GetISOName(names[size_t(i - 1)].data(), flags, i);
        return names;
    }
    std::vector<TCFString> macNames;
    std::vector<bool> isFile;
    for (long i = 1; i <= count; ++i) {
        const tISONode* node = dir.GetNodePtr(i);
        // An entry without a Mac name still adds an empty string, so indexes stay aligned.
        macNames.push_back(node->macName ? TCFString(node->macName) : TCFString());
        isFile.push_back(node->subdirectory == nullptr);
    }
    if (flags & kISOFlagJoliet) {
        std::vector<std::vector<UniChar>> identifiers = MakeJolietIdentifiers(macNames);
        for (size_t i = 0; i < identifiers.size(); ++i)
            GetJolietFinalName(identifiers[i], names[i].data());
        return names;
    }
    return MakeMacFinalNames(macNames, isFile, flags);
}
