// Points and rectangles to and from lists of numbers, as scripts write them:
// a point is {h, v}, a rectangle {left, top, right, bottom}.
#include "appleevents/AEInternal.h"

#include <cstring>

namespace {

// Converts points and rectangles to lists of numbers and back, called by the built-in coercions
// once installed handlers have been ruled out. Lists put the horizontal number first while Point
// and Rect put the vertical one first, so both directions swap each pair.
OSErr ItemAsShort(const AEDesc* list, long index, SInt16* value) {
    SInt16 number = 0;
    Size size = 0;
    // Asking for typeSInt16 coerces the item, so numbers stored in another type are accepted if
    // they convert.
    OSErr err = AEGetNthPtr(list, index, typeSInt16, nullptr, nullptr, &number, sizeof number, &size);
    if (err == noErr) *value = number;
    return err;
}

OSErr PutShorts(const SInt16* values, long count, AEDesc* result) {
    OSErr err = AECreateList(nullptr, 0, false, result);
    for (long i = 0; err == noErr && i < count; ++i) {
        // Widened so that the list holds 32-bit numbers; index 0 in the put appends.
        SInt32 value = values[i];
        err = AEPutPtr(result, 0, typeSInt32, &value, sizeof value);
    }
    if (err != noErr) AEDisposeDesc(result);
    return err;
}

} // namespace

namespace ae_internal {

OSErr CoerceListToGeometry(const AEDesc* list, DescType toType, AEDesc* result) {
    long count = 0;
    AECountItems(list, &count);
    SInt16 values[4] = {};
    // The count must fit exactly: three numbers make neither a point nor a rectangle.
    if (toType == typeQDPoint && count == 2) {
        for (long i = 0; i < 2; ++i)
            if (ItemAsShort(list, i + 1, &values[i]) != noErr) return errAECoercionFail;
        // The list {10, 20} means h 10 and v 20, so the Point is filled as {20, 10}.
        Point point{values[1], values[0]};
        return AECreateDesc(typeQDPoint, &point, sizeof point, result);
    }
    if (toType == typeQDRectangle && count == 4) {
        for (long i = 0; i < 4; ++i)
            if (ItemAsShort(list, i + 1, &values[i]) != noErr) return errAECoercionFail;
        // The list {1, 2, 3, 4} becomes top 2, left 1, bottom 4, right 3.
        Rect rect{values[1], values[0], values[3], values[2]};
        return AECreateDesc(typeQDRectangle, &rect, sizeof rect, result);
    }
    return errAECoercionFail;
}

OSErr CoerceGeometryToList(DescType fromType, const UInt8* data, Size size, AEDesc* result) {
    if (fromType == typeQDPoint) {
        if (size != Size(sizeof(Point))) return errAECorruptData;
        Point point;
        std::memcpy(&point, data, sizeof point);
        SInt16 values[2] = {point.h, point.v};
        return PutShorts(values, 2, result);
    }
    if (fromType == typeQDRectangle) {
        if (size != Size(sizeof(Rect))) return errAECorruptData;
        Rect rect;
        std::memcpy(&rect, data, sizeof rect);
        SInt16 values[4] = {rect.left, rect.top, rect.right, rect.bottom};
        return PutShorts(values, 4, result);
    }
    return errAECoercionFail;
}

} // namespace ae_internal
