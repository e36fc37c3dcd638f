// The Memory Manager's relocatable blocks (handles) and pointers over the C
// heap. A handle points at a master pointer that follows its block when the
// block moves; a locked block never moves, so growing a locked block beyond
// the room it has fails with memLockedErr instead of invalidating pointers.
// MemError() is kept per thread, as every caller reads it right after its call.
#pragma once

#include "base/MacTypes.h"

Handle NewHandle(Size size);
Handle NewHandleClear(Size size);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
void SetHandleSize(Handle h, Size newSize);
void EmptyHandle(Handle h);
void ReallocateHandle(Handle h, Size size);

void HLock(Handle h);
void HUnlock(Handle h);
void HLockHi(Handle h);
void HPurge(Handle h);
void HNoPurge(Handle h);
SInt8 HGetState(Handle h);
void HSetState(Handle h, SInt8 flags);
void MoveHHi(Handle h);

OSErr HandToHand(Handle* theHandle);
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, long size);
OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, long size);
OSErr PtrAndHand(const void* ptr1, Handle hand2, long size);
OSErr HandAndHand(Handle hand1, Handle hand2);
long Munger(Handle h, long offset, const void* ptr1, long len1, const void* ptr2, long len2);

Ptr NewPtr(Size size);
Ptr NewPtrClear(Size size);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);
void SetPtrSize(Ptr p, Size newSize);

void BlockMove(const void* src, void* dst, Size count);
void BlockMoveData(const void* src, void* dst, Size count);
void BlockZero(void* dst, Size count);

OSErr MemError();

// Handle states as HGetState reports them.
enum : SInt8 { kHandleIsResourceBit = 5, kHandlePurgeableBit = 6, kHandleLockedBit = 7 };

// The grow-zone function is asked for room when an allocation fails. It answers
// how many bytes it freed; the allocation is retried while it frees something.
// The handle passed is the one being grown (or null), which it must not free.
using GrowZoneProcPtr = long (*)(Size bytesNeeded);
void SetGrowZone(GrowZoneProcPtr growZone);
Handle GZSaveHnd();

// The resource bit is set by the Resource Manager on the handles it owns.
void HSetRBit(Handle h);
void HClrRBit(Handle h);

// Testing aid: makes the next allocations of at least minSize bytes fail, as
// an exhausted heap would (0 turns it off).
void SetAllocationFailureThreshold(Size minSize);
