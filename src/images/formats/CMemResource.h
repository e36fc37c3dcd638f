// A resource fork held in one caller-owned memory block, in the classic
// layout: built resource by resource within the block's capacity, searched
// in place, and exported as an XML property list. The layout itself is the
// Resource Manager's codec; this class keeps only the block.
#pragma once

#include "base/MacTypes.h"
#include "resources/ResourceForkModel.h"

#include <cstddef>
#include <vector>

class CMemResource {
public:
    // Size of an empty fork, and the smallest capacity accepted.
    static constexpr long kEmptyForkSize = 286;

    // Wraps an existing fork of the given used length. A capacity below 286
    // throws -50.
    CMemResource(char* data, long length, long capacity);
    // Clears the block and writes an empty fork into it; a capacity below
    // 286 throws -50.
    CMemResource(char* block, long capacity);
    // The block is the caller's: nothing is freed.
    ~CMemResource();
    CMemResource(const CMemResource&) = delete;
    CMemResource& operator=(const CMemResource&) = delete;

    // Any of the three may be null.
    OSErr GetForkData(char** data, long* length, long* capacity);
    // Adds a copy of the handle's bytes. -50 for a null or empty handle,
    // -194 when the fork would outgrow the capacity.
    OSErr AddResource(char** handle, unsigned long type, short id, const unsigned char* name, short attributes);

    OSErr CountTypes(short* count);
    // From 1; 0 gives -50, beyond the last type -192.
    OSErr GetIndType(unsigned long* type, short index);
    // -192 when the type is absent.
    OSErr CountResources(unsigned long type, short* count);
    // data points at the resource's first byte inside the block; -192 when
    // not found.
    OSErr GetResource(unsigned long type, short id, char** data);
    OSErr GetIndResource(unsigned long type, short index, char** data);
    // By data pointer; -192 when no resource starts there. The name is a
    // length-prefixed string (up to 256 bytes), empty when there is none.
    OSErr GetResInfo(char* data, short* id, unsigned long* type, unsigned char* name);
    OSErr GetResAttrs(char* data, short* attributes);
    OSErr GetResourceSize(char* data, long* size);

    // The fork as an XML property list in a new block (NewPtr) that the
    // caller disposes: "resource-fork" → type → array of resources.
    OSErr GetForkAsXML(char** xml, long* length);

private:
    // The fork's resources and where each one's length word lies; -50 when
    // the block does not hold a fork.
    OSErr Read(ResourceForkModel& model, std::vector<std::size_t>& offsets);
    OSErr CheckHeader() const;
    // The index in the model of the resource whose bytes begin at data.
    OSErr FindByData(char* data, ResourceForkModel& model, std::size_t& index);

    char* fData = nullptr;
    long fLength = 0;
    long fCapacity = 0;
};
