// What a file dialog lists: a folder's items through the type list and the
// program's object filter.
#include "carbon/navigation/NavDialogRecord.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ItemCount kItemsPerCall = 64;
constexpr UInt32 kMaxPath = 4096;

std::string UTF8Name(const HFSUniStr255& name) {
    CFStringRef text = CFStringCreateWithCharacters(nullptr, name.unicode, name.length);
    if (!text) return {};
    // A name has at most 255 UTF-16 units and a unit needs at most three bytes in UTF-8, so 1021
    // bytes hold the longest name and its terminator.
    char buffer[4 * 255 + 1];
    std::string result = CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "";
    CFRelease(text);
    return result;
}

NavFileOrFolderInfo InfoOf(const FSCatalogInfo& catalog, const std::string& name) {
    NavFileOrFolderInfo info;
    info.isFolder = (catalog.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    UInt16 finderFlags = 0;
    // The same Finder bytes hold a DInfo for a folder and an FInfo for a file, so the node flag
    // has to be read first.
    if (info.isFolder) {
        std::memcpy(&info.folderInfo.finderDInfo, catalog.finderInfo, sizeof info.folderInfo.finderDInfo);
        finderFlags = info.folderInfo.finderDInfo.frFlags;
    } else {
        std::memcpy(&info.fileInfo.finderInfo, catalog.finderInfo, sizeof info.fileInfo.finderInfo);
        finderFlags = info.fileInfo.finderInfo.fdFlags;
    }
    info.visible = !(finderFlags & kIsInvisible) && !(name.size() > 0 && name[0] == '.');
    return info;
}

bool Offered(NavDialogRef dialog, const FSRef& ref, const FSCatalogInfo& catalog, const std::string& name) {
    NavFileOrFolderInfo info = InfoOf(catalog, name);
    // Folders skip the type list, so the user can still open them to reach the files inside. A
    // file of a type not listed is turned away before the program's filter is asked.
    if (!info.isFolder && !dialog->types.empty() &&
        std::find(dialog->types.begin(), dialog->types.end(), info.fileInfo.finderInfo.fdType) ==
            dialog->types.end())
        return false;
    if (!dialog->filterProc) return true;
    AEDesc item{typeNull, nullptr};
    if (AECreateDesc(typeFSRef, &ref, sizeof ref, &item) != noErr) return false;
    // The descriptor belongs to this function and is disposed of right after the call; a filter
    // that wants the item later has to copy it.
    bool accepted = dialog->filterProc(&item, &info, dialog->clientData, kNavFilteringBrowserList);
    AEDisposeDesc(&item);
    return accepted;
}

// InfoOf reads these two fields and no others; a new field read there has to be asked for here
// too, or it would not be filled in.
constexpr FSCatalogInfoBitmap kListedInfo = kFSCatInfoNodeFlags | kFSCatInfoFinderInfo;

} // namespace

std::string carbon_internal::NavPathOf(const FSRef& ref) {
    UInt8 path[kMaxPath];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr) return {};
    return reinterpret_cast<const char*>(path);
}

bool carbon_internal::NavOffers(NavDialogRef dialog, const FSRef& ref, const std::string& name) {
    FSCatalogInfo catalog{};
    if (FSGetCatalogInfo(&ref, kListedInfo, &catalog, nullptr, nullptr, nullptr) != noErr) return false;
    return Offered(dialog, ref, catalog, name);
}

std::vector<FileDialogItem> carbon_internal::NavItemsOf(NavDialogRef dialog, const std::string& folder) {
    std::vector<FileDialogItem> items;
    FSRef container;
    Boolean isDirectory = false;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &container, &isDirectory) != noErr ||
        !isDirectory)
        return items;
    FSIterator iterator = nullptr;
    if (FSOpenIterator(&container, kFSIterateFlat, &iterator) != noErr) return items;
    std::vector<FSCatalogInfo> infos(kItemsPerCall);
    std::vector<FSRef> refs(kItemsPerCall);
    std::vector<HFSUniStr255> names(kItemsPerCall);
    OSErr status = noErr;
    while (status == noErr) {
        ItemCount count = 0;
        status = FSGetCatalogInfoBulk(iterator, kItemsPerCall, &count, nullptr, kListedInfo, infos.data(),
                                      refs.data(), nullptr, names.data());
        // The batch is handled before the status is looked at again, because the last items can
        // arrive together with the error that ends the iteration. Another error also ends the
        // loop, and the items gathered so far are kept.
        for (ItemCount i = 0; i < count; ++i) {
            std::string name = UTF8Name(names[i]);
            if (!Offered(dialog, refs[i], infos[i], name)) continue;
            bool isFolder = (infos[i].nodeFlags & kFSNodeIsDirectoryMask) != 0;
            items.push_back(FileDialogItem{NavPathOf(refs[i]), name, isFolder});
        }
    }
    FSCloseIterator(iterator);
    // The order is by UTF-8 bytes, not by language rules: "Zebra" comes before "apple", since Z is
    // 0x5A and a is 0x61.
    std::sort(items.begin(), items.end(),
              [](const FileDialogItem& a, const FileDialogItem& b) { return a.name < b.name; });
    return items;
}
