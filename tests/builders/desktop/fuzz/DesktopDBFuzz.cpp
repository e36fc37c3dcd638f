// libFuzzer harness for the desktop database reader and cleaner: the input
// is a database file. Its records are walked both ways, then it is cleaned
// for a few file ids. Every failure must be a thrown code, never a fault.
#include "base/MacMemory.h"
#include "src/builders/desktop/CDesktopDB.h"
#include "src/builders/desktop/CDesktopDBIterator.h"
#include "src/builders/desktop/DesktopDBCleaning.h"
#include "src/foundation/core/LException.h"

#include <cstdint>
#include <cstring>

namespace {

void Walk(Handle data, unsigned char followChain) {
    try {
        CDesktopDB db(data);
        CDesktopDBIterator records(&db, followChain);
        tDesktopDBKey* key = nullptr;
        short size = 0;
        unsigned sum = 0;
        while (records.GetNextRecord(&key, &size))
            for (short i = 0; i < size; ++i) sum += key[i];
        (void)sum;
        db.Finish();
    } catch (const LException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4 << 20) return 0;
    Handle h = NewHandle(Size(size));
    if (!h) return 0;
    if (size) std::memcpy(*h, data, size);
    Walk(h, 1);
    Walk(h, 0);
    const UInt32 ids[] = {2, 16, 17, 100, 0xFFFFFFFF};
    try {
        CleanDesktopDatabase(h, ids, 5);
    } catch (const LException&) {
    }
    DisposeHandle(h);
    return 0;
}
