/*
 * Turns an 'ALRT' resource into an answered alert: RunAlert reads the template, then the item list
 * it names, builds an AlertRequest in UTF-8, asks the current policy for an item number and
 * reports the outcome. The public alert calls differ only in the type they pass. ParamText and
 * FillParams share the parameter texts under one lock, so the parameters must be set before the
 * alert runs. Resource fields are big-endian and are read only after a check against the handle's
 * size. ReportAlert also serves the standard alerts.
 */
#include "carbon/dialogs/Dialogs.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "carbon/dialogs/DialogRecord.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "text/TextEncodings.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// The 'ALRT' record: bounds (8 bytes), item list id, stages word.
constexpr Size kAlertTemplateSize = 12;
// Each 'DITL' item: a placeholder (4 bytes), bounds (8), kind, data length.
constexpr Size kItemHeaderSize = 14;
// Bit 3 of the stages word: the second item is the default button.
constexpr UInt16 kSecondItemIsDefault = 0x0008;

// Held by ParamText for all four parameters and by FillParams for one whole text, so a single text
// cannot mix the parameters of two ParamText calls.
std::mutex sParamLock;
std::array<std::string, 4> sParams; // Mac Roman bytes

struct AlertTemplate {
    SInt16 itemListID;
    UInt16 stages;
};

// The number counts from 1, and the kind has its disable bit already removed, so it can be
// compared directly with the item kinds.
struct DialogItem {
    SInt16 number;
    DialogItemType kind;
    std::string text; // Mac Roman bytes of a button title or static text
};

// The size check comes first: the last field read is the stages word at bytes 10 and 11, just
// inside the 12 bytes required.
std::optional<AlertTemplate> ReadAlertTemplate(SInt16 alertID) {
    Handle resource = GetResource('ALRT', alertID);
    if (!resource || !*resource || GetHandleSize(resource) < kAlertTemplateSize) return std::nullopt;
    return AlertTemplate{SInt16(ReadBE16(*resource + 8)), ReadBE16(*resource + 10)};
}

std::optional<std::vector<DialogItem>> ReadItemList(SInt16 itemListID) {
    std::vector<DialogItemRecord> records;
    if (!carbon_internal::ReadDialogItems(itemListID, records)) return std::nullopt;
    std::vector<DialogItem> items;
    for (size_t i = 0; i < records.size(); ++i) {
        // A disabled item still counts as its kind: 136 (128 + 8) becomes 8, static text.
        DialogItemType kind = DialogItemType(records[i].kind & ~kItemDisableBit);
        items.push_back(DialogItem{SInt16(i + 1), kind, records[i].text});
    }
    return items;
}

// Every ^0..^3 of the text replaced by its parameter, in one pass, so that
// a parameter's own text is left as it is.
std::string FillParams(const std::string& text) {
    std::lock_guard<std::mutex> lock(sParamLock);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '^' at the end of the text, or before anything but 0 to 3, is copied as it stands:
        // "^4" stays "^4". With ^0 set to "a^1", "^0!" gives "a^1!".
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            out += sParams[text[i + 1] - '0'];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

AlertRequest MakeRequest(SInt16 alertID, AlertType type, const AlertTemplate& alert,
                         const std::vector<DialogItem>& items) {
    AlertRequest request;
    request.alertID = alertID;
    request.type = type;
    for (const DialogItem& item : items) {
        // Parameters are filled in before the conversion because they are Mac Roman bytes too.
        // Button titles get no parameters. Items of other kinds are left out but keep their
        // numbers, so a button after an icon is still item 2.
        if (item.kind == kStaticTextDialogItem)
            request.texts.push_back(carbon_internal::MacRomanToUTF8(FillParams(item.text)));
        else if (item.kind == kButtonDialogItem)
            request.buttons.push_back(AlertButton{item.number, carbon_internal::MacRomanToUTF8(item.text)});
    }
    // With stages 0x0008 the default is 2 and item 1 is the candidate for cancel. If item 1 is
    // static text, cancelItem becomes 0 and a refusal falls back to the default.
    bool secondIsDefault = (alert.stages & kSecondItemIsDefault) != 0;
    request.defaultItem = secondIsDefault ? 2 : 1;
    SInt16 other = secondIsDefault ? 1 : 2;
    request.cancelItem = request.HasButton(other) ? other : 0;
    return request;
}

const char* TypeLabel(AlertType type) {
    switch (type) {
    case kAlertStopAlert:
        return " (stop)";
    case kAlertNoteAlert:
        return " (note)";
    case kAlertCautionAlert:
        return " (caution)";
    default:
        return "";
    }
}

// A failed read returns before a request exists, so neither the policy nor the observer hears of
// the alert and no line is written.
DialogItemIndex RunAlert(SInt16 alertID, AlertType type) {
    std::optional<AlertTemplate> alert = ReadAlertTemplate(alertID);
    if (!alert) return -1;
    std::optional<std::vector<DialogItem>> items = ReadItemList(alert->itemListID);
    if (!items) return -1;
    AlertRequest request = MakeRequest(alertID, type, *alert, *items);
    DialogItemIndex answer = CurrentInteractionPolicy().AnswerAlert(request);
    carbon_internal::ReportAlert(request, answer);
    return answer;
}

} // namespace

namespace {
// A UniChar has 16 bits, so three bytes are enough: 0xE9 becomes C3 A9, and 0x2022 becomes E2 80
// A2.
void AppendUTF8(std::string& out, UniChar ch) {
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | (ch >> 6));
        out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xE0 | (ch >> 12));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    }
}

} // namespace

std::string carbon_internal::MacRomanToUTF8(const std::string& text) {
    std::string out;
    for (char c : text)
        AppendUTF8(out, MacRomanToUnicode(UInt8(c)));
    return out;
}

namespace {

// Texts may hold names from outside (file names, disc titles): control
// characters are neutralised so that one alert stays one line and cannot
// drive the terminal.
std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The UInt8 cast matters where char is signed: bytes of 0x80 and up would be negative
        // there and turn into '?', which would break UTF-8 sequences.
        if (c == '\r' || c == '\n' || c == '\t')
            out += ' ';
        else if ((UInt8(c) < 0x20) || c == 0x7F)
            out += '?';
        else
            out += c;
    }
    return out;
}

} // namespace

// Two texts give a line such as "alert 128 (stop): Disk full | Try again -> OK". An answer without
// a titled button is written as its number, "item 3".
void carbon_internal::WriteAlertLine(const AlertRequest& request, DialogItemIndex answer) {
    std::string line = "alert " + std::to_string(request.alertID) + TypeLabel(request.type) + ":";
    for (size_t i = 0; i < request.texts.size(); ++i)
        line += (i == 0 ? " " : " | ") + Printable(request.texts[i]);
    std::string title = request.ButtonTitle(answer);
    line += " -> " + (title.empty() ? "item " + std::to_string(answer) : Printable(title)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void carbon_internal::ReportAlert(const AlertRequest& request, DialogItemIndex answer) {
    WriteAlertLine(request, answer);
    if (InteractionObserver* observer = CurrentInteractionObserver())
        observer->AlertAnswered(request, answer);
}

// Needs no null check of its own: ReadDialogItemList answers false for a null handle.
bool carbon_internal::ReadDialogItems(SInt16 itemListID, std::vector<DialogItemRecord>& items) {
    return ReadDialogItemList(GetResource('DITL', itemListID), items);
}

// Parses into a local vector, so a malformed list leaves the caller's items untouched. On success
// the new items are appended to those already there.
bool carbon_internal::ReadDialogItemList(Handle resource, std::vector<DialogItemRecord>& items) {
    if (!resource || !*resource) return false;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*resource);
    Size size = GetHandleSize(resource);
    if (size < 2) return false;
    // The list stores its count less one: 2 means three items, and 0xFFFF, read as -1, means an
    // empty list, which is valid. Anything lower is refused.
    int count = int(SInt16(ReadBE16(bytes))) + 1;
    if (count < 0) return false;
    std::vector<DialogItemRecord> parsed;
    Size offset = 2;
    for (int i = 1; i <= count; ++i) {
        if (offset + kItemHeaderSize > size) return false;
        DialogItemRecord item;
        item.bounds = Rect{SInt16(ReadBE16(bytes + offset + 4)), SInt16(ReadBE16(bytes + offset + 6)),
                           SInt16(ReadBE16(bytes + offset + 8)), SInt16(ReadBE16(bytes + offset + 10))};
        item.kind = DialogItemType(bytes[offset + 12]);
        Size length = bytes[offset + 13];
        Size data = offset + kItemHeaderSize;
        if (data + length > size) return false;
        DialogItemType kind = DialogItemType(item.kind & ~kItemDisableBit);
        // For these kinds the data is a resource ID, not text; with fewer than two bytes the
        // record's resourceID keeps its initial value. Data of user items is skipped.
        if (kind == kIconDialogItem || kind == kPictureDialogItem || kind == kResourceControlDialogItem) {
            if (length >= 2) item.resourceID = SInt16(ReadBE16(bytes + data));
        } else if (kind != kUserDialogItem) {
            item.text.assign(reinterpret_cast<const char*>(bytes + data), length);
        }
        parsed.push_back(std::move(item));
        // Items start on even offsets, so odd data is padded: an item at 2 with 5 bytes has data
        // at 16, and the next starts at 22. The pad byte after the last item may be absent, as the
        // checks cover only header and data.
        offset = data + length + (length & 1);
    }
    items.insert(items.end(), parsed.begin(), parsed.end());
    return true;
}

void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3) {
    ConstStr255Param params[] = {param0, param1, param2, param3};
    std::lock_guard<std::mutex> lock(sParamLock);
    for (size_t i = 0; i < sParams.size(); ++i) {
        // A Pascal string: byte 0 is the length and the characters follow it. A length of 0
        // empties the parameter, unlike a null pointer.
        if (params[i]) sParams[i].assign(reinterpret_cast<const char*>(params[i] + 1), params[i][0]);
    }
}

// The filter is unnamed in all four calls because no events run here: the policy answers at once,
// so the filter is not called.
DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP) {
    return RunAlert(alertID, kAlertPlainAlert);
}
DialogItemIndex StopAlert(SInt16 alertID, ModalFilterUPP) {
    return RunAlert(alertID, kAlertStopAlert);
}
DialogItemIndex NoteAlert(SInt16 alertID, ModalFilterUPP) {
    return RunAlert(alertID, kAlertNoteAlert);
}
DialogItemIndex CautionAlert(SInt16 alertID, ModalFilterUPP) {
    return RunAlert(alertID, kAlertCautionAlert);
}
