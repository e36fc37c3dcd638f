// The album's front jacket as a JPEG File Interchange Format picture: the
// picture drawn into an offscreen world, compressed as JPEG, and given the
// JFIF segment that players of CD Extra discs look for.
#include "src/contents/cdextra/CCDplus.h"

#include "base/Gestalt.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/drawing/QuickDraw.h"
#include "quicktime/ImageCompression.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The comparison is strict, so 0x01500000 is the lowest version value that passes.
constexpr SInt32 kOldestQuickTime = 0x014FFFFF;
constexpr short kNoQuickTimeItem = 10;
// The start-of-image marker lies within this many bytes of the data's start.
constexpr long kMarkerWindow = 1026;

// The offscreen world and the port it replaced, restored on the way out.
class StOffscreen {
public:
    // The current port and device are saved before anything can fail. If NewGWorld fails the
    // constructor throws and the destructor does not run, which is right because the port has not
    // been switched yet.
    explicit StOffscreen(const Rect& frame) {
        GetGWorld(&fPort, &fDevice);
        if (OSErr err = NewGWorld(&fWorld, 32, &frame, nullptr, nullptr, 0)) LException::Throw(err);
        SetGWorld(fWorld, nullptr);
    }
    ~StOffscreen() {
        // The old port comes back before the world is disposed, so the current port never refers
        // to a world that is gone.
        SetGWorld(fPort, fDevice);
        DisposeGWorld(fWorld);
    }
    StOffscreen(const StOffscreen&) = delete;
    StOffscreen& operator=(const StOffscreen&) = delete;
    GWorldPtr World() const { return fWorld; }

private:
    GWorldPtr fWorld = nullptr;
    CGrafPtr fPort = nullptr;
    GDHandle fDevice = nullptr;
};

// Owns one handle and disposes it on every way out of the scope, a throw included. Null is
// allowed, so the allocation can be tested after the holder is made.
struct StHandle {
    explicit StHandle(Handle h) : handle(h) {}
    ~StHandle() {
        if (handle) DisposeHandle(handle);
    }
    StHandle(const StHandle&) = delete;
    StHandle& operator=(const StHandle&) = delete;
    Handle handle;
};

} // namespace

// Returns only when QuickTime is new enough. A failing Gestalt call counts like an old version:
// the message is posted and kSilentErr thrown.
void CheckForQuickTime() {
    SInt32 version = 0;
    if (Gestalt(gestaltQuickTimeVersion, &version) == noErr && version > kOldestQuickTime) return;
    UMessenger::ParamText(TCFString(), TCFString(), TCFString(), TCFString());
    UMessenger::PostMessage(CCDplus::kMessages, kNoQuickTimeItem);
    LException::Throw(kSilentErr);
}

// Copies the marker at the start, puts a JFIF segment after it unless one is there, then copies
// the rest. The input is left as it was, and the result is a new handle that the caller must
// dispose.
Handle MakeJFIF(char** jpeg, ImageDescription** description) {
    if (!jpeg || !description || (*description)->cType != kJPEGCodecType) LException::Throw(paramErr);
    const UInt8* data = reinterpret_cast<const UInt8*>(*jpeg);
    // The handle was made for the largest possible result, so its size says too much; dataSize
    // gives the compressed length, and the smaller of the two keeps the reads inside the handle.
    const long size = std::min<long>((*description)->dataSize, GetHandleSize(jpeg));
    long at = 0;
    while (at < size && at < kMarkerWindow && data[at] == 0xFF) ++at;
    // For data that begin FF D8 FF E0, the loop stops at 1 on D8, the step below makes it 2, and
    // the first two bytes are copied.
    if (at >= size || at >= kMarkerWindow || data[at] != 0xD8) LException::Throw(-1);
    ++at;
    std::vector<UInt8> out(data, data + at);
    if (at + 1 >= size || data[at] != 0xFF || data[at + 1] != 0xE0) {
        // The resolutions are 16.16 fixed-point numbers, so the upper half is the whole part:
        // 0x00480000 gives 72.
        const UInt16 h = UInt16((*description)->hRes >> 16), v = UInt16((*description)->vRes >> 16);
        // The length field 0x0010 counts itself but not the two marker bytes, so the array has 18
        // bytes.
        const UInt8 segment[18] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x01,
                                   UInt8(h >> 8), UInt8(h), UInt8(v >> 8), UInt8(v), 0x00, 0x00};
        out.insert(out.end(), segment, segment + sizeof segment);
    }
    out.insert(out.end(), data + at, data + size);
    Handle result = NewHandle(long(out.size()));
    if (!result) LException::Throw('nilP');
    std::memcpy(*result, out.data(), out.size());
    return result;
}

Handle ConvertPICTtoJFIF(Picture** picture) {
    if (!picture) return nullptr;
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    // A picture that cannot be drawn here is not a picture to the caller.
    if (EmptyRect(&frame)) LException::Throw(paramErr);
    // Moves the frame to the origin without changing its size: left 10 and right 110 become 0 and
    // 100. The world, the drawing and the compression all use this one rectangle.
    OffsetRect(&frame, short(-frame.left), short(-frame.top));
    StOffscreen offscreen(frame);
    DrawPicture(picture, &frame);
    // DrawPicture returns no result, so a failed drawing shows only here.
    if (OSErr err = QDError()) LException::Throw(err);

    PixMapHandle pixels = GetGWorldPixMap(offscreen.World());
    long room = 0;
    if (OSErr err = GetMaxCompressionSize(pixels, &frame, 32, codecNormalQuality, kJPEGCodecType, nullptr, &room))
        LException::Throw(err);
    StHandle description(NewHandle(sizeof(ImageDescription)));
    StHandle data(NewHandle(room));
    if (!description.handle || !data.handle) LException::Throw('nilP');
    LockPixels(pixels);
    const OSErr err = CompressImage(pixels, &frame, codecNormalQuality, kJPEGCodecType,
                                    reinterpret_cast<ImageDescriptionHandle>(description.handle), *data.handle);
    UnlockPixels(pixels);
    if (err) LException::Throw(err);
    return MakeJFIF(data.handle, reinterpret_cast<ImageDescriptionHandle>(description.handle));
}
