// A 'STR#' resource loaded on first use into zero-terminated texts. Lists made
// with the register flag join one program-wide chain.
#pragma once

#include "base/MacTypes.h"

#include <mutex>

class TMP3_StringList {
public:
    TMP3_StringList(short resourceID, bool loadNow, bool registerList);
    virtual ~TMP3_StringList();
    TMP3_StringList(const TMP3_StringList&) = delete;
    TMP3_StringList& operator=(const TMP3_StringList&) = delete;

    // The text of entry index (from 0); "" outside the list, or when the list
    // is not loaded and load is false or loading fails.
    virtual const char* GetString(int index, bool load);
    virtual void Load();

    long Count() const { return mCount; }

    static TMP3_StringList* sStaticList;

private:
    short mResourceID;
    long mCount = 0;
    const char** mStrings = nullptr;
    char* mBlock = nullptr;
    TMP3_StringList* mNext = nullptr;
    // Readers on several threads may ask for a genre name at once.
    std::mutex mLoading;
};
