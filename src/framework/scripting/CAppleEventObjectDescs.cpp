// The descriptor helpers of CAppleEventObject: building, coercing, reading
// and walking descriptors, every failure raised.
#include "src/framework/scripting/CAppleEventObject.h"

#include "appleevents/AEObjects.h"
#include "corefoundation/CFURL.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/scripting/CWatchDesc.h"

#include <algorithm>
#include <vector>

namespace {

// The longest text a counted string holds.
constexpr long kMaxCountedText = 255;

// desc coerced to type into out (a copy when it has that type already);
// -10001 when no coercion exists.
void CoerceOrFail(const AEDesc* desc, DescType type, AEDesc* out) {
    // Whatever status the Apple Event Manager gives, the caller sees the one code errAETypeError.
    if (AECoerceDesc(desc, type, out) != noErr) Fail(errAETypeError);
}

// Exactly size bytes of desc coerced to type.
void CoercedData(const AEDesc* desc, DescType type, void* data, long size) {
    long actual = 0;
    // The size reported back is capped at the size asked for, so the test that follows catches
    // data that came out too short.
    ExtractFromAEDesc(*desc, type, data, size, actual);
    if (actual != size) Fail(errAETypeError);
}

} // namespace

// --- Building

void CAppleEventObject::CreateDesc(DescType type, const void* data, long size, AEDesc* desc) {
    FailOSErr(AECreateDesc(type, data, size, desc));
}

void CAppleEventObject::CreateUnicodeStringDesc(const TCFString& text, AEDesc* desc) {
    // Length is used as a count of UTF-16 units, so the byte size is twice that: three units make
    // a six-byte descriptor. An empty text skips the read and makes a descriptor with no data.
    long length = text.Length();
    std::vector<UniChar> units(static_cast<size_t>(length));
    if (length > 0) text.Unicode(length, units.data());
    CreateDesc(typeUnicodeText, units.data(), length * long(sizeof(UniChar)), desc);
}

void CAppleEventObject::CreateLongDesc(DescType type, long value, AEDesc* desc) {
    // A long has eight bytes on 64-bit platforms, but the integer descriptors are read back as
    // four-byte values, so the value is narrowed first and higher bits are lost.
    SInt32 data = static_cast<SInt32>(value);
    CreateDesc(type, &data, sizeof data, desc);
}

void CAppleEventObject::CreateBooleanDesc(bool value, AEDesc* desc) {
    Boolean data = value;
    CreateDesc(typeBoolean, &data, sizeof data, desc);
}

void CAppleEventObject::CreateList(AEDesc* list) {
    // The false asks for a plain list; true would make a record with keywords.
    FailOSErr(AECreateList(nullptr, 0, false, list));
}

void CAppleEventObject::AppendDesc(AEDesc* list, const AEDesc* item) {
    // Index 0 tells AEPutDesc to add at the end. It stores a copy, so the caller still has to
    // dispose its own item.
    FailOSErr(AEPutDesc(list, 0, item));
}

// Fetches item n, counted from 1, as a new descriptor that the caller must dispose. typeWildCard
// keeps the type the item has. The keyword is dropped, as items of a plain list have none.
void CAppleEventObject::GetNthDesc(const AEDesc* list, long n, DescType type, AEDesc* item) {
    AEKeyword key = 0;
    FailOSErr(AEGetNthDesc(list, n, type, &key, item));
}

void CAppleEventObject::CountItems(const AEDesc* list, long* count) {
    FailOSErr(AECountItems(list, count));
}

// --- Coercing

OSErr CAppleEventObject::MayCoerceDesc(DescType type, AEDesc* desc) {
    // Coerces in place and returns a status instead of raising, so that a caller can try several
    // types. The old data is disposed only once the coerced copy exists; after a failure desc is
    // unchanged and can be tried with another type.
    if (desc->descriptorType == type || type == typeWildCard) return noErr;
    AEDesc coerced;
    AEInitializeDesc(&coerced);
    OSErr err = AECoerceDesc(desc, type, &coerced);
    if (err == noErr) {
        AEDisposeDesc(desc);
        *desc = coerced;
    }
    return err;
}

// Coerces desc to the type a script asked for. A null request accepts the data as it is, a single
// type is tried alone, and a list is tried in order until one type works. With {typeBoolean,
// typeChar}, text is tried only if the Boolean coercion fails. False means that no type fitted and
// desc is as it was.
bool CAppleEventObject::CoerceDescList(const AEDesc* requested, AEDesc* desc) {
    // typeBest is not a type data can be coerced to, so it becomes typeWildCard, which
    // MayCoerceDesc accepts without touching the data.
    auto tryType = [desc](DescType type) { return MayCoerceDesc(type == typeBest ? typeWildCard : type, desc) == noErr; };
    switch (requested->descriptorType) {
    case typeNull:
        return true;
    case typeType:
        return tryType(GetProperty(requested));
    case typeAEList: {
        long count = 0;
        CountItems(requested, &count);
        for (long i = 1; i <= count; ++i) {
            DescType type = 0;
            long size = 0;
            AEDesc item;
            AEInitializeDesc(&item);
            GetNthDesc(requested, i, typeWildCard, &item);
            CWatchDesc watch(item);
            ExtractFromAEDesc(item, typeType, &type, sizeof type, size);
            // An item that does not yield a whole type code is passed over, and the search goes on
            // with the next one.
            if (size == long(sizeof type) && tryType(type)) return true;
        }
        return false;
    }
    default:
        Fail(errAETypeError);
    }
}

// --- Reading

void CAppleEventObject::GetDescData(const AEDesc* desc, void* data, long size) {
    // No coercion is done here and the size must match exactly, so the copy can neither overrun
    // the caller's variable nor leave part of it unset.
    if (AEGetDescDataSize(desc) != size) Fail(errAECorruptData);
    FailOSErr(AEGetDescData(desc, data, size));
}

// Reads desc as plain text in one of two layouts: "abc" becomes 3, a, b, c when counted, and a, b,
// c, 0 otherwise. Either way out needs room for max + 1 bytes.
void CAppleEventObject::GetDescAnyString(const AEDesc* desc, unsigned char* out, long max, bool counted) {
    AEDesc text;
    AEInitializeDesc(&text);
    CoerceOrFail(desc, typeChar, &text);
    CWatchDesc watch(text);
    // The cut is made in bytes, at max or at 255, whichever is less, because a length byte holds
    // no larger number. Longer text is shortened without an error.
    long length = std::min<long>({AEGetDescDataSize(&text), kMaxCountedText, max});
    length = std::max<long>(length, 0);
    unsigned char* chars = counted ? out + 1 : out;
    FailOSErr(AEGetDescData(&text, chars, length));
    if (counted)
        out[0] = static_cast<unsigned char>(length);
    else
        out[length] = 0;
}

void CAppleEventObject::GetDescString(const AEDesc* desc, unsigned char* out, long max) {
    GetDescAnyString(desc, out, max, true);
}

// Answers false for empty text and leaves the caller's string untouched, while a descriptor that
// cannot become Unicode text raises errAETypeError.
bool CAppleEventObject::GetDescTCFString(const AEDesc* desc, TCFString& text) {
    AEDesc unicode;
    AEInitializeDesc(&unicode);
    CoerceOrFail(desc, typeUnicodeText, &unicode);
    CWatchDesc watch(unicode);
    // The division drops an odd last byte: seven bytes give three units.
    long units = AEGetDescDataSize(&unicode) / long(sizeof(UniChar));
    if (units <= 0) return false;
    std::vector<UniChar> data(static_cast<size_t>(units));
    FailOSErr(AEGetDescData(&unicode, data.data(), units * long(sizeof(UniChar))));
    text = TCFString(static_cast<unsigned long>(units), data.data());
    return true;
}

TCFString CAppleEventObject::GetDescTCFString(const AEDesc* desc) {
    TCFString text;
    // For callers that need some text: here empty text is an error too.
    if (!GetDescTCFString(desc, text)) Fail(errAETypeError);
    return text;
}

bool CAppleEventObject::GetDescTFSSpec(const AEDesc* desc, TFSSpec& spec) {
    // No coercion is tried, so an alias or a path given as text answers false and leaves spec
    // alone.
    if (desc->descriptorType != typeFileURL) return false;
    long size = AEGetDescDataSize(desc);
    if (size <= 0) return false;
    std::vector<UInt8> bytes(static_cast<size_t>(size));
    if (AEGetDescData(desc, bytes.data(), size) != noErr) return false;
    CFURLRef url = CFURLCreateWithBytes(nullptr, bytes.data(), size, kCFStringEncodingUTF8, nullptr);
    if (url) {
        // A file in a missing folder throws: the URL goes either way.
        try {
            spec = TFSSpec(url);
        } catch (...) {
            CFRelease(url);
            throw;
        }
        CFRelease(url);
    }
    return true;
}

long CAppleEventObject::GetDescLong(const AEDesc* desc) {
    SInt32 value = 0;
    // A number of another type is coerced first; one with no coercion to a four-byte integer
    // raises errAETypeError.
    CoercedData(desc, typeSInt32, &value, sizeof value);
    return value;
}

DescType CAppleEventObject::GetDescEnum(const AEDesc* desc) {
    DescType value = 0;
    CoercedData(desc, typeEnumerated, &value, sizeof value);
    return value;
}

bool CAppleEventObject::GetDescBoolean(const AEDesc* desc) {
    Boolean value = false;
    CoercedData(desc, typeBoolean, &value, sizeof value);
    return value;
}

void CAppleEventObject::GetDescPoint(const AEDesc* desc, Point* point) {
    CoercedData(desc, typeQDPoint, point, sizeof *point);
}

void CAppleEventObject::GetDescRect(const AEDesc* desc, Rect* rect) {
    CoercedData(desc, typeQDRectangle, rect, sizeof *rect);
}

DescType CAppleEventObject::GetProperty(const AEDesc* key) {
    // The code must already be of type typeType, with no coercion from text or enumerations.
    // CoerceDescList reads a requested type through here as well, not just property codes.
    if (key->descriptorType != typeType) Fail(errAETypeError);
    DescType property = 0;
    GetDescData(key, &property, sizeof property);
    return property;
}

// --- Walking

void CAppleEventObject::MapDesc(const AEDesc* desc, MapFunction function, void* refCon, AEDesc* result) {
    // Anything but a list goes straight to the function. Lists are walked recursively and keep
    // their shape: {a, {b, c}} becomes {f(a), {f(b), f(c)}}.
    if (desc->descriptorType != typeAEList) {
        function(desc, refCon, result);
        return;
    }
    CreateList(result);
    // A failure part way disposes the results gathered so far, so the caller is not left holding
    // half a list.
    try {
        long count = 0;
        CountItems(desc, &count);
        for (long i = 1; i <= count; ++i) {
            AEDesc item, mapped;
            AEInitializeDesc(&item);
            AEInitializeDesc(&mapped);
            GetNthDesc(desc, i, typeWildCard, &item);
            CWatchDesc watchItem(item);
            MapDesc(&item, function, refCon, &mapped);
            CWatchDesc watchMapped(mapped);
            // The list takes its own copy, which is why mapped can go at the end of the pass.
            AppendDesc(result, &mapped);
        }
    } catch (...) {
        AEDisposeDesc(result);
        throw;
    }
}

// The same walk as MapDesc without results. A failure stops it at once, and what the function did
// for earlier items stays done.
void CAppleEventObject::ApplyDesc(const AEDesc* desc, ApplyFunction function, void* refCon) {
    if (desc->descriptorType != typeAEList) {
        function(desc, refCon);
        return;
    }
    long count = 0;
    CountItems(desc, &count);
    for (long i = 1; i <= count; ++i) {
        AEDesc item;
        AEInitializeDesc(&item);
        GetNthDesc(desc, i, typeWildCard, &item);
        CWatchDesc watch(item);
        ApplyDesc(&item, function, refCon);
    }
}

void ExtractFromAEDesc(const AEDesc& desc, DescType type, void* buffer, long max, long& size) {
    AEDesc coerced;
    AEInitializeDesc(&coerced);
    const AEDesc* source = &desc;
    // Data that already has the right type is read where it is. coerced then stays null, and
    // watching it costs nothing.
    if (desc.descriptorType != type) {
        CoerceOrFail(&desc, type, &coerced);
        source = &coerced;
    }
    CWatchDesc watch(coerced);
    size = AEGetDescDataSize(source);
    // With no buffer, size reports the full length and nothing is copied. Otherwise it reports the
    // bytes copied: ten bytes of data with a max of 4 give 4.
    if (!buffer) return;
    size = std::min(max, size);
    FailOSErr(AEGetDescData(source, buffer, size));
}
