// The dialog that edits the text identifiers of a data disc's primary volume
// descriptor: volume set, publisher and data preparer, the copyright,
// abstract and bibliographic file names and eight application bytes. Each
// field keeps to the characters its identifier may hold, and what the user
// confirms goes into the descriptor padded with spaces as ISO 9660 stores it.
#pragma once

#include "base/MacTypes.h"
#include "src/framework/dialogs/CDLOGDirector.h"

class CISOText;

class CPVDDialog : public CDLOGDirector {
public:
    static constexpr short kDialogID = 7004;
    static constexpr long kOKCommand = 100;
    static constexpr long kFirstLabelItem = 3;
    static constexpr long kFirstFieldItem = 10;
    static constexpr long kFieldCount = 7;

    // Runs the dialog on the 2048 bytes of a descriptor; true when the user
    // confirmed, and only then are the fields written back. The dialog goes
    // on every path.
    static bool DoPVDDLOG(UInt8* descriptor);

    void IPVDDialog(CDirectorOwner* owner, UInt8* descriptor);
    // Runs the dialog modally; true, with the descriptor rewritten, on OK.
    bool Run();

    // The field of item (10 to 16).
    CISOText* GetField(long item) const;

    // The descriptor bytes as a field shows them: without trailing spaces and
    // zero bytes.
    static void SetISOString(CISOText* field, const UInt8* bytes, short length);
    // The field's text cut to length and padded with spaces.
    static void GetISOString(CISOText* field, UInt8* bytes, short length);

private:
    // The item lists make plain fields; each is replaced in its place by one
    // that carries the name filters.
    void MakeFilteredFields();
    void FillFields();
    void StoreFields();

    UInt8* fDescriptor = nullptr;
};
