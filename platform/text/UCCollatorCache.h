// The ICU collators behind UCCompareTextDefault, made once per option set and
// shared by every thread: ICU collators may be used concurrently once set up,
// so only finding or making an entry takes the lock.
#pragma once

#include "text/UnicodeUtilities.h"

#include <unicode/ucol.h>

#include <map>
#include <memory>
#include <mutex>

// What one option set compares with.
struct UCCollatorSet {
    // Compares at every level the options keep.
    UCollator* full = nullptr;
    // The same without the case, width and variant levels: tells a strong
    // difference from a minor one.
    UCollator* major = nullptr;
    // Full-width and half-width forms are folded before comparing, because at
    // the tertiary level ICU tells them apart together with case.
    bool foldWidth = false;
    // Precomposed and decomposed letters are told apart after ICU finds them
    // equal, because ICU always treats canonical equivalents as the same.
    bool composeSensitive = false;

    ~UCCollatorSet();
};

class UCCollatorCache {
public:
    static UCCollatorCache& Shared();

    // The collators for the options, made on first use; null when ICU cannot
    // make them (status tells why).
    const UCCollatorSet* Get(UCCollateOptions options, UErrorCode& status);

private:
    static std::unique_ptr<UCCollatorSet> Make(UCCollateOptions options, UErrorCode& status);
    static UCollator* OpenCollator(UCCollateOptions options, bool majorOnly, UErrorCode& status);

    std::mutex fLock;
    std::map<UCCollateOptions, std::unique_ptr<UCCollatorSet>> fSets;
};
