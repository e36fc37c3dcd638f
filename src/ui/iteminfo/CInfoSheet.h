// The information sheet of one item of a data disc being assembled: a file,
// a folder or the volume itself. It shows the item's icon, name, kind, size
// (a folder's with its file and folder counts), where its source lies, its
// dates and its invisible flag, and lets the user rename the item and change
// the flag. The builder holds the item and judges the new name; nothing of
// the item changes unless the user confirms.
#pragma once

#include "carbon/icons/IconServices.h"
#include "src/builders/iso/tISO9660Node.h"
#include "src/builders/iso/tISOTreeInfo.h"
#include "src/foundation/text/TCFString.h"
#include "src/hiview/nib/CNibDialogDirector.h"

class CISOBuilder;
class CWindow;

class CInfoSheet : public CNibDialogDirector {
public:
    // The texts of the sheet, items of this list.
    static constexpr short kStringsID = 223;
    enum : short {
        kAndItem = 14,
        kOneFileItem = 15,
        kFilesItem = 16,
        kOneDirectoryItem = 17,
        kDirectoriesItem = 18,
        kOneFolderItem = 19,
        kFoldersItem = 20,
        kSeparateDataItem = 21,
        kVolumeKindItem = 26,
        kApplicationKindItem = 27,
        kDocumentKindItem = 28,
        kFolderKindItem = 29,
        kDirectoryKindItem = 30,
    };

    CInfoSheet() = default;
    // Gives back the icon the sheet shows.
    ~CInfoSheet() override;

    // Shows the sheet of the item (index 0: the directory itself, so the
    // root with 0 is the volume) on the window and runs it until the user
    // confirms a name the builder accepts or cancels. True when confirmed;
    // index then follows the item when a rename moved it in its directory.
    static bool RunInfoSheet(CWindow* parent, CISOBuilder* builder, unsigned long directory, long& index);

    void IInfoSheet(CDirectorOwner* owner);
    // Fills the views from the item; a node the builder cannot read is
    // thrown with its status.
    void DisplayNode(CISOBuilder* builder, unsigned long directory, long index);
    // The builder's verdict on the text of 'Name'; it tells the user why it
    // refuses.
    bool CheckName(CISOBuilder* builder, unsigned long directory, long index, TCFString& name);
    // Whether the shown item is the volume root.
    bool IsRoot() const { return fIsRoot; }

    static TCFString FormatFileCount(tISOTreeInfo& summary, bool macNames);
    static TCFString FormatDirectorySize(tISOTreeInfo& summary);
    static TCFString FormatDirectoryInfo(tISOTreeInfo& summary, bool macNames);

private:
    void DisplayIcon(CISOBuilder* builder, unsigned long directory, long index);
    TCFString KindText(CISOBuilder* builder) const;
    TCFString SizeText(CISOBuilder* builder, unsigned long directory, long index) const;
    // Stores the flag and the names and follows the item to its new index.
    void Commit(CISOBuilder* builder, unsigned long directory, long& index);

    CHIView fName, fKind, fSize, fWhere, fCreated, fModified, fInvisible, fIcon;
    tISO9660Node fNode{};
    bool fIsRoot = false;
    IconRef fIconRef = nullptr;
};

// A date (seconds since the system's epoch) as the user reads it: the
// abbreviated date, ", ", and the time without seconds.
TCFString FormatTimeString(long seconds);
