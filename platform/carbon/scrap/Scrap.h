// The system scrap: what Cut and Copy leave for Paste, kept by flavour type
// ('TEXT', 'styl', 'PICT', 'utxt', ...). The scrap lives in this process; a
// presenter that serves the desktop's clipboard watches ScrapChangeCount and
// reads or replaces the flavours through these same calls. Main thread, as
// the event loop; a worker may read under the same lock.
#pragma once

#include "base/MacTypes.h"

struct OpaqueScrapRef;
using ScrapRef = OpaqueScrapRef*;
using ScrapFlavorType = FourCharCode;
using ScrapFlavorFlags = UInt32;

enum : ScrapFlavorFlags {
    kScrapFlavorMaskNone = 0,
    // For this program only: a presenter never hands these to the desktop.
    kScrapFlavorMaskSenderOnly = 1,
    kScrapFlavorMaskTranslated = 2,
};

struct ScrapFlavorInfo {
    ScrapFlavorType flavorType;
    ScrapFlavorFlags flavorFlags;
};

inline constexpr ScrapFlavorType kScrapFlavorTypePicture = 'PICT';
inline constexpr ScrapFlavorType kScrapFlavorTypeText = 'TEXT';
inline constexpr ScrapFlavorType kScrapFlavorTypeTextStyle = 'styl';
inline constexpr ScrapFlavorType kScrapFlavorTypeUnicode = 'utxt';
inline constexpr ScrapFlavorType kScrapFlavorTypeUnicodeStyle = 'ustl';
// File URLs, one a line, each line ended by CR LF: a URI list, as the
// desktop's file managers copy and paste files.
inline constexpr ScrapFlavorType kScrapFlavorTypeFileURLs = 'furl';

// The scrap's status codes.
inline constexpr OSStatus noScrapErr = -100;
inline constexpr OSStatus noTypeErr = -102;
inline constexpr OSStatus scrapFlavorNotFoundErr = -102;
inline constexpr OSStatus duplicateScrapFlavorErr = -4989;
inline constexpr OSStatus badScrapRefErr = -4990;
inline constexpr OSStatus illegalScrapFlavorFlagsErr = -4997;
inline constexpr OSStatus illegalScrapFlavorTypeErr = -4998;
inline constexpr OSStatus illegalScrapFlavorSizeErr = -4999;

// The reference of the scrap as it is now. ClearCurrentScrap starts a new
// scrap: a reference taken before it answers badScrapRefErr from then on.
OSStatus GetCurrentScrap(ScrapRef* scrap);
OSStatus ClearCurrentScrap();

// Adds one flavour; a flavour already there is not replaced
// (duplicateScrapFlavorErr). flavorData may be null only when flavorSize is 0.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flags, Size flavorSize,
                        const void* flavorData);
// scrapFlavorNotFoundErr (-102) for a flavour the scrap lacks.
OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags* flags);
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount);
// byteCount gives the room at destination and answers how many bytes were
// copied: at most the flavour's size.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination);
OSStatus GetScrapFlavorCount(ScrapRef scrap, UInt32* infoCount);
// Fills up to *infoCount entries in the order the flavours were put, and
// answers how many were filled.
OSStatus GetScrapFlavorInfoList(ScrapRef scrap, UInt32* infoCount, ScrapFlavorInfo info[]);

// The classic calls over the current scrap. ZeroScrap clears it; PutScrap adds
// a flavour as PutScrapFlavor does; GetScrap answers the flavour's length
// (or a negative status) and, given a handle, resizes it to hold the data;
// *offset is 0, as the scrap keeps one block per flavour. LoadScrap and
// UnloadScrap have nothing to move: the scrap is always in memory.
SInt32 ZeroScrap();
SInt32 PutScrap(SInt32 length, ScrapFlavorType theType, const void* source);
SInt32 GetScrap(Handle destination, ScrapFlavorType theType, SInt32* offset);
OSStatus LoadScrap();
OSStatus UnloadScrap();

// The desktop's side: goes up by one at every clear and every flavour put, so
// a presenter can tell that the program changed the scrap since it last looked.
UInt32 ScrapChangeCount();

// Called after each clear and each flavour put, outside the scrap's lock, on
// the thread that made the change, so a presenter can offer the new scrap to
// the desktop; null for none.
using ScrapChangedProc = void (*)();
void SetScrapChangeListener(ScrapChangedProc listener);
