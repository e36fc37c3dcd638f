// A second launch of the program: the paths it was given go to the copy that
// already runs for this user, as one open-documents event ('aevt' 'odoc')
// whose direct object is a list of absolute file URLs ('furl').
#pragma once

#include <string>
#include <vector>

class SecondLaunch {
public:
    // Answers whether a running copy took the event; false when none runs or
    // it refused. Waits only for the copy to take the event, never for the
    // documents to open.
    static bool SendToRunningCopy(const std::vector<std::string>& paths);
    // The same with the socket folder named.
    static bool SendToRunningCopy(const std::vector<std::string>& paths, const std::string& folderPath);
};
