// Folders that belong to the user alone: made with mode 0700, accepted only
// when they are folders (not links) owned by the user, and then kept at 0700.
#pragma once

#include <string>

class FSPrivateFolder {
public:
    // 0 when path is such a folder (made, with its missing parents, when
    // create is set); else the errno of the failure, EEXIST when something
    // that is not the user's private folder has the name.
    static int Ensure(const std::string& path, bool create);
    // A new private folder in parent with an unguessable name starting with
    // prefix; empty on failure.
    static std::string MakeUnique(const std::string& parent, const std::string& prefix);
};
