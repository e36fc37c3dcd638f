/*
 * Strips a desktop database down to what a list of file ids covers. The FSSpec overload reads the
 * file into a handle, has the handle overload clean those bytes, and writes them to a temporary
 * file; the source is opened for reading alone. Cleaning walks the records first, then the nodes.
 * One cursor into the id list runs along the whole record walk, so both the list and the file-id
 * records must ascend by id.
 */
#include "src/builders/desktop/DesktopDBCleaning.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "files/folders/Folders.h"
#include "src/builders/desktop/CDesktopDB.h"
#include "src/builders/desktop/CDesktopDBIterator.h"
#include "src/builders/hfs/UHFS.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/UFSSpec.h"

#include <cstring>

namespace {

constexpr UInt8 kFileIDRecord = 3;
// A file-id record keeps its key length, type and id.
constexpr long kKeptBytes = 6;
// The Finder's own creator and type of a desktop database.
constexpr OSType kDesktopCreator = 'DMGR', kDesktopType = 'BTFL';

// The whole data fork of the file, in a new handle.
Handle ReadWholeFile(const TFSSpec& spec) {
    CBigFile file(spec, false);
    file.Open(fsRdPerm);
    Int64 length = file.GetLength();
    if (length > Int64(0x7FFFFFFF)) Fail(memFullErr);
    Handle data = FailNIL(NewHandleCanFail(long(length.Lo32())));
    try {
        HLock(data);
        file.Read(*data, long(length.Lo32()), Int64(0));
        HUnlock(data);
        file.Close();
    } catch (...) {
        DisposeHandle(data);
        throw;
    }
    return data;
}

// A new temporary file holding the handle's bytes; removed again when
// writing fails.
TFSSpec WriteTemporaryCopy(Handle data) {
    FSSpec temp;
    OSErr err = UHFS::GetTempFileSpec(kOnAppropriateDisk, temp);
    // fnfErr is the wanted answer: the spec names a file that does not exist yet. No error at all
    // means the name is taken, hence dupFNErr.
    if (err != fnfErr) Fail(err ? err : dupFNErr);
    TFSSpec copy(temp);
    UFSSpec::CreateFile(copy, kDesktopCreator, kDesktopType);
    try {
        CBigFile file(copy, false);
        file.Open(fsWrPerm);
        long length = long(GetHandleSize(data));
        file.Allocate(Int64(length));
        HLock(data);
        file.Write(*data, length, Int64(0));
        HUnlock(data);
        file.Close();
    } catch (...) {
        // The CBigFile is already destroyed by unwinding when this runs, so the file is deleted
        // after its object is gone. Unlocking a handle that is not locked does no harm.
        HUnlock(data);
        UFSSpec::Delete(copy, false);
        throw;
    }
    return copy;
}

} // namespace

void CleanNodes(CDesktopDB* db) {
    for (long n = 1; n < db->GetNumNodes(); ++n) {
        tDTNode* node = db->LoadNode(nullptr, n);
        if (!db->NodeIsUsed(n)) {
            std::memset(node->bytes, 0, sizeof node->bytes);
            continue;
        }
        short count = CDTBTree::NumRecords(node);
        long freeStart = CDTBTree::RecordOffset(node, count);
        // The offset table holds one 2-byte entry per record plus one for the free space. In a
        // 512-byte node with 3 records it starts at 512 - 8 = 504, and the bytes from the free
        // offset up to there are cleared.
        long tableStart = CDTBTree::kNodeSize - 2 * (long(count) + 1);
        std::memset(node->bytes + freeStart, 0, size_t(tableStart - freeStart));
    }
}

// The cursor stays on a match, so repeated ids match again. With ids 16, 20, 31, asking for 20
// stops at index 1; asking for 25 then moves to 31 and answers false.
bool isIDInList(UInt32 id, UInt32 const* ids, long count, long* cursor) {
    while (*cursor < count && ids[*cursor] < id) ++*cursor;
    return *cursor < count && ids[*cursor] == id;
}

void CleanEntries(CDesktopDB* db, UInt32 const* ids, long count, long& cursor) {
    CDesktopDBIterator records(db, 1);
    tDesktopDBKey* key = nullptr;
    short size = 0;
    while (records.GetNextRecord(&key, &size)) {
        // The size test comes first, so the id in bytes 2 to 5 is read just from records long
        // enough to hold it.
        if (size <= kKeptBytes || key[1] != kFileIDRecord) continue;
        if (isIDInList(ReadBE32(key + 2), ids, count, &cursor)) continue;
        std::memset(key + kKeptBytes, 0, size_t(size - kKeptBytes));
    }
}

void CleanDesktopDatabase(char** data, UInt32 const* ids, long count) {
    // The database keeps its handle locked while it lives: the nodes are
    // cleaned in place.
    CDesktopDB db(data);
    long cursor = 0;
    CleanEntries(&db, ids, count, cursor);
    CleanNodes(&db);
    db.Finish();
}

void CleanDesktopDatabase(FSSpec& file, UInt32 const* ids, long count) {
    Handle data = ReadWholeFile(TFSSpec(file));
    try {
        CleanDesktopDatabase(data, ids, count);
        // The caller's spec changes only once the copy is completely written; after a failure it
        // still names the source.
        file = WriteTemporaryCopy(data).GetFSSpec();
    } catch (...) {
        DisposeHandle(data);
        throw;
    }
    DisposeHandle(data);
}

// Compares instead of subtracting: 1 - 0xFFFFFFFF wraps to 2 and would put the larger id first.
int CompareFileIDs(UInt32* a, UInt32* b) {
    if (*a < *b) return -1;
    return *a > *b ? 1 : 0;
}
