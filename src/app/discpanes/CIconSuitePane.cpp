/*
 * Shows one icon that comes either from an icon reference or from an icon suite. Both setters call
 * ForgetIcon before storing the new icon, so at most one of the two is held and its release
 * happens in one place. GetDriveIcon tries the reference first and falls back to a suite read from
 * a file.
 */
#include "src/app/discpanes/CIconSuitePane.h"

#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"

namespace {

constexpr unsigned char kFolderIconFile[] = "\x05Icon\r";
// An empty name names the folder itself.
constexpr unsigned char kNoName[] = "";

} // namespace

CIconSuitePane::~CIconSuitePane() { ForgetIcon(); }

void CIconSuitePane::Draw(Rect*) {
    Rect r{};
    FrameToQDR(&fFrame, &r);
    IconTransformType transform = IsActive() ? IconTransformType(kTransformNone) : IconTransformType(kTransformDisabled);
    if (fIconRef)
        PlotIconRef(&r, kAlignNone, transform, kIconServicesNormalUsageFlag, fIconRef);
    else if (fSuite)
        PlotIconSuite(&r, kAlignNone, transform, fSuite);
}

void CIconSuitePane::ForgetIcon() {
    if (fIconRef) ReleaseIconRef(fIconRef);
    fIconRef = nullptr;
    // A borrowed suite is only dropped; an owned one is disposed of together with its icon data.
    if (fSuite && fOwnsSuite) DisposeIconSuite(fSuite, true);
    fSuite = nullptr;
}

void CIconSuitePane::SetIconSuite(Handle suite, bool owned) {
    ForgetIcon();
    fSuite = suite;
    fOwnsSuite = owned;
    Refresh();
}

void CIconSuitePane::SetIconSuiteResID(short id) {
    Handle suite = nullptr;
    // The leading :: is needed because the class's own GetIconSuite hides the system call.
    FailOSErr(::GetIconSuite(&suite, id, kAllIconData));
    SetIconSuite(suite, true);
}

void CIconSuitePane::SetIconRef(IconRef ref, bool acquire) {
    ForgetIcon();
    if (acquire && ref) AcquireIconRef(ref);
    fIconRef = ref;
    Refresh();
}

void CIconSuitePane::GetDriveIcon(short vRefNum) {
    FSSpec root{};
    IconRef ref = nullptr;
    if (FSMakeFSSpec(vRefNum, fsRtDirID, kNoName, &root) == noErr &&
        GetIconRefFromFile(&root, &ref, nullptr) == noErr) {
        // GetIconRefFromFile already counted a reference for the caller, so the pane takes it over
        // without acquiring another.
        SetIconRef(ref, false);
        return;
    }
    FSSpec iconFile{};
    Handle suite = nullptr;
    if (FSMakeFSSpec(vRefNum, fsRtDirID, kFolderIconFile, &iconFile) == noErr) suite = GetIconSuiteFromFile(iconFile);
    SetIconSuite(suite, true);
}

Handle CIconSuitePane::GetIconSuiteFromFile(const FSSpec& file) {
    short saved = CurResFile();
    ResFileRefNum fork = FSpOpenResFile(&file, fsRdPerm);
    if (fork == -1) return nullptr;
    UseResFile(fork);
    Handle suite = nullptr;
    // The suite's images are copies of their own, so closing the file
    // leaves them intact.
    if (Handle family = Get1Resource('ICN#', kCustomIconResource)) {
        // Get1Resource looked in this fork alone. GetIconSuite searches the whole chain of open
        // resource files, so without that test it could find another file's icon under the same
        // id.
        ReleaseResource(family);
        if (::GetIconSuite(&suite, kCustomIconResource, kAllIconData) != noErr) suite = nullptr;
    }
    CloseResFile(fork);
    UseResFile(saved);
    return suite;
}

void CIconSuitePane::Activate() {
    bool was = IsActive();
    CPane::Activate();
    if (IsActive() != was) Refresh();
}

void CIconSuitePane::Deactivate() {
    bool was = IsActive();
    CPane::Deactivate();
    if (IsActive() != was) Refresh();
}
