// Every write of a disc goes through here: the main thread sets up the
// caches and the chunk pool, starts the writer thread and keeps the program
// alive until every thread of the write has ended.
#pragma once

#include "src/disc/tWriteOptions.h"
#include "src/foundation/threads/CThread.h"

#include <atomic>

class CDisc;
class CDiskCache;

// True when the content of any track needs the hard-disk cache.
bool DiscRequiresHardDiscCache(CDisc* disc);
// The hard-disk cache for the write (now the current one), or null when the
// disc needs none or the recorder's underrun protection makes it pointless.
// The caller owns it.
CDiskCache* CreateHardDiskCache(CDisc* disc);

class CDiscWriteThread : public CThread {
public:
    // On the main thread: 0, or the error that ended the write. Failures of
    // the preparation are raised once what was set up is released.
    static short WriteDisc(CDisc* disc, tWriteOptions& options);
    static bool IsImporting() { return cIsImporting; }
    static bool IsEncoding() { return cIsEncoding; }

    // Group 1 (free level), for the default controller, suspended.
    CDiscWriteThread(CDisc* disc, tWriteOptions& options);
    ~CDiscWriteThread() override;

    // Erases first when asked, then writes.
    void RunExceptionSafe() override;
    bool IsErasing() const { return fErasing; }

    // The writer of the current write; read under the critical lock.
    static CDiscWriteThread* cWriter;
    static bool cIsImporting;
    static bool cIsEncoding;

private:
    static void PrepareContents(CDisc* disc, tWriteOptions& options);
    static short RunWriter(CDisc* disc, tWriteOptions& options);
    static void KeepAliveWhileWriting(CThreadController* controller, CProgressIndicator* pane);
    void EraseFirst();

    CDisc* fDisc;
    tWriteOptions* fOptions;
    std::atomic<bool> fErasing{false};
};
