// Images: decoded PNG data and pictures of views, as Cairo image surfaces.
#include "carbon/hiview/CGRecords.h"

#include "base/MacErrors.h"
#include "corefoundation/CFData.h"
#include "corefoundation/CFURL.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

// Bytes of its own, or the caller's with the callback that gives them back.
struct CGDataProvider {
    // Filled by the CFData and URL creators. Stays empty when callerData is set, since the
    // accessors below then answer the caller's block.
    std::vector<UInt8> bytes;
    long retainCount = 1;
    const void* callerData = nullptr;
    size_t callerSize = 0;
    void* info = nullptr;
    CGDataProviderReleaseDataCallback release = nullptr;

    // Data() and Size() test the same pointer, so the address and the length come from the same
    // storage.
    const UInt8* Data() const { return callerData ? static_cast<const UInt8*>(callerData) : bytes.data(); }
    size_t Size() const { return callerData ? callerSize : bytes.size(); }
};

namespace {

// A cursor over borrowed bytes for Cairo's read callback. at must not pass size, or the unsigned
// subtraction in ReadPNG would wrap to a huge remainder.
struct PNGReader {
    const UInt8* bytes;
    size_t size;
    size_t at;
};

// All or nothing: with size 10 and at 8, a request for 4 finds 2 left, copies nothing and fails. A
// truncated file therefore ends as an error status on the decoded surface.
cairo_status_t ReadPNG(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PNGReader*>(closure);
    if (reader->size - reader->at < length) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(reader->bytes + reader->at, length, data);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// Cairo tells user data apart by the key's address; its content is not used.
const cairo_user_data_key_t kProviderKey{};

void ReleaseProvider(void* provider) { CGDataProviderRelease(static_cast<CGDataProviderRef>(provider)); }

} // namespace

namespace carbon_internal {

// Takes a reference of its own, so callers still destroy theirs. The creators below do that right
// after the call, which leaves the image as the holder.
CGImageRef NewCGImage(cairo_surface_t* surface) {
    auto* image = new CGImage;
    image->surface = cairo_surface_reference(surface);
    return image;
}

} // namespace carbon_internal

CGImageRef CGImageRetain(CGImageRef image) {
    if (image) image->retainCount++;
    return image;
}

// Gives up only the image's reference: Cairo keeps the surface alive while something else, such as
// a context's source, still refers to it.
void CGImageRelease(CGImageRef image) {
    if (!image || --image->retainCount > 0) return;
    cairo_surface_destroy(image->surface);
    delete image;
}

size_t CGImageGetWidth(CGImageRef image) {
    return image ? size_t(cairo_image_surface_get_width(image->surface)) : 0;
}

size_t CGImageGetHeight(CGImageRef image) {
    return image ? size_t(cairo_image_surface_get_height(image->surface)) : 0;
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
    if (!context || !image) return;
    rect = CGRectStandardize(rect);
    double width = cairo_image_surface_get_width(image->surface);
    double height = cairo_image_surface_get_height(image->surface);
    // A zero size would make the scale below zero, and a matrix that cannot be inverted puts a
    // Cairo context into an error state.
    if (width <= 0 || height <= 0 || CGRectIsEmpty(rect)) return;
    cairo_t* cr = context->cr;
    cairo_save(cr);
    // Without this the clip would also take in any path the context already held.
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // The clip bounds the paint below, because a padded source covers the whole plane.
    cairo_clip(cr);
    // Upright on the pixels whichever way y grows: in a context flipped to
    // the bottom-up space the top row goes to the rectangle's maximum y.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (ctm.yy < 0) {
        // For y 10, height 20 and an image 5 rows high, the origin moves to y 30 and the scale is
        // -4: row 0 starts at 30 and the last row ends at 10.
        cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
        cairo_scale(cr, rect.size.width / width, -rect.size.height / height);
    } else {
        cairo_translate(cr, rect.origin.x, rect.origin.y);
        cairo_scale(cr, rect.size.width / width, rect.size.height / height);
    }
    // Set after the translation and scaling, because Cairo fixes a source to the matrix in force
    // when it is set.
    cairo_set_source_surface(cr, image->surface, 0, 0);
    // Scaled up, the edge pixels reach the rectangle's edges instead of
    // fading into nothing.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // The alpha lives in the context record, not in Cairo's state, so it has to be handed over
    // with each paint.
    cairo_paint_with_alpha(cr, context->colours.alpha);
    cairo_restore(cr);
}

// The checks are repeated here because CGContextDrawImage returns silently. An empty rectangle
// draws nothing and still gives noErr.
OSStatus HIViewDrawCGImage(CGContextRef inContext, const CGRect* inBounds, CGImageRef inImage) {
    if (!inContext || !inBounds || !inImage) return paramErr;
    CGContextDrawImage(inContext, *inBounds, inImage);
    return noErr;
}

CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect) {
    if (!image) return nullptr;
    CGRect whole = CGRectMake(0, 0, CGImageGetWidth(image), CGImageGetHeight(image));
    // Intersecting first keeps the rounding inside the image, whose own edges are whole. In a 100
    // by 50 image, {90.5, 10, 20, 5} is cut to x 90.5 to 100 and then widened to {90, 10, 10, 5}.
    CGRect part = CGRectIntegral(CGRectIntersection(whole, CGRectStandardize(rect)));
    if (CGRectIsEmpty(part)) return nullptr;
    cairo_surface_t* copy =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(part.size.width), int(part.size.height));
    cairo_t* cr = cairo_create(copy);
    // The negative offset brings the part's top-left pixel to the copy's origin. The copy has
    // pixels of its own and does not depend on the larger image.
    cairo_set_source_surface(cr, image->surface, -part.origin.x, -part.origin.y);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    CGImageRef result = carbon_internal::NewCGImage(copy);
    cairo_surface_destroy(copy);
    return result;
}

CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data) {
    if (!data) return nullptr;
    auto* provider = new CGDataProvider;
    const UInt8* bytes = CFDataGetBytePtr(data);
    // Copied, so the provider does not need the CFData afterwards.
    provider->bytes.assign(bytes, bytes + CFDataGetLength(data));
    return provider;
}

CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url) {
    // A path that does not fit the buffer fails the conversion, and the caller gets null.
    UInt8 path[4096];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path)) return nullptr;
    std::ifstream file(reinterpret_cast<const char*>(path), std::ios::binary);
    if (!file) return nullptr;
    auto* provider = new CGDataProvider;
    // The whole file is read now, so later changes to it do not reach the provider.
    provider->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return provider;
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) {
    if (provider) provider->retainCount++;
    return provider;
}

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData) {
    // A null pointer would make the accessors fall back to the provider's own bytes. The release
    // callback is not called for a refused block.
    if (!data) return nullptr;
    auto* provider = new CGDataProvider;
    provider->callerData = data;
    provider->callerSize = size;
    provider->info = info;
    provider->release = releaseData;
    return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider) {
    if (!provider || --provider->retainCount > 0) return;
    // Runs once, when the count reaches zero, and before the delete because its arguments are read
    // from the record.
    if (provider->release) provider->release(provider->info, provider->callerData, provider->callerSize);
    delete provider;
}

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef, CGBitmapInfo bitmapInfo, CGDataProviderRef provider,
                         const CGFloat[], bool, CGColorRenderingIntent) {
    constexpr CGBitmapInfo kOnlyLayout = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host;
    if (!provider || width == 0 || height == 0 || bitsPerComponent != 8 || bitsPerPixel != 32 ||
        bitmapInfo != kOnlyLayout)
        return nullptr;
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, int(width));
    // Counts whole rows by division, since height times bytesPerRow could wrap. 100 bytes at 40 a
    // row hold 2 rows, so a height of 3 is refused.
    if (bytesPerRow < size_t(stride) || bytesPerRow % 4 != 0 || provider->Size() / bytesPerRow < height)
        return nullptr;
    // The pixels stay the provider's: the surface keeps it until it goes.
    auto* pixels = const_cast<unsigned char*>(provider->Data());
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, int(width), int(height), int(bytesPerRow));
    // The reference taken here is given back by ReleaseProvider when the surface itself goes,
    // which may be later than the image if a context still uses the surface.
    cairo_surface_set_user_data(surface, &kProviderKey, CGDataProviderRetain(provider), ReleaseProvider);
    CGImageRef image = carbon_internal::NewCGImage(surface);
    cairo_surface_destroy(surface);
    return image;
}

CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat[], bool, CGColorRenderingIntent) {
    if (!source) return nullptr;
    // The reader can live on the stack and the provider needs no retain: decoding ends within the
    // next call and the pixels are copied out.
    PNGReader reader{source->Data(), source->Size(), 0};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPNG, &reader);
    // Cairo reports a failed decode through the surface's status, not through a null pointer.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Cairo may answer other formats (RGB24 for opaque files); one format
    // keeps the drawing code simple.
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                                       cairo_image_surface_get_height(surface));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, surface, 0, 0);
    // Replaces the pixels, alpha included, instead of blending them over the new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    CGImageRef image = carbon_internal::NewCGImage(argb);
    cairo_surface_destroy(argb);
    return image;
}
