// QuickTime's preferences and the atom containers they come in.
//
// An atom container here holds a flat list of child atoms (type, id, data);
// atoms are numbered from 1 in the order they were inserted, and only the
// container itself (kParentAtomIsContainer) can be a parent.
//
// The one preference known is the AutoPlay preference 'aply': an atom 'aply'
// of id 1 whose two bytes say whether an inserted audio CD plays and an
// inserted CD-ROM starts its program. It stands for the desktop's own
// setting that starts a program for an inserted medium (the media-handling
// settings' autorun-never, read and written through GSettings): both bytes
// are 1 while the desktop may start something, both 0 while it never does;
// setting either byte to 1 allows it again. Without those settings or a
// session bus (no desktop runs then), or for any other preference, the calls
// answer -2009 and change nothing.
#pragma once

#include "base/MacTypes.h"

using QTAtomContainer = Handle;
using QTAtom = SInt32;
using QTAtomType = UInt32;
using QTAtomID = SInt32;

enum : QTAtom { kParentAtomIsContainer = 0 };
// No such preference (QuickTime's own code for a preference it lacks).
inline constexpr OSErr kQTPreferenceNotFoundErr = -2009;

OSErr QTNewAtomContainer(QTAtomContainer* atomData);
OSErr QTDisposeAtomContainer(QTAtomContainer atomData);
// index 0 appends; dataSize bytes are copied from data.
OSErr QTInsertChild(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType, QTAtomID id, short index,
                    long dataSize, const void* data, QTAtom* newAtom);
// The index-th (from 1) child of that type, 0 when there is none.
QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType, short index,
                          QTAtomID* id);
// Points into the container: valid until it changes.
OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, long* dataSize, Ptr* atomData);

// A new container the caller disposes of.
OSErr GetQuickTimePreference(OSType preferenceType, QTAtomContainer* preferenceAtom);
OSErr SetQuickTimePreference(OSType preferenceType, QTAtomContainer preferenceAtom);
