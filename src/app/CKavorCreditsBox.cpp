#include "src/app/CKavorCreditsBox.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/processes/Sound.h"
#include "resources/Resources.h"
#include "src/app/CRiduDORURApp.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/CCreditsText.h"

#include <algorithm>
#include <memory>

namespace {

constexpr short kFailureBeep = 7;
constexpr short kCreditsResource = 998;
constexpr long kStyleRunSize = 20;

// A resource, released when it goes out of scope.
class StResource {
public:
    StResource(ResType type, short id) : fHandle(GetResource(type, id)) {
        if (!fHandle || !*fHandle) {
            OSErr error = ResError();
            Fail(error != noErr ? error : resNotFound);
        }
    }
    ~StResource() { ReleaseResource(fHandle); }
    StResource(const StResource&) = delete;
    StResource& operator=(const StResource&) = delete;
    Handle Get() const { return fHandle; }
    long Size() const { return GetHandleSize(fHandle); }

private:
    Handle fHandle;
};

struct StyleScrapDeleter {
    void operator()(StScrpHandle styles) const { DisposeHandle(reinterpret_cast<Handle>(styles)); }
};
using StyleScrap = std::unique_ptr<StScrpRec*, StyleScrapDeleter>;

// The runs of a 'styl' resource, big-endian on disk, as the text engine
// takes them in memory; a count the data does not hold is refused.
StyleScrap ReadStyleRuns(const StResource& resource) {
    const auto* bytes = reinterpret_cast<const UInt8*>(*resource.Get());
    long size = resource.Size();
    if (size < 2) Fail(resNotFound);
    short count = short(ReadBE16(bytes));
    if (count < 0 || size < 2 + count * kStyleRunSize) Fail(paramErr);
    Handle memory = NewHandleClear(Size(sizeof(short) + std::max<short>(count, 1) * sizeof(ScrpSTElement)));
    FailNIL(memory);
    StyleScrap styles(reinterpret_cast<StScrpHandle>(memory));
    (**styles).scrpNStyles = count;
    for (short i = 0; i < count; ++i) {
        const UInt8* run = bytes + 2 + i * kStyleRunSize;
        ScrpSTElement& element = (**styles).scrpStyleTab[i];
        element.scrpStartChar = SInt32(ReadBE32(run));
        element.scrpHeight = short(ReadBE16(run + 4));
        element.scrpAscent = short(ReadBE16(run + 6));
        element.scrpFont = short(ReadBE16(run + 8));
        element.scrpFace = StyleField(run[10]);
        element.scrpSize = short(ReadBE16(run + 12));
        element.scrpColor = RGBColor{ReadBE16(run + 14), ReadBE16(run + 16), ReadBE16(run + 18)};
    }
    return styles;
}

} // namespace

void CKavorCreditsBox::ShowSecretAboutBox(CRiduDORURApp* application) {
    if (CKavorCreditsBox* shown = application->GetCreditsBox()) {
        if (CWindow* window = shown->GetWindow()) window->Select();
        return;
    }
    auto* box = new CKavorCreditsBox(application);
    try {
        box->ICreditsBox();
    } catch (...) {
        delete box;
        SysBeep(kFailureBeep);
        return;
    }
    application->SetCreditsBox(box);
}

void CKavorCreditsBox::ICreditsBox() {
    IDLOGDirector(kDialogID, fApplication, false);
    CView* item = FindViewByID(kTextItem);
    auto* area = dynamic_cast<CPane*>(item);
    if (!area) Fail(kNilObjectErr);
    area->SetBorder(nullptr);
    fText = new CCreditsText;
    fText->ICreditsText(area, this);
    LoadCredits();
    fText->SetOnEnd([this] { Close(false); });
    BeginDialog(0);
    fWindow->Select();
    fText->Start();
}

void CKavorCreditsBox::LoadCredits() {
    StResource text('TEXT', kCreditsResource);
    StResource runs('styl', kCreditsResource);
    StyleScrap styles = ReadStyleRuns(runs);
    fText->SetCredits(*text.Get(), text.Size(), styles.get());
}

bool CKavorCreditsBox::Close(bool quitting) {
    CRiduDORURApp* application = fApplication;
    bool forgetting = application->GetCreditsBox() == this;
    if (forgetting) application->SetCreditsBox(nullptr);
    bool closed = CDLOGDirector::Close(quitting);
    if (!closed && forgetting) application->SetCreditsBox(this);
    return closed;
}
