// Files and folders with Finder flags and custom icons in a temporary folder,
// and pictures of plotted icons, for the tests of Icon Services and of the
// icons of the file tree. Header only, so that the tests of any folder can
// use it.
#pragma once

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "carbon/drawing/QuickDraw.h"
#include "files/Files.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include "tests/support/TestPaths.h"

namespace iconfiles {

// A solid square PNG of one colour (0xRRGGBB), as bytes.
inline std::vector<UInt8> SolidPNG(int side, UInt32 rgb) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(image);
    // Each channel is a byte scaled to the 0 to 1 range cairo takes: 0xFF8000 gives 1.0, 128/255
    // (about 0.502) and 0. No alpha is given, so the picture is opaque.
    cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::vector<UInt8> bytes;
    // Cairo hands the PNG over in pieces, so the callback appends each one to the vector it gets
    // as closure.
    cairo_surface_write_to_png_stream(
        image,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<UInt8>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(image);
    return bytes;
}

// An 'icns' family of the given elements.
inline std::vector<UInt8> Family(const std::vector<std::pair<OSType, std::vector<UInt8>>>& elements) {
    // The first eight bytes are held back for the family's own header, written last because it
    // needs the total length.
    std::vector<UInt8> family(8);
    for (const auto& [type, data] : elements) {
        size_t at = family.size();
        family.resize(at + 8);
        WriteBE32(&family[at], type);
        // An element's length counts its own eight-byte header: 100 bytes of data are recorded as
        // 108.
        WriteBE32(&family[at + 4], UInt32(data.size() + 8));
        family.insert(family.end(), data.begin(), data.end());
    }
    WriteBE32(&family[0], 'icns');
    // The total counts every header too: one element of 100 data bytes makes 116, and an empty
    // list makes 8.
    WriteBE32(&family[4], UInt32(family.size()));
    return family;
}

// Owns a fresh temporary folder for as long as the object lives; whatever a test puts inside goes
// with it. Copying is barred, since a copy's destructor would remove the folder under the other.
class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavor-icons-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated
        // buffer.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) ADD_FAILURE() << "no temporary folder";
        fPath = name.data();
    }
    ~Folder() {
        // With an error code the removal reports failure without throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string Path(const std::string& name = {}) const { return name.empty() ? fPath : fPath + "/" + name; }

    std::string MakeFile(const std::string& name, const std::string& contents = {}) const {
        // The temporary stream closes at the end of this statement, so the contents are written
        // out before the path is returned.
        std::ofstream(Path(name), std::ios::binary) << contents;
        return Path(name);
    }
    std::string MakeFolder(const std::string& name) const {
        std::filesystem::create_directory(Path(name));
        return Path(name);
    }

private:
    std::string fPath;
};

inline FSRef RefOf(const std::string& path) {
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    return ref;
}

inline FSSpec SpecOf(const std::string& path) {
    // Going through an FSRef means the item must already exist; IconFileOf starts from the parent
    // folder instead.
    FSRef ref = RefOf(path);
    FSSpec spec{};
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr) << path;
    return spec;
}

// Sets Finder flags (and, for a file, its type) of an existing item.
inline void SetFinderInfo(const std::string& path, UInt16 flags, OSType fileType = 0) {
    FSRef ref = RefOf(path);
    FSCatalogInfo info{};
    // The present Finder info is read first, so that the fields not set below keep their values
    // when it is written back.
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo | kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr),
              noErr);
    // The same bytes are laid out as FolderInfo or FileInfo depending on the kind of item. The
    // flags replace the old ones whole; they are not merged.
    if (info.nodeFlags & kFSNodeIsDirectoryMask) {
        auto* folder = reinterpret_cast<FolderInfo*>(info.finderInfo);
        folder->finderFlags = flags;
    } else {
        auto* file = reinterpret_cast<FileInfo*>(info.finderInfo);
        file->finderFlags = flags;
        if (fileType) file->fileType = fileType;
    }
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
}

// Adds resources of id -16455 to the item's resource fork; the item is made
// when missing.
inline void AddCustomIcon(const FSSpec& holder, const std::vector<std::pair<OSType, std::vector<UInt8>>>& resources) {
    // Opening a resource file makes it the current one, where AddResource puts its resources; the
    // caller's current file is restored at the end.
    short current = CurResFile();
    FSpCreateResFile(&holder, 'Kavr', 'icon', 0);
    ResFileRefNum file = FSpOpenResFile(&holder, fsRdWrPerm);
    ASSERT_NE(file, -1);
    for (const auto& [type, data] : resources) {
        Handle h = NewHandle(Size(data.size()));
        std::memcpy(*h, data.data(), data.size());
        // From here the resource map owns the handle, so it is not disposed of here; closing the
        // file writes the resource out and releases it.
        AddResource(h, type, -16455, nullptr);
        ASSERT_EQ(ResError(), noErr);
    }
    CloseResFile(file);
    UseResFile(current);
}

// The spec of a folder's "Icon\r" file.
inline FSSpec IconFileOf(const std::string& folderPath) {
    FSRef ref = RefOf(folderPath);
    FSCatalogInfo info{};
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
    FSSpec spec{};
    // A Pascal string: the length byte 5, then the four letters and the carriage return.
    static const unsigned char kName[] = "\005Icon\r";
    // The folder's node ID serves as the parent directory ID. The spec is filled in even when the
    // icon file does not exist yet, so AddCustomIcon can create it from this.
    FSMakeFSSpec(info.volume, long(info.nodeID), kName, &spec);
    return spec;
}

// The pixels of a 32-bit world, 0xAARRGGBB premultiplied, row by row.
inline std::vector<UInt32> Pixels(GWorldPtr world, int width, int height) {
    PixMapHandle pixels = GetGWorldPixMap(world);
    const auto* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pixels));
    long rowBytes = GetPixRowBytes(pixels);
    std::vector<UInt32> out(size_t(width) * height);
    // Rows of the world may be padded beyond width * 4 bytes, so each is copied alone and the
    // result is packed.
    for (int y = 0; y < height; ++y) std::memcpy(&out[size_t(y) * width], base + y * rowBytes, size_t(width) * 4);
    return out;
}

// The world's picture as a PNG file.
inline bool WritePNG(GWorldPtr world, const std::string& path, int width, int height) {
    std::vector<UInt32> pixels = Pixels(world, width, height);
    // The surface draws on the vector's memory without copying it, so the vector must outlive the
    // surface.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    bool written = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    return written;
}

// A PNG file drawn over white at its own size, as pixels like Pixels'.
inline std::vector<UInt32> OverWhite(const std::string& pngPath, int side) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(pngPath.c_str());
    // Cairo answers a missing or unreadable file with a surface in an error state, not with null.
    EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << pngPath;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Drawn unscaled from the top left: a picture smaller than side leaves white around it, a
    // larger one is cut off.
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Pending drawing must be finished before the pixel memory is read directly.
    cairo_surface_flush(out);
    std::vector<UInt32> pixels(size_t(side) * side);
    const UInt8* data = cairo_image_surface_get_data(out);
    int stride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < side; ++y) std::memcpy(&pixels[size_t(y) * side], data + y * stride, size_t(side) * 4);
    cairo_surface_destroy(out);
    cairo_surface_destroy(png);
    return pixels;
}

inline std::string BundleIcon(const std::string& name, int side) {
    return kavortest::BinaryDir() + "/bundle/Resources/icons/" + name + "-" + std::to_string(side) + ".png";
}

} // namespace iconfiles
