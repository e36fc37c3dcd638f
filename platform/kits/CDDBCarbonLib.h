// The title-database client library's call interface, as the program binds
// it: every entry point answers a signed 32-bit status (0 success, 1 success
// without a result, anything else a failure); objects are opaque references
// released with CddbReleaseObject; texts are zero-terminated UTF-8, handed
// out texts belong to the library and stay valid until their object is
// released. Indices are 1-based.
#pragma once

#include <cstdint>

extern "C" {

// The type is signed, so the codes below that are written in hexadecimal with the top bit set are
// negative numbers. Neither a test for zero nor one for the sign separates success from failure
// correctly: 1 is a success too, while a positive value such as 2 is a failure. Callers have to
// compare with 0 and 1, and should treat 1 as leaving them without a result to use.
typedef int32_t CddbStatus;
// Controls, discs, tracks, credits, genres and lists all share this one type, so the compiler
// can't tell them apart: a track passed where a disc is expected still compiles. So does the
// address of a CddbObject variable passed in place of its value, because any object pointer
// converts to void*. Check the argument order by hand against the entry point list. A text taken
// from an object has to be copied before that object is released, since its pointer is valid no
// longer than the object.
typedef void* CddbObject;
// code: the progress code (1 connecting, 2, 3 and 5 sending or receiving, 4
// waiting, 6 done); reference: what the setter was given.
typedef void (*CddbCommandProgressProc)(int32_t command, int32_t code, int32_t detail, int32_t total,
                                        intptr_t reference);
// Gets nothing but the reference given to CddbSetSynchronousIdleCallback, so the state it needs
// has to be reached through that value, usually a pointer cast to intptr_t, which must stay valid
// as long as the callback is set. It returns nothing and so can't stop a request by its result;
// cancelling has an entry point of its own, CddbControl_Cancel, which needs the control object.
typedef void (*CddbSynchronousIdleProc)(intptr_t reference);

}

namespace CDDBCarbonLib {
// The library's file, beside the program.
inline constexpr char kLibraryName[] = "CDDBCarbonLib";
// Statuses.
inline constexpr CddbStatus kNotConfigured = -1;
// Written in decimal, unlike the codes below; as 32 bits in hexadecimal it reads 0xFFFFF3AD.
inline constexpr CddbStatus kServerUnavailable = -3155;
// The literal is too large for a signed 32-bit integer and so has an unsigned type; the cast turns
// it into the negative status, -2097545181. Keep comparisons in 32 bits: widened to 64 bits the
// status is sign-extended to 0xFFFFFFFF82FA0023 and no longer equals the bare literal. By the
// general status rule this counts as a failure, so code that wants to treat a cancelled request
// differently has to test for it first.
inline constexpr CddbStatus kCancelled = CddbStatus(0x82FA0023);
// The same value as the well-known HRESULT E_INVALIDARG, -2147024809 as a signed number.
inline constexpr CddbStatus kBadArgument = CddbStatus(0x80070057);
// Shares its upper half, 0x82FA, with kCancelled and differs only in the lower one, 0x0010 against
// 0x0023. Compare the whole value: a test of the upper half alone would mix up a server error with
// a cancelled request.
inline constexpr CddbStatus kServerError = CddbStatus(0x82FA0010);
// Match kinds of a look-up.
inline constexpr int32_t kNoMatch = 1;
// Match kinds arrive through the kind parameter of CddbControl_LookupMediaByToc, separately from
// the status it returns. The two must not be confused, as 1 means kNoMatch here but success
// without a result as a status. The interface hands out matches either as one disc or as a list;
// the list is walked with indices from 1 up to and including its count.
inline constexpr int32_t kFuzzyMatch = 2;
// The kinds begin at 1, so a variable set to 0 before the look-up equals none of them and shows
// that no kind was filled in. For the same reason a kind can't be tested as a truth value:
// kNoMatch is non-zero and would pass for a hit.
inline constexpr int32_t kExactMatch = 3;
} // namespace CDDBCarbonLib

// Every entry point the program binds, with its call form: X(name, return, parameters).
#define CDDB_ENTRY_POINTS(X)                                                                                    \
    X(CddbMacInitialize, (CddbObject * control, int32_t flags), (control, flags))                               \
    X(CddbSetResourceMode, (int32_t mode), (mode))                                                              \
    X(CddbSetTextEncoding, (uint32_t encoding), (encoding))                                                     \
    X(CddbGetErrorString, (CddbStatus status, char* text, int32_t size), (status, text, size))                  \
    X(CddbAlert, (CddbStatus status), (status))                                                                 \
    X(CddbReleaseObject, (CddbObject object), (object))                                                         \
    X(CddbSetCommandProgressCallback, (CddbCommandProgressProc proc, intptr_t reference), (proc, reference))     \
    X(CddbSetSynchronousIdleCallback, (CddbSynchronousIdleProc proc, intptr_t reference), (proc, reference))     \
    X(CddbControl_SetClientInfo,                                                                                \
      (CddbObject control, const char* id, const char* tag, const char* version, const char* name),             \
      (control, id, tag, version, name))                                                                        \
    X(CddbControl_Initialize, (CddbObject control, int32_t flags, int32_t mode), (control, flags, mode))        \
    X(CddbControl_GetOptions, (CddbObject control, CddbObject * options), (control, options))                   \
    X(CddbControl_SetOptions, (CddbObject control, CddbObject options), (control, options))                     \
    X(CddbOptions_PutTestSubmitMode, (CddbObject options, int32_t on), (options, on))                           \
    X(CddbOptions_PutProgressEvents, (CddbObject options, int32_t on), (options, on))                           \
    X(CddbControl_IsRegistered, (CddbObject control, int32_t flags, int32_t * registered),                      \
      (control, flags, registered))                                                                             \
    X(CddbControl_GetUserInfo, (CddbObject control, CddbObject * info), (control, info))                        \
    X(CddbUserInfo_PutUserHandle, (CddbObject info, const char* text), (info, text))                            \
    X(CddbUserInfo_PutPassword, (CddbObject info, const char* text), (info, text))                              \
    X(CddbControl_SetUserInfo, (CddbObject control, CddbObject info), (control, info))                          \
    X(CddbControl_Cancel, (CddbObject control, int32_t * result), (control, result))                            \
    X(CddbControl_LookupMediaByToc, (CddbObject control, const char* toc, int32_t flags, int32_t* kind),        \
      (control, toc, flags, kind))                                                                              \
    X(CddbControl_GetMatchedDisc, (CddbObject control, CddbObject * disc), (control, disc))                     \
    X(CddbControl_GetMatchedDiscs, (CddbObject control, CddbObject * discs), (control, discs))                  \
    X(CddbDiscs_GetCount, (CddbObject discs, int32_t * count), (discs, count))                                  \
    X(CddbDiscs_GetDisc, (CddbObject discs, int32_t index, CddbObject * disc), (discs, index, disc))            \
    X(CddbControl_GetFullDiscInfo, (CddbObject control, CddbObject disc, int32_t flags, CddbObject* full),      \
      (control, disc, flags, full))                                                                             \
    X(CddbDisc_GetTitle, (CddbObject disc, const char** text), (disc, text))                                    \
    X(CddbDisc_GetArtist, (CddbObject disc, const char** text), (disc, text))                                   \
    X(CddbDisc_GetGenreId, (CddbObject disc, const char** text), (disc, text))                                  \
    X(CddbDisc_GetYear, (CddbObject disc, const char** text), (disc, text))                                     \
    X(CddbDisc_GetTotalInSet, (CddbObject disc, const char** text), (disc, text))                               \
    X(CddbDisc_GetNumberInSet, (CddbObject disc, const char** text), (disc, text))                              \
    X(CddbDisc_GetMediaId, (CddbObject disc, const char** text), (disc, text))                                  \
    X(CddbDisc_GetMuiId, (CddbObject disc, const char** text), (disc, text))                                    \
    X(CddbDisc_GetCompilation, (CddbObject disc, int32_t * flag), (disc, flag))                                 \
    X(CddbDisc_GetNumTracks, (CddbObject disc, int32_t * count), (disc, count))                                 \
    X(CddbDisc_GetTrack, (CddbObject disc, int32_t index, CddbObject * track), (disc, index, track))            \
    X(CddbDisc_GetCredits, (CddbObject disc, CddbObject * credits), (disc, credits))                            \
    X(CddbTrack_GetTitle, (CddbObject track, const char** text), (track, text))                                 \
    X(CddbTrack_GetArtist, (CddbObject track, const char** text), (track, text))                                \
    X(CddbTrack_GetGenreId, (CddbObject track, const char** text), (track, text))                               \
    X(CddbTrack_GetYear, (CddbObject track, const char** text), (track, text))                                  \
    X(CddbTrack_GetCredits, (CddbObject track, CddbObject * credits), (track, credits))                         \
    X(CddbCredits_GetCount, (CddbObject credits, int32_t * count), (credits, count))                            \
    X(CddbCredits_GetCredit, (CddbObject credits, int32_t index, CddbObject * credit), (credits, index, credit)) \
    X(CddbCredit_GetId, (CddbObject credit, const char** text), (credit, text))                                 \
    X(CddbCredit_GetName, (CddbObject credit, const char** text), (credit, text))                               \
    X(CddbControl_GetRoleInfo, (CddbObject control, const char* id, CddbObject* role), (control, id, role))     \
    X(CddbRole_GetName, (CddbObject role, const char** text), (role, text))                                     \
    X(CddbControl_GetGenreInfo, (CddbObject control, const char* id, CddbObject* genre), (control, id, genre))  \
    X(CddbGenre_GetName, (CddbObject genre, const char** text), (genre, text))                                  \
    X(CddbGenre_GetId, (CddbObject genre, const char** text), (genre, text))                                    \
    X(CddbGenre_GetParent, (CddbObject genre, const char** text), (genre, text))                                \
    X(CddbControl_GetGenreTree, (CddbObject control, int32_t flags, CddbObject* tree), (control, flags, tree))  \
    X(CddbGenreTree_GetCount, (CddbObject tree, int32_t * count), (tree, count))                                \
    X(CddbGenreTree_GetMetaGenre, (CddbObject tree, int32_t index, CddbObject * genre), (tree, index, genre))   \
    X(CddbGenreTree_GetSubGenreList, (CddbObject tree, const char* id, CddbObject* list), (tree, id, list))     \
    X(CddbGenreList_GetCount, (CddbObject list, int32_t * count), (list, count))                                \
    X(CddbGenreList_GetGenre, (CddbObject list, int32_t index, CddbObject * genre), (list, index, genre))       \
    X(CddbControl_GetSubmitDisc,                                                                                \
      (CddbObject control, const char* toc, const char* mediaId, const char* muiId, CddbObject* disc),          \
      (control, toc, mediaId, muiId, disc))                                                                     \
    X(CddbDisc_PutTitle, (CddbObject disc, const char* text), (disc, text))                                     \
    X(CddbDisc_PutArtist, (CddbObject disc, const char* text), (disc, text))                                    \
    X(CddbDisc_PutGenreId, (CddbObject disc, const char* text), (disc, text))                                   \
    X(CddbDisc_GetTracks, (CddbObject disc, CddbObject * tracks), (disc, tracks))                               \
    X(CddbTracks_GetTrack, (CddbObject tracks, int32_t index, CddbObject * track), (tracks, index, track))      \
    X(CddbTrack_PutTitle, (CddbObject track, const char* text), (track, text))                                  \
    X(CddbTrack_PutArtist, (CddbObject track, const char* text), (track, text))                                 \
    X(CddbControl_SubmitDisc, (CddbObject control, CddbObject disc, int32_t flags, int32_t* result),            \
      (control, disc, flags, result))
