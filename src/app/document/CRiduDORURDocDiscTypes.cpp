// Switching between the disc types: one disc per type, kept while another
// is shown; the disc panes, the content pane and the controller follow.
#include "src/app/document/CRiduDORURDoc.h"

#include "src/app/CKavorPrefs.h"
#include "src/app/controllers/CZ5AudioPane.h"
#include "src/app/controllers/CZ5ContentPane.h"
#include "src/app/controllers/CZ5CopyPane.h"
#include "src/app/controllers/CZ5DVDPane.h"
#include "src/app/controllers/CZ5DataPane.h"
#include "src/app/controllers/CZ5MP3Pane.h"
#include "src/app/controllers/CZ5UIController.h"
#include "src/app/controllers/CZ5UIControllerAudio.h"
#include "src/app/controllers/CZ5UIControllerCopy.h"
#include "src/app/controllers/CZ5UIControllerDVD.h"
#include "src/app/controllers/CZ5UIControllerData.h"
#include "src/app/controllers/CZ5UIControllerMP3.h"
#include "src/app/controllers/CZ5UIControllerOther.h"
#include "src/app/controllers/CZUIControllerVideo.h"
#include "src/app/discpanes/CDiscPane.h"
#include "src/app/discpanes/CRiduDORURPane.h"
#include "src/app/document/CDataDiscReference.h"
#include "src/app/drawer/CFormatsDrawer.h"
#include "src/disc/CDisc.h"
#include "src/disc/UDisc.h"
#include "src/disc/kinds/UDiscSubType.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CResFile.h"

#include <iterator>

namespace {

// Moves the document from one disc type to another without losing the disc left behind.
// SetDiscType is the way in: it refuses types that have no controller, has ObtainDiscAndPane get
// the disc and its pane, which may fail, and then has PutInCurrent swap them in. Discs and
// document files sit in slots indexed by type; fDisc, fFile and fDiscType point at the slot being
// shown and must change together. Tabs and subtypes are turned into a type first and take the same
// path. RefreshContentsPane rebuilds or redraws the panes without changing the type.
bool InRange(short discType) { return discType >= 1 && discType <= CRiduDORURDoc::kHighestDiscType; }

// The video discs by subtype, one for each video format from 1 on: this
// program has no maker for them yet, and says so for the one asked for.
constexpr long kFirstVideoSubtype = 10;
constexpr const char* kNoVideoDiscTexts[] = {
    "A Video CD cannot be made: this program does not make Video CDs yet.",
    "A Super Video CD cannot be made: this program does not make Super Video CDs yet.",
    "A DVD-Video disc cannot be made: this program does not make DVD-Video discs yet."};

// The index comes from the subtype, so 11 gives index 1, the Super Video CD text. A subtype
// outside the table fails with a plain paramErr rather than reading past its end.
[[noreturn]] void RefuseVideoDisc(long subtype) {
    const long index = subtype - kFirstVideoSubtype;
    if (index < 0 || index >= long(std::size(kNoVideoDiscTexts))) Fail(paramErr);
    LException::Throw(paramErr, TCFString(kNoVideoDiscTexts[index]));
}

} // namespace

// What a switch made or found before it changes what is shown.
struct CRiduDORURDoc::Obtained {
    // Differs from the type asked for when the data disc stands in, so the switch must go on with
    // this one.
    short discType = 0;
    CDisc* disc = nullptr;
    // Nothing else holds this pane until PutInCurrent stores it in fDiscPane; the disc, by
    // contrast, is already in its fDiscs slot.
    CDiscPane* pane = nullptr;
};

long CRiduDORURDoc::DiscTypeToTab(short discType) const { return UDiscSubType::TabFromDiscType(discType); }

// Tabs count from 1. A tab out of range gives 0, which is no disc type.
short CRiduDORURDoc::GetTabDiscType(long tab) const {
    return tab >= 1 && tab <= kTabCount ? fTabDiscTypes[size_t(tab)] : 0;
}

// Only looks: an empty slot or a type out of range gives null, and no disc is made. GetDiscForType
// is the one that fills the slot.
CDisc* CRiduDORURDoc::GetKeptDisc(short discType) const {
    return InRange(discType) ? fDiscs[size_t(discType)] : nullptr;
}

CResFile* CRiduDORURDoc::KeptFile(short discType) const {
    return InRange(discType) ? fFiles[size_t(discType)] : nullptr;
}

CDisc* CRiduDORURDoc::GetDisc() { return fDisc; }

// Returns the disc kept for the type, or makes one and keeps it. Null means the type is out of
// range or NewDisc made nothing.
CDisc* CRiduDORURDoc::GetDiscForType(short discType) {
    if (!InRange(discType)) return nullptr;
    CDisc*& disc = fDiscs[size_t(discType)];
    if (disc) return disc;
    // A new disc does not belong to the document file of the one before it, so that file goes
    // first. This is also how DoClearDisc, which empties only the disc slot, loses its file.
    CResFile*& file = fFiles[size_t(discType)];
    // fFile may be the same object as the slot's file and would be left dangling by the delete.
    if (file == fFile) fFile = nullptr;
    delete file;
    file = nullptr;
    disc = UDisc::NewDisc(discType);
    return disc;
}

CDiscPane* CRiduDORURDoc::CreateDiscPane(short discType) {
    Rect box;
    fKavorPane->GetDiscBox(&box);
    return CDiscPane::NewDiscPane(discType, fKavorPane, this, &box);
}

// A null result means the type cannot be shown; SetDiscType and SetDiscSubtype test for it before
// they change anything.
CZ5UIController* CRiduDORURDoc::ControllerForType(short discType) const {
    switch (discType) {
    case 6:
        return fAudioController;
    case 15:
        return fCopyController;
    case 13:
        return fDataController;
    case 14:
        return fDVDController;
    case 16:
        return fMP3Controller;
    case 18:
        return fVideoController;
    default:
        return fOtherController;
    }
}

void CRiduDORURDoc::SetDiscType(short discType) {
    if (discType > kHighestDiscType) Fail(paramErr);
    // Being on the right type is not enough: with both panes gone the switch runs in full.
    // ShowDiscAgain relies on this, deleting the panes and then setting the same type to have them
    // rebuilt.
    if (discType == fDiscType && fDisc && (fDiscPane || fContentPane)) return;
    if (!ControllerForType(discType)) {
        CKavorPrefs* prefs = Prefs();
        // Video formats count from 1, so format 2 gives 10 - 1 + 2 = 11. Without preferences,
        // format 1 gives 10.
        RefuseVideoDisc(kFirstVideoSubtype - 1 + (prefs ? prefs->GetVideoFormat() : 1));
    }
    Obtained obtained = ObtainDiscAndPane(discType);
    PutInCurrent(obtained, obtained.discType);
}

// A type without a disc shows the data disc. Whatever fails here leaves the
// current disc as it was: a disc made for this switch goes again, with its
// slot, while a disc kept from before stays.
CRiduDORURDoc::Obtained CRiduDORURDoc::ObtainDiscAndPane(short discType) {
    Obtained obtained;
    obtained.discType = discType;
    // Must be asked before GetDiscForType, which fills the slot and would make a new disc look
    // like a kept one. The data disc below needs its own answer for the same reason.
    bool kept = GetKeptDisc(discType) != nullptr;
    obtained.disc = GetDiscForType(discType);
    if (!obtained.disc) {
        obtained.discType = kDataDiscType;
        kept = GetKeptDisc(kDataDiscType) != nullptr;
        obtained.disc = GetDiscForType(kDataDiscType);
    }
    try {
        obtained.pane = CreateDiscPane(obtained.discType);
    } catch (...) {
        if (!kept) {
            delete obtained.disc;
            fDiscs[size_t(obtained.discType)] = nullptr;
        }
        throw;
    }
    return obtained;
}

// Takes over the pane in obtained. The old disc is not deleted, as its slot still holds it; only
// its panes go.
void CRiduDORURDoc::PutInCurrent(Obtained& obtained, short discType) {
    if (fContentPane) {
        fContentPane->Refresh();
        CZ5ContentPane* old = fContentPane;
        // Cleared before the delete, so that nothing running during it can reach the dying pane
        // through the document.
        fContentPane = nullptr;
        delete old;
    }
    fKavorPane->Hide();
    // The outgoing controller has to be swapped out while fController still points to it.
    if (fController) fController->SwapOut(false);
    if (obtained.disc && obtained.pane) {
        tDiscOptions options{};
        // Without a current disc there are no options to hand on, and the preference stays as it
        // was. DoClearDisc sets fDisc to null first, so its new disc keeps its own defaults.
        bool carryOptions = fDisc != nullptr;
        if (carryOptions) {
            if (CKavorPrefs* prefs = Prefs()) prefs->SetDiscType(discType);
            // Read from the old disc before fDisc moves on; they are set on the new one below.
            fDisc->GetDiscOptions(&options);
        }
        if (fDiscPane) {
            fDiscPane->Hide();
            delete fDiscPane;
        }
        fDisc = obtained.disc;
        fDiscType = discType;
        // Each type has its own document file, so saving after the switch goes to the file of the
        // disc now shown, or asks for one when the slot is empty.
        fFile = KeptFile(discType);
        if (carryOptions) fDisc->SetDiscOptions(&options);
        fDiscPane = obtained.pane;
    }
    UpdateWindowProxy();
    fController = ControllerForType(discType);
    // The pane was hidden above and comes back only for types served by the general controller.
    if (fController == fOtherController) fKavorPane->Show();
    fContentPane = CreateNewContentPane(discType);
    if (fContentPane && fDiscPane) fDiscPane->Hide();
    SetWatermarkForDiscType(discType, true);
    SwapInController();
    ShowTypeOnTab(discType);
    UpdateDiscReference();
    AdjustWindowTitle();
    UpdateFormatsDrawer();
    fFillIndicatorDirty = true;
    fMediaKindDirty = true;
}

// A controller with a view of its own shows it in place of the content area.
void CRiduDORURDoc::SwapInController() {
    CBureaucrat* gopher = fController->SwapIn();
    // Exactly one of the two controls is visible afterwards: 'Cent' for a custom view, '6Ctr'
    // otherwise.
    bool custom = !fController->GetCustomGUIView().IsNull();
    SetKavor6ControlVisible('6Ctr', !custom);
    SetKavor6ControlVisible('Cent', custom);
    if (fDiscPane) {
        if (custom)
            fDiscPane->Hide();
        else
            fDiscPane->Show();
    }
    MakeGopher(gopher);
}

// The default pane takes the keys when the controller offers no pane.
void CRiduDORURDoc::MakeGopher(CBureaucrat* gopher) {
    if (!gopher) gopher = fKavorPane;
    SetGopher(gopher);
    gopher->BecomeGopher(true);
}

void CRiduDORURDoc::ShowTypeOnTab(short discType) {
    long tab = DiscTypeToTab(discType);
    CHIView tabs = GetKavor6Control('Z6Tb');
    if (!tabs.IsNull() && tabs.GetValue() != tab) tabs.SetValue(SInt32(tab));
    // Remembers the type last shown on this tab, so that DoSetFormatTab comes back to it. After
    // type 13 was shown, its tab leads to 13 again until another type of that tab is shown.
    if (tab >= 1 && tab <= kTabCount) fTabDiscTypes[size_t(tab)] = discType;
}

void CRiduDORURDoc::DoSetFormatTab(long tab) {
    if (tab < 1 || tab > kTabCount) return;
    SetDiscType(fTabDiscTypes[size_t(tab)]);
}

void CRiduDORURDoc::SetDiscSubtype(long subtype) {
    short discType = short(UDiscSubType::DiscTypeFromDiscSubtype(subtype));
    // Refused before the switch, with the text for the subtype asked for rather than for the
    // preferred video format.
    if (!ControllerForType(discType)) RefuseVideoDisc(subtype);
    // With no disc, 0 differs from every real type and so forces SetDiscType to run.
    short current = fDisc ? fDiscType : 0;
    if (discType != current) SetDiscType(discType);
    if (fDisc && fDisc->GetDiscSubtype() == subtype) {
        UpdateDiscReference();
    } else if (fDisc) {
        fDisc->SetDiscSubtype(subtype);
        // Has to follow SetDiscSubtype, because it reads the subtype back from the disc.
        UpdateDiscReference();
        AdjustWindowTitle();
        RefreshContentsPane(false, true);
        UpdateFormatsDrawer();
        fMediaKindDirty = true;
    }
    fFillIndicatorDirty = true;
}

// An enhanced audio CD (8) writes the data disc as its second session right
// after its audio; a mixed-mode one (9) holds it as its first track. The
// video type, which refers to the DVD disc (12), is refused before it
// becomes current; every other subtype keeps its reference.
void CRiduDORURDoc::UpdateDiscReference() {
    if (!fDisc) return;
    switch (fDisc->GetDiscSubtype()) {
    case 8:
        // The reference is given the document and a type, not a disc pointer. The second argument
        // is what tells the two cases apart: true for the second session, false for the first
        // track.
        fDisc->SetDiscReference(new CDataDiscReference(this, kDataDiscType), true);
        break;
    case 9:
        fDisc->SetDiscReference(new CDataDiscReference(this, kDataDiscType), false);
        break;
    // Clears what an earlier subtype may have left: a disc going from 8 to 6 would otherwise still
    // refer to the data disc.
    case 6:
    case 10:
    case 11:
        fDisc->SetDiscReference(nullptr, false);
        break;
    default:
        break;
    }
}

void CRiduDORURDoc::UpdateFormatsDrawer() {
    if (fFormatsDrawer && fDisc) fFormatsDrawer->DiscSubtypeChanged(fDisc->GetDiscSubtype());
    if (fController) fController->UpdateFormatsDrawer();
}

// --- Content panes

template <class Pane, class Controller, class Init>
Pane* CRiduDORURDoc::MakeContentPane(Controller* controller, Init init) {
    // No controller, no pane: callers take null to mean that the type has no content pane.
    if (!controller) return nullptr;
    auto* pane = new Pane;
    // The pane is created empty and set up by init, so a failure there must delete it before the
    // error goes on.
    try {
        init(pane, controller);
    } catch (...) {
        delete pane;
        throw;
    }
    FitContentPane(pane);
    return pane;
}

void CRiduDORURDoc::FitContentPane(CZ5ContentPane* pane) {
    // Hidden while it is resized, so that it appears only at its final size.
    pane->Hide();
    pane->FitToEnclosure(true, true);
    pane->Show();
}

CZ5DataPane* CRiduDORURDoc::CreateZ5DataPane() {
    return MakeContentPane<CZ5DataPane>(fDataController, [this](CZ5DataPane* pane, CZ5UIController* controller) {
        pane->IZ5DataPane(this, fContentArea, controller, 10, 10, 0, 0, sizELASTIC, sizELASTIC, false);
    });
}

CZ5DVDPane* CRiduDORURDoc::CreateZ5DVDPane() {
    return MakeContentPane<CZ5DVDPane>(fDVDController, [this](CZ5DVDPane* pane, CZ5UIController* controller) {
        pane->IZ5DVDPane(this, fContentArea, controller, 10, 10, 0, 0, sizELASTIC, sizELASTIC);
    });
}

CZ5MP3Pane* CRiduDORURDoc::CreateZ5MP3Pane() {
    return MakeContentPane<CZ5MP3Pane>(fMP3Controller, [this](CZ5MP3Pane* pane, CZ5UIController* controller) {
        pane->IZ5MP3Pane(this, fContentArea, controller, 10, 10, 0, 0, sizELASTIC, sizELASTIC);
    });
}

CZ5AudioPane* CRiduDORURDoc::CreateZ5AudioPane() {
    return MakeContentPane<CZ5AudioPane>(fAudioController,
                                         [this](CZ5AudioPane* pane, CZ5UIController* controller) {
        pane->IZ5AudioPane(this, fContentArea, controller, 10, 10, 0, 0, sizELASTIC, sizELASTIC);
    });
}

CZ5CopyPane* CRiduDORURDoc::CreateZ5CopyPane() {
    return MakeContentPane<CZ5CopyPane>(fCopyController, [this](CZ5CopyPane* pane, CZ5UIController* controller) {
        pane->IZ5CopyPane(this, fContentArea, controller, 10, 10, 0, 0, sizELASTIC, sizELASTIC);
    });
}

CZ5ContentPane* CRiduDORURDoc::CreateNewContentPane(short discType) {
    switch (discType) {
    case 6:
        return CreateZ5AudioPane();
    case 13:
        return CreateZ5DataPane();
    case 14:
        return CreateZ5DVDPane();
    case 15:
        return CreateZ5CopyPane();
    case 16:
        return CreateZ5MP3Pane();
    // Types without a content pane of their own, 18 among them, end here; fContentPane is then
    // null, which its users check for.
    default:
        return nullptr;
    }
}

void CRiduDORURDoc::ContentPaneGoingAway(CZ5ContentPane* pane) {
    // A pane that has already been replaced must not clear the pointer to its successor.
    if (pane == fContentPane) fContentPane = nullptr;
}

// The two flags are independent: rebuild replaces the content pane, refresh has the controller
// update its contents. With both false the panes are only redrawn.
void CRiduDORURDoc::RefreshContentsPane(bool rebuild, bool refresh) {
    if (fDiscPane) fDiscPane->Refresh();
    if (fContentPane) fContentPane->Refresh();
    if (rebuild) {
        delete fContentPane;
        fContentPane = CreateNewContentPane(fDiscType);
        // The controller is swapped in again for the new pane, and the gopher is set anew because
        // the old one may have gone with the old pane.
        MakeGopher(fController ? fController->SwapIn() : nullptr);
    }
    if (refresh && fController) fController->RefreshContentsPane();
    fFillIndicatorDirty = true;
}
