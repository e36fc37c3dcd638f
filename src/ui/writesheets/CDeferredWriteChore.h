// A write that runs after the current event: the scripted asynchronous
// write, whose request was answered at once. The outcome goes to whoever
// asked for the deferred write.
#pragma once

#include "src/disc/tWriteOptions.h"
#include "src/framework/core/CChore.h"

class CDeferredWriteChore : public CChore {
public:
    // The asynchronous flag among the options' two document flags.
    static constexpr int kAsynchronousFlag = 1;

    // What the chore needs of the document.
    class Writer {
    public:
        virtual ~Writer() = default;
        virtual void WriteCD(tWriteOptions* options) = 0;
        // The outcome of an asynchronous write: 0 or the failure's code.
        virtual void AsyncWriteEventDone(SInt32 result) = 0;
    };

    // Keeps a copy of the options.
    CDeferredWriteChore(Writer* writer, const tWriteOptions& options);

    // Writes with the asynchronous flag cleared; a failure is shown, and
    // reported when the flag was set.
    void Perform(long* maxSleep) override;

private:
    Writer* fWriter;
    tWriteOptions fOptions;
};
