// A project bundle of another DVD authoring application, read only as far as
// the list of media files its project uses ("ProjectData", an XML property
// list inside Contents/Resources).
#pragma once

#include "corefoundation/CFDictionary.h"
#include "src/foundation/files/TFSSpec.h"

#include <string>

class CIDVDProject {
public:
    static constexpr SInt64 kShortestData = 100;
    static constexpr SInt64 kLongestData = 10485760;

    explicit CIDVDProject(const TFSSpec& bundle);
    CIDVDProject(const CIDVDProject&) = delete;
    CIDVDProject& operator=(const CIDVDProject&) = delete;
    ~CIDVDProject();

    static bool IsValidIDVDProject(const TFSSpec& bundle);
    long NumAssets() const;
    bool GetNthAssetLocation(long n, TFSSpec& location) const;
    // The path the project gives for asset n (a file URL decoded), whether
    // or not something lies there.
    bool GetNthAssetPath(long n, std::string& path) const;

    static CFDictionaryRef GetProjectDictionary(const TFSSpec& bundle);
    static CFDictionaryRef ImportXMLFile(const TFSSpec& file);
    static bool GetProjectResourceSpec(const TFSSpec& bundle, const TCFString& name, TFSSpec& item, bool folder);
    static long GetChildCount(CFDictionaryRef children);
    static CFDictionaryRef GetIndChild(CFDictionaryRef children, long n);

private:
    CFDictionaryRef GetAssetFolderBaseChildren() const;

    TFSSpec fBundle;
    CFDictionaryRef fProject = nullptr;
};
