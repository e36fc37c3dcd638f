// One received drop, read while the Drag Manager's receive handler ran and
// handed to the drop area's owner afterwards: the drag's attributes, the
// mouse in the area's local coordinates, the insertion position, the flavour
// taken ('SPEC' when files came as 'hfs ', 'furl' or 'phfs') and either the
// files or one element of the flavour's data per item.
#pragma once

#include "carbon/drag/Drag.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/files/TFSSpec.h"

#include <vector>

class CDropData {
public:
    // The flavour under which dropped files are handed on.
    static constexpr OSType kFilesFlavor = 'SPEC';
    // The element size of the data array when files were dropped.
    static constexpr long kFilesElementSize = 70;

    explicit CDropData(long elementSize) : data(elementSize, 3) {}

    DragAttributes attributes = 0;
    Point dropPoint{};
    long position = 0;
    OSType flavor = 0;
    std::vector<TFSSpec> files;
    CArray data;
};
