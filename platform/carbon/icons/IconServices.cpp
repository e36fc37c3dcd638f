/*
 * Hands out counted icon references and plots them into a port or a Core Graphics context. A
 * reference carries either decoded images, from a custom icon in a resource fork, or theme names
 * that are looked up each time it is plotted. Named references live in a registry and are shared;
 * a custom one belongs to its owners and is deleted when the last lets go. For a file, the custom
 * icon is tried first, then the folder, disk and application icons, then the content type. One
 * lock guards the registry, the counts and the plotting.
 */
#include "carbon/icons/IconServices.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/hiview/CGRecords.h"
#include "carbon/icons/IconImages.h"
#include "carbon/icons/IconTheme.h"
#include "carbon/icons/IconPictures.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

using namespace carbon_internal::icons;

// Images win over names when both could apply, and a registered reference outlives a count of zero
// because the registry still points to it.
struct OpaqueIconRef {
    UInt16 owners = 0;
    // Kept for the run and shared by every caller: the generic icons and the
    // icons of content types.
    bool registered = false;
    // Theme names, best first; the last is one the bundle has.
    std::vector<std::string> names;
    // A custom icon's own images, in place of names.
    IconImageSet images;
};

namespace {

// Plotting takes this lock first and the picture cache's lock inside NamedImage; code that needs
// both must keep that order.
std::recursive_mutex& Lock() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

// Registered icons by what they stand for ("macs/fldr", "type/text/plain").
std::map<std::string, IconRef>& Registry() {
    static auto* registry = new std::map<std::string, IconRef>;
    return *registry;
}

IconRef Registered(const std::string& key, const std::vector<std::string>& names) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // The lookup makes a null entry for a new key, which is filled at once. Names count only the
    // first time; later callers get the same reference with one more owner.
    IconRef& ref = Registry()[key];
    if (!ref) {
        ref = new OpaqueIconRef;
        ref->registered = true;
        ref->names = names;
    }
    ++ref->owners;
    return ref;
}

const std::vector<std::string>* GenericNames(OSType type) {
    static const std::map<OSType, std::vector<std::string>> kGeneric = {
        {kGenericFolderIcon, {"folder"}},
        {kGenericApplicationIcon, {"application-x-executable"}},
        {kGenericDocumentIcon, {"text-x-generic"}},
        {kGenericCDROMIcon, {"media-optical"}},
        {kGenericHardDiskIcon, {"drive-harddisk", "folder"}},
    };
    auto it = kGeneric.find(type);
    return it == kGeneric.end() ? nullptr : &it->second;
}

// The type must be in the GenericNames table, since the answer is dereferenced unchecked;
// GetIconRef tests it beforehand. The key takes the type's bytes from the highest down.
IconRef Generic(OSType type) {
    char key[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    return Registered(std::string("macs/") + key, *GenericNames(type));
}

std::string Path(const FSRef& ref) {
    UInt8 path[4096];
    return FSRefMakePath(&ref, path, sizeof path) == noErr ? reinterpret_cast<const char*>(path) : "";
}

// The content type GIO guesses from the name and the first bytes.
std::string ContentType(const std::string& path) {
    UInt8 head[4096];
    ssize_t got = 0;
    // Not blocking matters for a named pipe, whose opening could otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        // A failed read answers -1, which would turn into a huge length for GIO; as 0 it leaves
        // the guess to the name alone.
        got = std::max<ssize_t>(0, ::read(fd, head, sizeof head));
        ::close(fd);
    }
    gchar* type = g_content_type_guess(path.c_str(), head, gsize(got), nullptr);
    std::string result = type ? type : "application/octet-stream";
    g_free(type);
    return result;
}

// The content type's theme names, then its generic one, then the document.
std::vector<std::string> ContentTypeNames(const std::string& type) {
    std::vector<std::string> names;
    auto add = [&](const char* name) {
        std::string n = name;
        // Symbolic variants are left out, and a repeated name keeps its first, better place.
        if (!n.ends_with("-symbolic") && std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(n);
    };
    if (GIcon* icon = g_content_type_get_icon(type.c_str())) {
        if (G_IS_THEMED_ICON(icon))
            for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); *name; ++name) add(*name);
        g_object_unref(icon);
    }
    if (gchar* generic = g_content_type_get_generic_icon_name(type.c_str())) {
        add(generic);
        g_free(generic);
    }
    // Added last so that a type no theme knows still ends at the plain document icon.
    add("text-x-generic");
    return names;
}

UInt16 FinderFlags(const FSCatalogInfo& info) {
    // Files and folders keep their flags at the same place.
    UInt16 flags;
    // The Finder information is a plain byte array in the catalog record, so the value is copied
    // out rather than read through a cast pointer.
    std::memcpy(&flags, info.finderInfo + offsetof(FileInfo, finderFlags), sizeof flags);
    return flags;
}

// The custom icon family of the item's resource fork: the 'icns' family,
// else the classic members of the same id.
IconImageSet CustomIcon(const FSSpec& holder) {
    IconImageSet images;
    // Opening a resource file makes it the current one, and Get1Resource searches only that one.
    // The program's own choice is remembered here and put back at the end.
    short current = CurResFile();
    ResFileRefNum file = FSpOpenResFile(&holder, fsRdPerm);
    if (file == -1) return images;
    if (Handle family = Get1Resource('icns', kCustomIconResource)) {
        images = DecodeIconFamily(reinterpret_cast<const UInt8*>(*family), size_t(GetHandleSize(family)));
    }
    // Also reached when an 'icns' resource exists but nothing in it could be decoded.
    if (images.Empty()) {
        std::vector<Member> members;
        for (OSType type : {'ICN#', 'icl8', 'icl4', 'ics#', 'ics8', 'ics4'})
            if (Handle member = Get1Resource(type, kCustomIconResource)) {
                const auto* bytes = reinterpret_cast<const UInt8*>(*member);
                // The bytes are copied, because the resource handles go away with the file when it
                // is closed.
                members.push_back({type, std::vector<UInt8>(bytes, bytes + GetHandleSize(member))});
            }
        // Decoding has to finish before the file is closed; the resulting surfaces do not depend
        // on it.
        images = DecodeClassicMembers(members);
    }
    CloseResFile(file);
    UseResFile(current);
    return images;
}

// Answers null when there is no usable custom icon, so the caller can go on to the ordinary one. A
// new reference starts with one owner, the caller, and is not registered.
IconRef CustomIconRef(const FSSpec& spec, const FSCatalogInfo& info) {
    FSSpec holder = spec;
    if (info.nodeFlags & kFSNodeIsDirectoryMask) {
        // A folder keeps its icon in a file inside it, whose name is \"Icon\" and a carriage
        // return: five characters, as the leading length byte says. The folder's own node ID
        // serves as the directory to look in.
        static const unsigned char kIconFile[] = "\005Icon\r";
        if (FSMakeFSSpec(info.volume, long(info.nodeID), kIconFile, &holder) != noErr) return nullptr;
    }
    IconImageSet images = CustomIcon(holder);
    if (images.Empty()) return nullptr;
    auto* ref = new OpaqueIconRef;
    ref->owners = 1;
    ref->images = images;
    return ref;
}

} // namespace

OSErr GetIconRef(SInt16, OSType creator, OSType iconType, IconRef* theIconRef) {
    if (!theIconRef) return paramErr;
    *theIconRef = nullptr;
    // Only the system creator's types listed in GenericNames are known; for others the result
    // stays null.
    if (creator != kSystemIconsCreator || !GenericNames(iconType)) return noSuchIconErr;
    *theIconRef = Generic(iconType);
    return noErr;
}

OSErr GetIconRefFromFile(const FSSpec* theFile, IconRef* theIconRef, SInt16* theLabel) {
    if (!theFile || !theIconRef) return paramErr;
    *theIconRef = nullptr;
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(theFile, &ref)) return err;
    FSCatalogInfo info;
    constexpr FSCatalogInfoBitmap kWanted =
        kFSCatInfoNodeFlags | kFSCatInfoVolume | kFSCatInfoParentDirID | kFSCatInfoNodeID | kFSCatInfoFinderInfo;
    if (OSErr err = FSGetCatalogInfo(&ref, kWanted, &info, nullptr, nullptr, nullptr)) return err;
    const UInt16 flags = FinderFlags(info);
    // The label takes bits 1 to 3 of the flags: flags of 0x0006 give label 3. It is set before the
    // icon is chosen, whichever kind that turns out to be.
    if (theLabel) *theLabel = SInt16((flags & kColor) >> 1);
    // The flag alone is not enough: when no custom image can be read, the result is null again and
    // the search goes on below.
    if (flags & kHasCustomIcon)
        if ((*theIconRef = CustomIconRef(*theFile, info))) return noErr;
    // A folder whose parent is the root's parent is a volume's top folder and gets the disk icon.
    // Folders must leave here, as the bytes read below as a file type mean something else for
    // them.
    if (info.nodeFlags & kFSNodeIsDirectoryMask) {
        *theIconRef = Generic(info.parentDirID == fsRtParID ? kGenericHardDiskIcon : kGenericFolderIcon);
        return noErr;
    }
    OSType fileType;
    std::memcpy(&fileType, info.finderInfo + offsetof(FileInfo, fileType), sizeof fileType);
    if (fileType == 'APPL') {
        *theIconRef = Generic(kGenericApplicationIcon);
        return noErr;
    }
    std::string type = ContentType(Path(ref));
    *theIconRef = Registered("type/" + type, ContentTypeNames(type));
    return noErr;
}

OSErr AcquireIconRef(IconRef theIconRef) {
    if (!theIconRef) return invalidIconRefErr;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    ++theIconRef->owners;
    return noErr;
}

OSErr ReleaseIconRef(IconRef theIconRef) {
    if (!theIconRef) return invalidIconRefErr;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // A registered icon can stand at zero owners, and a further release leaves it there instead of
    // wrapping to 65535.
    if (theIconRef->owners > 0) --theIconRef->owners;
    // The last release of a custom icon frees it with its images, so the caller must not use the
    // reference again.
    if (theIconRef->owners == 0 && !theIconRef->registered) delete theIconRef;
    return noErr;
}

OSErr GetIconRefOwners(IconRef theIconRef, UInt16* owners) {
    if (!theIconRef || !owners) return invalidIconRefErr;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    *owners = theIconRef->owners;
    return noErr;
}

namespace {

// The surface is borrowed from the reference or the cache. Callers hold Lock until they have
// drawn, so that another thread's release cannot free it meanwhile.
cairo_surface_t* IconRefImage(IconRef ref, int side) {
    if (!ref->images.Empty()) return ref->images.Best(side);
    return NamedImage(ref->names, side);
}

} // namespace

OSErr PlotIconRef(const Rect* theRect, IconAlignmentType, IconTransformType transform, IconServicesUsageFlags,
                  IconRef theIconRef) {
    if (!theRect) return paramErr;
    if (!theIconRef) return invalidIconRefErr;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return PlotInPort(*theRect, IconRefImage(theIconRef, SurfaceSide(*theRect)), transform);
}

OSStatus PlotIconRefInContext(CGContextRef inContext, const CGRect* inRect, IconAlignmentType,
                              IconTransformType inTransform, const RGBColor*, PlotIconRefFlags, IconRef inIconRef) {
    if (!inContext || !inRect) return paramErr;
    if (!inIconRef) return invalidIconRefErr;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    CGRect rect = CGRectStandardize(*inRect);
    // The side is cut to whole units: a 32.8 × 40 rectangle gets a 32 square.
    int side = int(std::min(rect.size.width, rect.size.height));
    // The image best for the side in the target's own pixels: a window on a
    // larger text scale shows the icon's larger image rather than its small
    // one magnified.
    double across = side, down = 0, scale = 1, scaleDown = 1;
    // Measures how long the side becomes under the context's matrix, rotation included; the
    // surface's device scale is not part of that matrix and is fetched separately. With side 32, a
    // matrix scale of 1.5 and a device scale of 2 the picture gets 96 pixels.
    cairo_user_to_device_distance(inContext->cr, &across, &down);
    cairo_surface_get_device_scale(cairo_get_target(inContext->cr), &scale, &scaleDown);
    // Never beyond the largest text scale on the largest GDK_SCALE.
    int pixels = std::clamp(int(std::lround(std::hypot(across, down) * scale)), side, side * 8);
    cairo_surface_t* image = IconRefImage(inIconRef, pixels);
    // Tested before the empty rectangle, so a missing icon is reported even when there is nothing
    // to draw.
    if (!image) return noSuchIconErr;
    if (side <= 0) return noErr;
    cairo_surface_t* picture = RenderIcon(image, pixels, inTransform);
    CGImageRef drawn = carbon_internal::NewCGImage(picture);
    cairo_surface_destroy(picture);
    // The picture has pixels × pixels but is drawn into side × side units, centred in the
    // rectangle.
    CGRect square = CGRectMake(rect.origin.x + (rect.size.width - side) / 2,
                               rect.origin.y + (rect.size.height - side) / 2, side, side);
    CGContextDrawImage(inContext, square, drawn);
    CGImageRelease(drawn);
    return noErr;
}
