// The program's crew controller: it names the group its threads run in, and
// one controller at a time is the default that new threads join.
#pragma once

#include "src/foundation/threads/LXThreadController.h"

class CThreadController : public LXThreadController {
public:
    // Does not delete itself; callers set that as they need.
    explicit CThreadController(LXThread::Group::Code groupCode);
    ~CThreadController() override;

    virtual void MakeDefaultController();
    static CThreadController* GetDefaultController();
    LXThread::Group::Code GetGroupCode() const { return fGroupCode; }

    static CThreadController* cDefaultController;

private:
    LXThread::Group::Code fGroupCode;
};
