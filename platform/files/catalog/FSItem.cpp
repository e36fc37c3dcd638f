/*
 * Joins path strings, treating "/" apart so that its slash is not doubled.
 */
#include "files/catalog/FSItem.h"

std::string FSItem::MetadataPath() const {
    if (!IsRoot()) return path;
    return path == "/" ? std::string("/.") : path + "/.";
}

std::string FSItem::ChildPath(const std::string& childName) const {
    return path == "/" ? "/" + childName : path + "/" + childName;
}
