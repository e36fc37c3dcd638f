/*
 * Edits text fields of an ISO 9660 primary volume descriptor directly in the caller's bytes.
 * DoPVDDLOG creates the dialog, runs it and deletes it. One table, kFields, ties each dialog item
 * to its place in the descriptor, its length and its character filter, and the making, filling and
 * storing of fields all walk it in the same order. The bytes are written just after OK, so any
 * other ending leaves them as they were.
 */
#include "src/ui/volumedialogs/CPVDDialog.h"

#include "src/builders/iso/records/ISOUtils.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/ui/CISOText.h"

#include <algorithm>
#include <cstring>

namespace {

enum class Filter { kDChars, kAChars, kFileName };

// Offset and length are in bytes, the offset from the start of the descriptor.
struct tPVDField {
    short offset;
    short length;
    Filter filter;
    // The most characters the field takes; 0 for no limit of its own.
    short maxLength;
};

// In item order from item 10.
constexpr tPVDField kFields[CPVDDialog::kFieldCount] = {
    {190, 128, Filter::kDChars, 0},  // volume set
    {318, 128, Filter::kAChars, 0},  // publisher
    {446, 128, Filter::kAChars, 0},  // data preparer
    {702, 37, Filter::kFileName, 37}, // copyright file
    {739, 37, Filter::kFileName, 37}, // abstract file
    {776, 37, Filter::kFileName, 37}, // bibliographic file
    {1034, 8, Filter::kDChars, 8},   // application-use bytes after the XA label
};

constexpr long kAlignRight = 40;

CVersatileTextFilter* FilterOf(CISOText* field, Filter filter) {
    switch (filter) {
    case Filter::kDChars:
        return field->GetISODCharsFilter();
    case Filter::kAChars:
        return field->GetISOACharsFilter();
    case Filter::kFileName:
        return field->GetISOFileNameFilter();
    }
    return nullptr;
}

} // namespace

// The descriptor is not copied and must outlive the call. The dialog is deleted on both paths, and
// an exception goes on to the caller.
bool CPVDDialog::DoPVDDLOG(UInt8* descriptor) {
    auto* dialog = new CPVDDialog;
    bool confirmed = false;
    try {
        dialog->IPVDDialog(gApplication, descriptor);
        confirmed = dialog->Run();
    } catch (...) {
        delete dialog;
        throw;
    }
    delete dialog;
    return confirmed;
}

void CPVDDialog::IPVDDialog(CDirectorOwner* owner, UInt8* descriptor) {
    fDescriptor = descriptor;
    {
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, owner, false);
    }
    for (long item = kFirstLabelItem; item < kFirstFieldItem; ++item)
        if (auto* label = dynamic_cast<CStaticTextControl*>(FindViewByID(item))) label->SetAlignCmd(kAlignRight);
    // The fields must be replaced before they are filled, because GetField finds just CISOText
    // items and gives null for the plain ones.
    MakeFilteredFields();
    FillFields();
}

bool CPVDDialog::Run() {
    if (DoModalDialog(kOKCommand) != kOKCommand) return false;
    StoreFields();
    return true;
}

CISOText* CPVDDialog::GetField(long item) const {
    return dynamic_cast<CISOText*>(const_cast<CPVDDialog*>(this)->FindViewByID(item));
}

void CPVDDialog::MakeFilteredFields() {
    for (long n = 0; n < kFieldCount; ++n) {
        long item = kFirstFieldItem + n;
        // Throws when an item is missing or is not a text field, rather than leaving a gap that
        // filling would run into.
        auto* plain = FailNIL(dynamic_cast<CDialogText*>(FindViewByID(item)));
        // The frame is in the field's own coordinates: its place in the
        // enclosure is where the new field goes.
        LongRect frame;
        plain->GetFrame(&frame);
        // Place, enclosure and supervisor are read before the plain field is deleted, and the new
        // field then takes over its ID, so lookups by item number go on working.
        long h = plain->GetHPlace(), v = plain->GetVPlace();
        CView* enclosure = plain->GetEnclosure();
        CBureaucrat* supervisor = plain->GetSupervisor();
        delete plain;
        auto* field = new CISOText;
        field->IDialogText(enclosure, supervisor, short(frame.right - frame.left), short(frame.bottom - frame.top),
                           short(h), short(v), sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
        field->SetID(item);
        field->SetWantsClicks(true);
        const tPVDField& spec = kFields[n];
        // A table limit of 0 becomes kNoLimit, so such a field may hold more than its place in the
        // descriptor; GetISOString cuts the text.
        field->SetConstraints(false, spec.maxLength ? spec.maxLength : CDialogText::kNoLimit);
        field->SetFilter(FilterOf(field, spec.filter));
    }
}

void CPVDDialog::FillFields() {
    for (long n = 0; n < kFieldCount; ++n)
        SetISOString(GetField(kFirstFieldItem + n), fDescriptor + kFields[n].offset, kFields[n].length);
}

void CPVDDialog::StoreFields() {
    for (long n = 0; n < kFieldCount; ++n)
        GetISOString(GetField(kFirstFieldItem + n), fDescriptor + kFields[n].offset, kFields[n].length);
}

void CPVDDialog::SetISOString(CISOText* field, const UInt8* bytes, short length) {
    // Room for a length byte and 255 characters; the longest field in the table is 128.
    unsigned char text[256] = {0};
    CopyISOToPString(reinterpret_cast<const char*>(bytes), text, length);
    field->SetTextString(TCFString(text));
}

void CPVDDialog::GetISOString(CISOText* field, UInt8* bytes, short length) {
    Str255 text = {0};
    field->GetTextString(text);
    // The length byte is lowered to what the descriptor has room for: 140 characters typed for the
    // publisher are stored as the first 128.
    text[0] = UInt8(std::min<short>(text[0], length));
    SpaceCopy(text, reinterpret_cast<char*>(bytes), length);
}
