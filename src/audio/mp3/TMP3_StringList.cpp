/*
 * Copies the Pascal strings of a resource into one block of C strings with a table of pointers
 * into it. Load does this once under the lock, and GetString looks entries up under the same lock.
 * The texts belong to the list, so a returned pointer is good only while the list lives.
 */
#include "src/audio/mp3/TMP3_StringList.h"

#include "base/MacMemory.h"
#include "resources/Resources.h"

#include <cstring>
#include <new>

TMP3_StringList* TMP3_StringList::sStaticList = nullptr;

TMP3_StringList::TMP3_StringList(short resourceID, bool loadNow, bool registerList) : mResourceID(resourceID) {
    if (registerList) {
        mNext = sStaticList;
        sStaticList = this;
    }
    if (loadNow) Load();
}

// The walk holds the address of each link, so the head needs no special case. A list that was not
// registered is simply not found.
TMP3_StringList::~TMP3_StringList() {
    for (TMP3_StringList** link = &sStaticList; *link; link = &(*link)->mNext) {
        if (*link == this) {
            *link = mNext;
            break;
        }
    }
    delete[] mStrings;
    delete[] mBlock;
}

// A failure leaves mStrings null, so the next call tries again.
void TMP3_StringList::Load() {
    std::lock_guard<std::mutex> lock(mLoading);
    if (mStrings) return;
    Handle h = GetResource('STR#', mResourceID);
    if (!h || GetHandleSize(h) <= 2) return;
    const auto* bytes = reinterpret_cast<const UInt8*>(*h);
    long size = GetHandleSize(h);
    // The count word is not trusted: only strings lying wholly inside count.
    long count = 0;
    long textBytes = 0;
    for (long at = 2; at < size && at + 1 + bytes[at] <= size; at += 1 + bytes[at]) {
        ++count;
        // The length byte makes room for the closing zero, so the size stays the same.
        textBytes += bytes[at] + 1;
    }
    if (count == 0) return;
    auto* strings = new (std::nothrow) const char*[size_t(count)];
    auto* block = new (std::nothrow) char[size_t(textBytes)];
    if (!strings || !block) {
        delete[] strings;
        delete[] block;
        return;
    }
    char* out = block;
    long at = 2;
    for (long i = 0; i < count; ++i) {
        UInt8 length = bytes[at];
        std::memcpy(out, bytes + at + 1, length);
        out[length] = 0;
        strings[i] = out;
        out += length + 1;
        at += 1 + length;
    }
    mBlock = block;
    mCount = count;
    mStrings = strings;
}

const char* TMP3_StringList::GetString(int index, bool load) {
    // Load takes the same lock, which is not recursive, so it has to finish before the lock is
    // taken here.
    if (load) Load();
    std::lock_guard<std::mutex> lock(mLoading);
    if (!mStrings || index < 0 || index >= mCount) return "";
    return mStrings[index];
}
