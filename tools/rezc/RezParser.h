// Reads one resource source file:
//
//   # a comment
//   resource 'STR#' 131 "optional name" purgeable {
//       "First item"
//   }
//
// After the id may come a name (a text) and attributes: sysheap, purgeable,
// locked, protected, preload. The body depends on the type (RezBodies.h).
#pragma once

#include "resources/ResourceForkModel.h"

#include <string>
#include <vector>

struct RezResource {
    ResourceItem item;
    std::string file;
    int line = 0;
};

class RezParser {
public:
    // Throws RezError for a file that cannot be read or has a mistake.
    static std::vector<RezResource> ParseFile(const std::string& path);
    static std::vector<RezResource> ParseText(const std::string& source, const std::string& file);
};
