/*
 * Packs an alias record into bytes and unpacks it again. Encode and Decode go through the same six
 * strings in the same order behind a 14-byte header, so a change to one must be made in the other.
 * The size in the header covers header and strings, and Decode takes it as the bound for each
 * string it reads.
 */
#include "files/aliases/FSAliasRecord.h"

#include "base/Endian.h"

namespace {

void PutString(std::vector<UInt8>& out, const std::string& text) {
    UInt8 length[2];
    WriteBE16(length, UInt16(text.size()));
    out.insert(out.end(), length, length + 2);
    out.insert(out.end(), text.begin(), text.end());
}

bool GetString(const UInt8* bytes, size_t count, size_t& offset, std::string& text) {
    if (offset + 2 > count) return false;
    size_t length = ReadBE16(bytes + offset);
    offset += 2;
    if (offset + length > count) return false;
    text.assign(reinterpret_cast<const char*>(bytes + offset), length);
    offset += length;
    return true;
}

} // namespace

bool FSAliasRecord::Encode(std::vector<UInt8>& bytes) const {
    bytes.assign(14, 0);
    WriteBE32(&bytes[0], userType);
    WriteBE32(&bytes[6], kMagic);
    WriteBE16(&bytes[10], kVersion);
    WriteBE16(&bytes[12], flags);
    for (const std::string* text :
         {&absolutePath, &relativePath, &volumeName, &volumeUUID, &volumePath, &targetName}) {
        // The length prefix has 16 bits, so a longer string would be stored with a truncated
        // length.
        if (text->size() > 0xFFFF) return false;
        PutString(bytes, *text);
    }
    if (bytes.size() > 0xFFFF) return false;
    WriteBE16(&bytes[4], UInt16(bytes.size()));
    return true;
}

bool FSAliasRecord::Decode(const UInt8* bytes, size_t count) {
    if (count < 14 || ReadBE32(bytes + 6) != kMagic || ReadBE16(bytes + 10) != kVersion) return false;
    size_t size = ReadBE16(bytes + 4);
    if (size > count || size < 14) return false;
    userType = ReadBE32(bytes);
    flags = ReadBE16(bytes + 12);
    size_t offset = 14;
    // Strings read before a failure keep their new values, so a false result can leave the record
    // partly changed.
    for (std::string* text :
         {&absolutePath, &relativePath, &volumeName, &volumeUUID, &volumePath, &targetName})
        if (!GetString(bytes, size, offset, *text)) return false;
    return true;
}
