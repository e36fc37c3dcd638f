#include "src/hiview/skin/UCGImagePool.h"

#include "corefoundation/CFBundle.h"
#include "src/hiview/skin/TImageCache.h"

#include <map>

namespace {

const TCFString kPathDelimiterString("/");
const TCFString kParentFolder("..");

// Letter case counts: "A.png" and "a.png" are two entries.
struct PlainOrder {
    bool operator()(const TCFString& a, const TCFString& b) const { return a.CompareTo(b, 0) < 0; }
};

using ImageMap = std::map<TCFString, TCGImageRef, PlainOrder>;

ImageMap& Pool() {
    static ImageMap sPool;
    return sPool;
}

TCFString GetLookupName(const TCFString& name, const TCFString& folder) {
    if (folder.IsEmpty()) return name;
    return folder + kPathDelimiterString + name;
}

bool HasParentPart(const TCFString& path) {
    long start = 0;
    const long length = path.Length();
    while (start <= length) {
        CFRange slash = path.FindInRange(CFRangeMake(start, length - start), kPathDelimiterString);
        long end = slash.location < 0 ? length : slash.location;
        if (end - start == 2 && path.Substring(start, 2) == kParentFolder) return true;
        start = end + 1;
    }
    return false;
}

// Only the bundle's own resources are ever read: an absolute name or one
// that climbs out of its folder is refused before anything is looked up.
bool StaysInResources(const TCFString& name, const TCFString& folder) {
    for (const TCFString* path : {&name, &folder})
        if (path->HasPrefix(kPathDelimiterString, false) || HasParentPart(*path)) return false;
    return true;
}

CGImageRef LoadPNGImageResource(const TCFString& fileName, const TCFString& subfolder) {
    CFURLRef url = CFBundleCopyResourceURL(CFBundleGetMainBundle(), fileName.StringRef(), nullptr,
                                           subfolder.IsEmpty() ? nullptr : subfolder.StringRef());
    if (!url) return nullptr;
    CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
    CFRelease(url);
    if (!provider) return nullptr;
    CGImageRef decoded = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (!decoded) return nullptr;
    // Pre-rendered once here, every later draw is a plain copy; should that
    // fail, the decoded image still serves.
    CGImageRef rendered = TImageCache::PreRenderImage(decoded);
    if (!rendered) return decoded;
    CGImageRelease(decoded);
    return rendered;
}

} // namespace

TCGImageRef UCGImagePool::GetImage(const TCFString& name, const TCFString& folder) {
    if (!StaysInResources(name, folder)) return TCGImageRef();
    // The entry keeps the caller's own spelling, even where the name names
    // its subfolder itself and the folder argument is not used to load.
    const TCFString key = GetLookupName(name, folder);
    ImageMap& pool = Pool();
    if (auto found = pool.find(key); found != pool.end()) return found->second;

    TCFString file = name;
    TCFString subfolder = folder;
    CFRange slash = name.Find(kPathDelimiterString);
    if (slash.location >= 0) {
        subfolder = name.Substring(0, slash.location);
        file = name.Substring(slash.location + 1, name.Length() - slash.location - 1);
    }
    TCGImageRef image = TCGImageRef::Adopt(LoadPNGImageResource(file, subfolder));
    // A miss leaves no entry, so a file that appears later is still found.
    if (!image.IsNull()) pool.emplace(key, image);
    return image;
}

void UCGImagePool::Flush() {
    Pool().clear();
}
