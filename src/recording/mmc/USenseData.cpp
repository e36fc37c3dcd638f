/*
 * Turns a sense code and qualifier into text for the user and tells which pairs mean an underrun.
 * GetSenseDescription writes the codes in hexadecimal, then the table id decides which of the two
 * resource formats is searched for a description. Both searches check each record against the
 * resource's size before reading its text, and copy the match out while the resource is still
 * loaded.
 */
#include "src/recording/mmc/USenseData.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/text/UStrings.h"

namespace {

constexpr unsigned char kReturn = 13;
// The vendor code the base recorder's drives report for an underrun.
constexpr unsigned char kBaseUnderrunASC = 0xAD;

struct UnderrunCode {
    unsigned char asc;
    unsigned char ascq;
};

constexpr UnderrunCode kMMCUnderrunCodes[] = {
    {0x21, 0x00}, // the next writable address was not reached in time
    {0x10, 0x02},
    {0x0C, 0x09}, // loss of streaming
    {0x0C, 0x0A}, // padding blocks added
};

// The resource's bytes, or nothing; the resource is released afterwards.
class StSenseResource {
public:
    StSenseResource(ResType type, short id) : fHandle(GetResource(type, id)) {
        // Bytes hands out a pointer into the handle's block, which must not move while a search
        // walks it.
        if (fHandle)
            HLock(fHandle);
    }
    ~StSenseResource() {
        if (fHandle) {
            HUnlock(fHandle);
            ReleaseResource(fHandle);
        }
    }
    // A copy would unlock and release the same handle a second time.
    StSenseResource(const StSenseResource&) = delete;
    StSenseResource& operator=(const StSenseResource&) = delete;

    const unsigned char* Bytes() const { return fHandle ? reinterpret_cast<unsigned char*>(*fHandle) : nullptr; }
    long Size() const { return fHandle ? GetHandleSize(fHandle) : 0; }

private:
    Handle fHandle;
};

} // namespace

Boolean USenseData::IsBufferUnderrunError(short id, unsigned char asc, unsigned char ascq) {
    // The base table's drives are judged by the code alone; the qualifier is ignored.
    if (id == kBaseSenseTable)
        return asc == kBaseUnderrunASC;
    if (id == kMMCSenseTable) {
        for (const UnderrunCode& code : kMMCUnderrunCodes)
            if (code.asc == asc && code.ascq == ascq)
                return true;
    }
    return false;
}

void USenseData::GetSenseDescription(short id, unsigned char asc, unsigned char ascq, Str255 text) {
    // NumToHex2 returns its one static buffer, so the code is copied out before the qualifier's
    // call overwrites it.
    PStrCopy(NumToHex2(asc, 2), text);
    if (ascq != 0) {
        static const unsigned char kSeparator[] = {2, ',', ' '};
        PStrCat(text, kSeparator);
        PStrCat(text, NumToHex2(ascq, 2));
    }
    Str255 description;
    // Tables below 200 have no qualifier in their records, so it is not passed on.
    if (id < 200)
        GetSenseDescriptionFromSCER(id, asc, description);
    else
        GetSenseDescriptionFromSCEr(id, asc, ascq, description);
    if (description[0] > 0) {
        PAddChar(text, char(kReturn));
        PStrCat(text, description);
    }
}

void USenseData::GetSenseDescriptionFromSCER(short id, unsigned char asc, Str255 text) {
    text[0] = 0;
    StSenseResource resource('SCER', id);
    const unsigned char* bytes = resource.Bytes();
    // A missing resource has size 0, so the loop ends at its first test and the null pointer is
    // never read.
    long size = resource.Size();
    // Each record: the code, then its text; a record cut off ends the walk.
    for (long at = 0; at + 2 <= size && at + 2 + bytes[at + 1] <= size; at += 2 + bytes[at + 1]) {
        if (bytes[at] == asc) {
            // The copy starts at the length byte, which makes the record's text a Pascal string as
            // it stands.
            PStrCopy(bytes + at + 1, text);
            return;
        }
    }
}

void USenseData::GetSenseDescriptionFromSCEr(short id, unsigned char asc, unsigned char ascq, Str255 text) {
    text[0] = 0;
    StSenseResource resource('SCEr', id);
    const unsigned char* found = FindDescriptionInSCEr(resource.Bytes(), resource.Size(), asc, ascq);
    if (!found)
        found = FindDescriptionInSCEr(resource.Bytes(), resource.Size(), asc, 0);
    // The match points into the resource, so it must be copied before the holder goes out of scope
    // and releases it.
    if (found)
        PStrCopy(found, text);
}

const unsigned char* USenseData::FindDescriptionInSCEr(const unsigned char* resource, long size,
                                                       unsigned char asc, unsigned char ascq) {
    if (!resource || size < 2)
        return nullptr;
    // The count is signed: a stored 0x8000 or above turns negative and no record is read.
    SInt16 count = SInt16(ReadBE16(resource));
    // Each record: the code, the qualifier, then the text.
    long at = 2;
    for (SInt16 i = 0; i < count; ++i) {
        // The three fixed bytes are checked first, because the second test reads the length byte
        // among them. A record at 2 with five characters ends at 10, where the next one begins.
        if (at + 3 > size || at + 3 + resource[at + 2] > size)
            return nullptr;
        if (resource[at] == asc && resource[at + 1] == ascq)
            return resource + at + 2;
        at += 3 + resource[at + 2];
    }
    return nullptr;
}

StringPtr USenseData::NumToHex2(unsigned long value, short digits) {
    static Str255 sText;
    if (digits < 0 || digits > 8)
        digits = 8;
    static const char kDigits[] = "0123456789ABCDEF";
    sText[0] = UInt8(2 + digits);
    sText[1] = '0';
    sText[2] = 'x';
    // The highest digit comes first: 0xAD with two digits is shifted by 4 for the A, then by 0 for
    // the D.
    for (short i = 0; i < digits; ++i)
        sText[3 + i] = UInt8(kDigits[(value >> (4 * (digits - 1 - i))) & 0xF]);
    return sText;
}
