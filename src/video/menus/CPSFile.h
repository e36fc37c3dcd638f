// A layered picture document ('8BPS', 8-bit RGB or CMYK) as the menu themes
// come: the whole file is kept in memory, its sections and layer records are
// parsed once, and a layer's channels are decoded when asked for. Pixels come
// out as 8-bit ARGB bytes (alpha first), rows from the top. Rectangles are
// top, left, bottom, right in the document's pixels.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/CoreGraphics.h"
#include "src/foundation/files/TFSSpec.h"

#include <vector>

struct PSChannel {
    SInt16 id = 0;
    SInt16 compression = 0;
    UInt32 offset = 0;
    UInt32 length = 0;
};

struct PSLayer {
    UInt32 recordPosition = 0;
    UInt32 layerID = 0;
    SInt32 top = 0, left = 0, bottom = 0, right = 0;
    UInt32 blendMode = 0;
    UInt8 opacity = 255, clipping = 0, flags = 0;
    char name[256] = {};
    SInt16 channelCount = 0;
    // Slot 0: the transparency (or mask) channel; 1..31 the channels 0..30.
    PSChannel channels[32];
};

// What a theme needs of a text layer.
struct PSTextInfo {
    SInt16 top = 0, left = 0, bottom = 0, right = 0;
    SInt16 alignment = 0;
    SInt16 size = 0;
    SInt16 one = 0, unused1 = 0, unused2 = 0, unused3 = 0;
    char fontName[256] = {};
};

class CPSFile {
public:
    static constexpr long kMostLayers = 128;
    static constexpr long kMostChannels = 32;

    static bool IsPSFile(const TFSSpec& file);

    explicit CPSFile(const TFSSpec& file);
    // The document's bytes themselves (tests and callers that hold them).
    explicit CPSFile(std::vector<UInt8> bytes);
    ~CPSFile();
    CPSFile(const CPSFile&) = delete;
    CPSFile& operator=(const CPSFile&) = delete;

    Rect GetImageRect() const;
    long GetWidth() const { return fWidth; }
    long GetHeight() const { return fHeight; }
    short GetLayerCount() const { return fLayerCount; }
    const PSLayer* GetLayer(short index) const;
    bool IsLayerVisible(short index) const;

    short GetLayerIndex(const char* name) const;
    bool LayerNameListToLayerList(short count, const char** names, short* indices) const;

    Rect GetLayerRect(short index) const;
    Rect GetLayerRect(const char* name) const { return GetLayerRect(GetLayerIndex(name)); }
    CGRect GetLayerCGRect(short index) const;
    CGRect GetLayerCGRect(const char* name) const { return GetLayerCGRect(GetLayerIndex(name)); }
    Rect GetLayerAlphaRect(short index, int threshold);
    Rect GetLayerAlphaRect(const char* name, int threshold) { return GetLayerAlphaRect(GetLayerIndex(name), threshold); }
    bool GetTextLayerInfo(short index, PSTextInfo& info) const;
    bool GetTextLayerInfo(const char* name, PSTextInfo& info) const {
        return GetTextLayerInfo(GetLayerIndex(name), info);
    }

    // ARGB bytes of the layer alone (w x h x 4), freed by the caller with
    // UGrafUtils::ReleaseBitmapDataBuffer.
    UInt8* GetLayerData(const PSLayer& layer);
    // ARGB bytes of the whole document with the listed layers composited.
    UInt8* GetLayerListData(short count, const short* indices);

    CGImageRef GetLayerAsCGImage(short index, unsigned char composite);
    CGImageRef GetLayerAsCGImage(const char* name, unsigned char composite) {
        return GetLayerAsCGImage(GetLayerIndex(name), composite);
    }
    CGImageRef GetLayerListAsCGImage(short count, const short* indices);
    GWorldPtr GetLayerListAsGWorld(short count, const short* indices);
    GWorldPtr GetLayerListAsGWorld(short count, const char** names);

    // Pixels of a CMYK document as the reader stores them, in place.
    static void ACMYKToARGB(UInt8* pixels, long count);

    // An image of w x h ARGB bytes (taken over: freed with the image).
    static CGImageRef ImageFromARGB(UInt8* argb, long width, long height);

private:
    void CheckHeader() const;
    void ParseSections();
    void ParseLayerRecord(UInt32& at, PSLayer& layer, UInt32& channelData);
    UInt32 BE32(UInt32 at) const;
    UInt16 BE16(UInt32 at) const;
    void Need(UInt32 at, UInt32 count) const;
    bool UnpackChannels(const UInt8* data, UInt32 length, UInt8* out, long width, long rows, long stride) const;

    std::vector<UInt8> fBytes;
    long fWidth = 0, fHeight = 0;
    SInt16 fChannels = 0, fDepth = 0, fMode = 0;
    SInt16 fMergedCompression = 0;
    UInt32 fColorModeStart = 0, fColorModeLength = 0;
    UInt32 fResourcesStart = 0, fResourcesLength = 0;
    UInt32 fLayerMaskStart = 0, fLayerMaskLength = 0;
    UInt32 fLayerInfoStart = 0, fLayerInfoLength = 0;
    UInt32 fGlobalMaskStart = 0, fGlobalMaskLength = 0;
    UInt32 fChannelDataStart = 0;
    UInt32 fMergedStart = 0, fMergedLength = 0;
    short fLayerCount = 0;
    std::vector<PSLayer> fLayers;
    std::vector<bool> fVisible;
};

// Decodes PackBits until width bytes are made, each stride bytes after the
// last; returns the input bytes used (never more than available).
long FastUnpackBitsInterleaved(const UInt8* input, long available, UInt8* output, long width, long stride);
