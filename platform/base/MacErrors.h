// Status codes of the original platform, with their original values: stored
// documents, scripts and peers see these numbers.
#pragma once

#include "base/MacTypes.h"

// general
inline constexpr OSErr paramErr = -50;
inline constexpr OSErr unimpErr = -4;
inline constexpr OSErr userCanceledErr = -128;
// files
inline constexpr OSErr dirFulErr = -33;
inline constexpr OSErr dskFulErr = -34;
inline constexpr OSErr nsvErr = -35;
inline constexpr OSErr ioErr = -36;
inline constexpr OSErr bdNamErr = -37;
inline constexpr OSErr fnOpnErr = -38;
inline constexpr OSErr eofErr = -39;
inline constexpr OSErr posErr = -40;
inline constexpr OSErr mFulErr = -41;
inline constexpr OSErr tmfoErr = -42;
inline constexpr OSErr fnfErr = -43;
inline constexpr OSErr wPrErr = -44;
inline constexpr OSErr fLckdErr = -45;
inline constexpr OSErr vLckdErr = -46;
inline constexpr OSErr fBsyErr = -47;
inline constexpr OSErr dupFNErr = -48;
inline constexpr OSErr opWrErr = -49;
inline constexpr OSErr permErr = -54;
inline constexpr OSErr wrPermErr = -61;
inline constexpr OSErr dirNFErr = -120;
inline constexpr OSErr notAFileErr = -1302;
inline constexpr OSErr errFSBadFSRef = -1401;
// memory
inline constexpr OSErr memFullErr = -108;
inline constexpr OSErr nilHandleErr = -109;
inline constexpr OSErr memWZErr = -111;
inline constexpr OSErr memPurErr = -112;
inline constexpr OSErr memLockedErr = -117;
// resources
inline constexpr OSErr resNotFound = -192;
inline constexpr OSErr resFNotFound = -193;
inline constexpr OSErr addResFailed = -194;
inline constexpr OSErr rmvResFailed = -196;
inline constexpr OSErr resAttrErr = -198;
inline constexpr OSErr mapReadErr = -199;
// Apple events
inline constexpr OSErr errAEEventNotHandled = -1708;
// Gestalt
inline constexpr OSErr gestaltUndefSelectorErr = -5551;
