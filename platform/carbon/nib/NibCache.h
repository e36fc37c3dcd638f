// The window description files read so far, by path, for the life of the
// process: a file is read and checked once however many references and
// windows are made from it. Files that were refused are not kept, so a
// later call reads them again. Main thread only.
#pragma once

#include "carbon/nib/NibDescription.h"

#include <map>
#include <memory>
#include <string>

namespace carbon_internal {

class NibCache {
public:
    static NibCache& Shared();

    // The description of the file, read now or earlier; null with message
    // set when the file is refused.
    std::shared_ptr<const NibDescription> Get(const std::string& path, std::string& message);

private:
    std::map<std::string, std::shared_ptr<const NibDescription>> fFiles;
};

}  // namespace carbon_internal
