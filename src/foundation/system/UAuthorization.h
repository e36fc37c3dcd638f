// Running the privileged helper with administrator rights. Each call asks
// anew: no right is kept between calls.
#pragma once

#include "base/MacTypes.h"

class UAuthorization {
public:
    // 0: the authorization services are linked in; nothing to load.
    static OSStatus Init();
    // Asks the user for administrator rights (through the helper, which
    // then changes nothing): 0 when granted, else the status, as for
    // ExecutePrivCmd.
    static OSStatus Authenticate();
    // Runs the tool (only the program's helper may run) with the arguments,
    // a list ending with null; the status of the first step that failed.
    static OSStatus ExecutePrivCmd(const char* toolPath, char* const* arguments);
};
