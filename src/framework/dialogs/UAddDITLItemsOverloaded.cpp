// The items whose text begins with "@": the rest names the pane that stands
// in the item's place.
#include "src/framework/dialogs/UAddDITLItems.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "text/StringCompare.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/borders/CPaneBorder.h"
#include "src/framework/controls/CRadioGroupPane.h"
#include "src/framework/dialogs/CDialogText.h"
#include "src/framework/dialogs/CDoubleText.h"
#include "src/framework/dialogs/CIntegerText.h"
#include "src/framework/dialogs/CPasswordField.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr short kNoLineWidth = -1;
constexpr long kPasswordLength = 63;
// The message of a pane class the factory does not know.
constexpr long kUnknownClassMessage = 3;
// A template's first bytes: the view's and the pane's own fields, among
// them the pane's width, height and place, which the item's replace.
constexpr Size kPaneTemplateSize = 22;
constexpr Size kWidthOffset = 6;
constexpr Size kHeightOffset = 8;
constexpr Size kHPlaceOffset = 10;
constexpr Size kVPlaceOffset = 12;

// A sign and the digits after it, as a 32-bit number; whatever follows
// the digits is ignored.
long ReadNumber(const std::string& text) {
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    return long(SInt32(UInt32(UInt64(value))));
}

bool ReadDouble(const std::string& text, double* value) {
    Str255 pascal;
    size_t length = std::min<size_t>(text.size(), 255);
    pascal[0] = UInt8(length);
    std::memcpy(pascal + 1, text.data(), length);
    return StringToDouble(pascal, value) == 1;
}

// Case and diacritical marks aside.
bool SameWord(const std::string& text, const char* word) {
    return RelText(reinterpret_cast<const UInt8*>(text.data()), text.size(), reinterpret_cast<const UInt8*>(word),
                   std::strlen(word), false, false) == 0;
}

// The two bounds after the form's first character: the text up to the next
// separator, then, when that separator is there and not last, the text up
// to the one after it. Empty when not given.
void ReadBounds(const std::string& text, char separator, std::string* low, std::string* high) {
    size_t at = 1;
    UAddDITLItems::CollectUntil(separator, text, &at, low);
    if (at + 1 < text.size()) {
        ++at;
        UAddDITLItems::CollectUntil(separator, text, &at, high);
    }
}

template <class Pane, class Init> Pane* Made(Init init) {
    auto pane = std::make_unique<Pane>();
    init(pane.get());
    return pane.release();
}

template <class Field>
void InitField(Field* field, CView* enclosure, CBureaucrat* supervisor, short width, short height, long hPlace,
               long vPlace) {
    field->IDialogText(enclosure, supervisor, width, height, short(hPlace), short(vPlace), sizFIXEDSTICKY,
                       sizFIXEDSTICKY, kNoLineWidth);
    field->SetFontNumber(UAddDITLItems::editTextFont);
    if (UAddDITLItems::editTextSize > 0) field->SetFontSize(UAddDITLItems::editTextSize);
}

// A template lent to a pane with the item's size and place: its first bytes
// and the handle's state come back when the loan ends, however it ends.
class StTemplateLoan {
public:
    StTemplateLoan(Handle h, short width, short height, long hPlace, long vPlace)
        : fHandle(h), fState(HGetState(h)) {
        HNoPurge(h);
        auto* bytes = reinterpret_cast<UInt8*>(*h);
        std::memcpy(fSaved, bytes, kPaneTemplateSize);
        WriteBE16(bytes + kWidthOffset, UInt16(width));
        WriteBE16(bytes + kHeightOffset, UInt16(height));
        WriteBE16(bytes + kHPlaceOffset, UInt16(hPlace));
        WriteBE16(bytes + kVPlaceOffset, UInt16(vPlace));
    }
    ~StTemplateLoan() {
        std::memcpy(*fHandle, fSaved, kPaneTemplateSize);
        HSetState(fHandle, fState);
    }
    StTemplateLoan(const StTemplateLoan&) = delete;
    StTemplateLoan& operator=(const StTemplateLoan&) = delete;

private:
    Handle fHandle;
    SInt8 fState;
    UInt8 fSaved[kPaneTemplateSize];
};

} // namespace

CPane* UAddDITLItems::AddOverloadedItem(const std::string& text, short width, short height, long hPlace,
                                        long vPlace, CView* enclosure, CBureaucrat* supervisor) {
    if (text.empty()) return nullptr;
    std::string low, high;
    switch (text[0]) {
    case '$':
        return AddPaneByName(text, width, height, hPlace, vPlace, enclosure, supervisor);
    case '#':
        ReadBounds(text, '#', &low, &high);
        return Made<CIntegerText>([&](CIntegerText* field) {
            InitField(field, enclosure, supervisor, width, height, hPlace, vPlace);
            field->SpecifyRange(low.empty() ? CIntegerText::kLowest : ReadNumber(low),
                                high.empty() ? CIntegerText::kHighest : ReadNumber(high));
        });
    case '!': {
        bool required = text.size() > 1 && text[1] == '!';
        size_t at = required ? 2 : 1;
        CollectUntil('!', text, &at, &low);
        return Made<CDialogText>([&](CDialogText* field) {
            InitField(field, enclosure, supervisor, width, height, hPlace, vPlace);
            field->SetConstraints(required, low.empty() ? CDialogText::kNoLimit : ReadNumber(low));
        });
    }
    case '%': {
        ReadBounds(text, '%', &low, &high);
        double minimum = -std::numeric_limits<double>::infinity();
        double maximum = std::numeric_limits<double>::infinity();
        if (!low.empty()) ReadDouble(low, &minimum);
        if (!high.empty()) ReadDouble(high, &maximum);
        return Made<CDoubleText>([&](CDoubleText* field) {
            InitField(field, enclosure, supervisor, width, height, hPlace, vPlace);
            field->SpecifyRange(minimum, maximum);
        });
    }
    default:
        break;
    }
    if (SameWord(text, "CPasswordField"))
        return Made<CPasswordField>([&](CPasswordField* field) {
            InitField(field, enclosure, supervisor, width, height, hPlace, vPlace);
            field->SetConstraints(false, kPasswordLength);
        });
    bool bordered = SameWord(text, "RadioGroupPane");
    if (!bordered && !SameWord(text, "Grouper")) return nullptr;
    return Made<CRadioGroupPane>([&](CRadioGroupPane* group) {
        group->IRadioGroupPane(enclosure, supervisor, width, height, short(hPlace), short(vPlace), sizFIXEDSTICKY,
                               sizFIXEDSTICKY);
        if (!bordered) return;
        auto* border = new CPaneBorder(CPaneBorder::kBorderFrame);
        border->SetPenSize(defaultBorderPen, defaultBorderPen);
        group->SetBorder(border);
    });
}

// "$" class "$" type "$" id: a pane of that class from the template of that
// type and id, at the item's place and of its size.
CPane* UAddDITLItems::AddPaneByName(const std::string& text, short width, short height, long hPlace, long vPlace,
                                    CView* enclosure, CBureaucrat* supervisor) {
    std::string className, typeName, idText;
    size_t at = 1;
    CollectUntil('$', text, &at, &className);
    if (className.empty()) return nullptr;
    if (at < text.size()) ++at;
    CollectUntil('$', text, &at, &typeName);
    if (typeName.size() != 4) return nullptr;
    if (at < text.size()) ++at;
    CollectUntil(' ', text, &at, &idText);
    if (idText.empty()) return nullptr;
    ResType type = ReadBE32(reinterpret_cast<const UInt8*>(typeName.data()));
    auto id = short(ReadNumber(idText));
    Handle resource = FailNILRes(GetResourceCanFail(type, id));
    // Too short to hold a pane's own fields: nothing to lend.
    if (GetHandleSize(resource) < kPaneTemplateSize) Fail(paramErr);
    StTemplateLoan loan(resource, width, height, hPlace, vPlace);
    std::unique_ptr<CView> made(sPaneFactory ? sPaneFactory(className.c_str()) : nullptr);
    auto* pane = dynamic_cast<CPane*>(made.get());
    if (!pane) Failure(paramErr, kUnknownClassMessage);
    pane->IViewRes(type, id, enclosure, supervisor);
    made.release();
    return pane;
}
