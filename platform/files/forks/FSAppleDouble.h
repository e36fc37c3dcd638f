// The AppleDouble file "._name" beside an item (RFC 1740): it holds the
// item's Finder information (entry 9, 32 bytes, big-endian) and its resource
// fork (entry 2). Files written here have those two entries, Finder
// information first and the resource fork last, so that the fork can grow at
// the end of the file; files made elsewhere are read as they are and brought
// into that layout the first time their resource fork is written.
//
// A "._name" that is not an AppleDouble file is somebody's data: it reads as
// no Finder information and an empty fork, and is never written over.
//
// An item whose name is within two bytes of the longest one the file system
// takes has no room for a partner: it reads as one without, Finder
// information set on it is not kept, and a resource fork written to it is
// refused with errFSNameTooLong rather than lost.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

class FSAppleDouble {
public:
    struct Entry {
        UInt32 id = 0;
        UInt32 offset = 0;
        UInt32 length = 0;
    };

    static constexpr UInt32 kMagic = 0x00051607;
    static constexpr UInt32 kVersion = 0x00020000;
    static constexpr UInt32 kResourceForkID = 2;
    static constexpr UInt32 kFinderInfoID = 9;
    static constexpr size_t kHeaderSize = 26;
    static constexpr size_t kEntrySize = 12;
    static constexpr size_t kFinderInfoSize = 32;

    static std::string PartnerPath(const std::string& itemPath);
    // "._x" for some x.
    static bool IsPartnerName(const std::string& name);
    // The header of a file of fileSize bytes; false when it is not an
    // AppleDouble file or an entry lies outside the file.
    static bool Parse(const UInt8* bytes, size_t count, UInt64 fileSize, std::vector<Entry>& entries);
    // A whole file in the layout written here.
    static std::vector<UInt8> Build(const UInt8 finderInfo[kFinderInfoSize], const std::vector<UInt8>& fork);

    // Zeros when there is no partner.
    static OSErr ReadFinderInfo(const std::string& itemPath, UInt8 finderInfo[kFinderInfoSize]);
    static OSErr WriteFinderInfo(const std::string& itemPath, const UInt8 finderInfo[kFinderInfoSize]);
    static OSErr ResourceForkSize(const std::string& itemPath, UInt64& size);
    static OSErr ReadResourceFork(const std::string& itemPath, UInt64 offset, size_t count, void* buffer,
                                  size_t& actual);
    static OSErr WriteResourceFork(const std::string& itemPath, UInt64 offset, size_t count,
                                   const void* buffer);
    static OSErr SetResourceForkSize(const std::string& itemPath, UInt64 size);
    // Replaces the partner at once by one with the given fork and the item's
    // current Finder information.
    static OSErr ReplaceResourceFork(const std::string& itemPath, const void* data, size_t size);
    // Removes the partner when it holds neither Finder information nor a fork.
    static void RemoveIfEmpty(const std::string& itemPath);
    // Removes the partner (an AppleDouble file only) when its item goes away
    // or when a new item takes a name whose partner was left behind.
    static void Remove(const std::string& itemPath);
    // errFSNameTooLong when the item's resource fork could not follow it to
    // the new path: "._" would make the new name too long. Asked before the
    // item itself moves.
    static OSErr CanMove(const std::string& oldItemPath, const std::string& newItemPath);
    // The partner follows its item to a new name or folder.
    static OSErr Move(const std::string& oldItemPath, const std::string& newItemPath);
    static bool Exists(const std::string& itemPath);

private:
    struct Layout {
        std::vector<Entry> entries;
        UInt64 fileSize = 0;
        const Entry* Find(UInt32 id) const;
    };
    static OSErr ReadLayout(int fd, Layout& layout);
    static OSErr OpenForWriting(const std::string& itemPath, int& fd, Layout& layout);
    static OSErr Rewrite(const std::string& partnerPath, int fd, const Layout& layout);
    static OSErr WriteAtomically(const std::string& path, const std::vector<UInt8>& bytes);
};
