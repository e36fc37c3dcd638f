// The stored preferences as the disc model reads and writes them. The
// application's preferences object implements these over its domain.
#pragma once

#include "base/MacTypes.h"

class CPreferences {
public:
    CPreferences() = default;
    CPreferences(const CPreferences&) = delete;
    CPreferences& operator=(const CPreferences&) = delete;
    virtual ~CPreferences();

    virtual short GetMarkerSetting() = 0;
    virtual void SetMarkerSetting(short setting) = 0;
    virtual void SetFadeSetting(short setting) = 0;
    virtual Boolean GetWriteCDText() = 0;
    virtual Boolean GetPreferDAO() = 0;
    virtual Boolean GetUseHighQualityAudio() = 0;
    virtual short GetCDWriteSpeed() = 0;
    virtual short GetDVDWriteSpeed() = 0;
    virtual void SetFillIndicatorCDSectors(long sectors) = 0;
    virtual void SetFillIndicatorDVDSectors(long sectors) = 0;
    virtual Boolean GetCloseDisc() = 0;
    // Whether buffer-underrun protection is to be used where a drive has it.
    virtual Boolean GetEnableBurnProof() = 0;
    // The RAM cache of a write, in bytes.
    virtual long GetRamCacheSize() = 0;
    // The volume a new files-and-folders disc makes: 1 HFS, 2 HFS hybrid,
    // 3 HFS+, 4 HFS+ hybrid; 0 (the default) leaves the builder's own choice.
    virtual short GetDefaultFileSystemType() { return 0; }
};

// The preferences of the running program; null before start-up has made them.
extern CPreferences* gPrefs;
