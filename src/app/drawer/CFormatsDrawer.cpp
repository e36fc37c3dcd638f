/*
 * Keeps a drawer beside the document's window in step with a disc subtype: a tab set for the
 * disc-type tab, a radio group on each level, and an options pane. IFormatsDrawer has to run
 * first, as it picks the level from the preferences and fills fTabSets. After that each change of
 * display goes through DiscSubtypeChanged, which shows the right tab set and lets ShowTabSet
 * settle the level, the radio button and the pane. fLevel and fDiscSubtype hold the state between
 * calls, while the option panes sit in a map that outlives the drawer.
 */
#include "src/app/drawer/CFormatsDrawer.h"

#include "carbon/views/HIThemeControls.h"
#include "carbon/windows/Drawers.h"
#include "src/app/CKavorPrefs.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/disc/kinds/UDiscSubType.h"
#include "src/foundation/core/Fail.h"
#include "src/hiview/views/CHITabsView.h"
#include "src/hiview/attachments/CHITabsViewAttachment.h"
#include "src/hiview/attachments/HIViewBinder.h"
#include "src/hiview/nib/UIBCarbonRuntime.h"
#include "src/hiview/skin/Z6Picture.h"

#include <algorithm>

const tFormatTabMapping CFormatsDrawer::kFormatTabMappings[kNumTabs] = {
    {1, "DataSettings", 'DTab'},
    {2, "AudioSettings", 'ATab'},
    {3, "VideoSettings", 'VTab'},
    {4, "CopySettings", 'CTab'},
};

// Tabs count from 1, so slot 0 is a filler and tab 2 reads 'RAfo' without any arithmetic.
const OSType CFormatsDrawer::kRadioControlMap[kNumTabs + 1] = {0, 'RDfo', 'RAfo', 'RVfo', 'RCfo'};

namespace {

// Any height from 375 to 1500, always 220 wide.
constexpr Rect kSizeLimits{375, 220, 1500, 220};
constexpr CGFloat kDrawerOffset = 15;
// The settings and the tab sets reach far below the drawer's bottom, so that
// however tall the drawer grows their lower edges never come into sight.
constexpr Rect kGrowBottom{0, 0, 1000, 0};
constexpr SInt32 kFollowParent = HIViewBinder::kGrowHeight | HIViewBinder::kGrowWidth;
constexpr OSType kStandardPicture = 'DBpc';
constexpr OSType kAdvancedPicture = 'DApc';
constexpr float kPictureAlpha = 0.2f;

// A subtype outside the table names no format.
const tDiscSubtypeMapping& SubtypeRow(long subtype) {
    if (subtype < 0 || subtype >= UDiscSubType::kNumSubtypes) Fail(paramErr);
    return UDiscSubType::kDiscSubtypeMappings[subtype];
}

// Searches by the row's own tab number, so the order of the table does not matter here. A number
// without a row ends in Fail.
const tFormatTabMapping& TabRow(long tab) {
    for (const tFormatTabMapping& row : CFormatsDrawer::kFormatTabMappings)
        if (row.tab == tab) return row;
    Fail(paramErr);
}

// The pictures only decorate: a tab set without one does without.
void FadePicture(const CHIView& tabSet, OSType id) {
    CHIView view = tabSet.FindSubviewByID(id, 0, false);
    if (view.IsNull()) return;
    if (auto* picture = dynamic_cast<Z6Picture*>(view.GetTViewPlus(false))) picture->SetAlpha(kPictureAlpha);
}

} // namespace

// The way back from kRadioControlMap, so a new tab needs an entry in both. 'RDfo' has no case of
// its own and gets its 1 from the default.
long FormatTabFromRadioCommandID(UInt32 commandID) {
    switch (commandID) {
    case 'RAfo':
        return 2;
    case 'RVfo':
        return 3;
    case 'RCfo':
        return 4;
    default:
        return 1;
    }
}

std::map<std::string, CHIView>& CFormatsDrawer::OptionsPaneMap() {
    // Never destroyed: the views must not be released after the platform's
    // own tables have gone at exit.
    static auto* panes = new std::map<std::string, CHIView>;
    return *panes;
}

CFormatsDrawer::CFormatsDrawer(CRiduDORURDoc* document) : fDoc(document) {}

CFormatsDrawer::~CFormatsDrawer() {
    try {
        // The level saved here may be one that ShowTabSet raised for a format, not one the user
        // picked.
        if (CKavorPrefs* prefs = CKavorPrefs::Current()) prefs->SetShowingAdvancedTab(fLevel == kAdvancedLevel);
        // The pane outlives the drawer in the map, ready for the next one.
        if (!fOptionsPane.IsNull() && !fOptionsPane.GetSuperview().IsNull())
            fOptionsPane.RemoveFromSuperview();
    } catch (...) {
        // A drawer going away cannot report; the level is only a convenience.
    }
}

void CFormatsDrawer::IFormatsDrawer() {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    // Without a preferences object the drawer starts on the standard level.
    fLevel = prefs && prefs->GetShowingAdvancedTab() ? kAdvancedLevel : kStandardLevel;
    fDiscSubtype = 0;
    FailOSErr(INibDialog(TCFString("KavorMain"), TCFString("FormatsDrawer"), fDoc));
    FailOSErr(SetDrawerParent(GetMacWindow(), fDoc->GetNibDialog()->GetMacWindow()));
    SetSizeRect(&kSizeLimits);
    FailOSErr(SetDrawerOffsets(GetMacWindow(), kDrawerOffset, kDrawerOffset));
    CHIView settings = FindHIViewByID(kSettingsView, 0, true);
    settings.ResizeFrame(kGrowBottom);
    settings.Bind(0, kFollowParent);
    for (const tFormatTabMapping& row : kFormatTabMappings)
        BuildTabSet(settings, row);
}

// The tab control leaves the view its file was read into for the settings.
void CFormatsDrawer::BuildTabSet(const CHIView& settings, const tFormatTabMapping& row) {
    TCFString nib(row.nibName);
    CHIView container = UIBCarbonRuntime::CreateContainerViewFromNib(nib, nib);
    CHITabsView tabSet(container.FindSubviewByID(row.tabControl, 0, true));
    tabSet.RemoveFromSuperview();
    CHIView(settings).AddSubview(tabSet);
    tabSet.Bind(0, kFollowParent);
    tabSet.ResizeFrame(kGrowBottom);
    for (long level : {kStandardLevel, kAdvancedLevel}) {
        CHIView pane = tabSet.FindSubviewByID(CHITabsViewAttachment::kPaneSignature, SInt32(level), true);
        CHITabsView::UncoverTabRow(pane);
        pane.Bind(0, kFollowParent);
    }
    tabSet.SetValue(SInt32(fLevel));
    // Stored under the tab number, which leaves fTabSets[0] null. DiscSubtypeChanged tests for
    // null before it shows or hides a set.
    fTabSets[row.tab] = tabSet;
    FadePicture(tabSet, kStandardPicture);
    FadePicture(tabSet, kAdvancedPicture);
}

// The range test keeps a stray number from reading outside the array; such a caller gets the null
// view.
CHIView CFormatsDrawer::GetTabSet(long tab) const {
    return tab >= 1 && tab <= kNumTabs ? fTabSets[tab] : CHIView::Null;
}

// Depends on fLevel, so the level has to be settled before this is called.
CHIView CFormatsDrawer::LevelPane(long tab) const {
    return fTabSets[tab].FindSubviewByID(CHITabsViewAttachment::kPaneSignature, SInt32(fLevel), true);
}

void CFormatsDrawer::DiscSubtypeChanged(long subtype) {
    // The row is looked up first, so a subtype outside the table fails before fDiscSubtype or a
    // view has changed.
    const tDiscSubtypeMapping& row = SubtypeRow(subtype);
    fDiscSubtype = subtype;
    for (long tab = 1; tab <= kNumTabs; ++tab)
        if (!fTabSets[tab].IsNull()) fTabSets[tab].SetVisible(tab == row.tab);
    ShowTabSet(row.tab, subtype);
}

void CFormatsDrawer::ShowTabSet(long tab, long subtype) {
    const tDiscSubtypeMapping& row = SubtypeRow(subtype);
    // A format only the advanced tab offers takes the drawer there.
    fLevel = std::max(fLevel, row.lowestOptionsTab);
    // Comes after the level is settled: with fLevel 1 and a lowest tab of 2 the control moves to
    // 2, while fLevel 2 stays 2 for a format that both tabs offer.
    fTabSets[tab].SetValue(SInt32(fLevel));
    CHIView tabPane = LevelPane(tab);
    tabPane.FindSubviewByID(kRadioControlMap[tab], SInt32(fLevel), true)
        .SetValue(SInt32(UDiscSubType::GetSubtypeIndex(subtype, tab)));
    const char* name = fLevel == kStandardLevel ? row.optionsPane1 : row.optionsPane2;
    ReplaceOptionsPane(OptionsPaneFor(name, tab), tabPane);
}

CHIView CFormatsDrawer::OptionsPaneFor(const std::string& name, long tab) {
    if (name.empty()) return CHIView::Null;
    std::map<std::string, CHIView>& panes = OptionsPaneMap();
    auto found = panes.find(name);
    // A null view in the map counts as not made yet: the pane is created again and replaces the
    // entry.
    if (found != panes.end() && !found->second.IsNull()) return found->second;
    CHIView pane =
        UIBCarbonRuntime::CreateContainerViewFromNib(TCFString(TabRow(tab).nibName), TCFString(name.c_str()));
    panes[name] = pane;
    return pane;
}

// The pane goes behind the radio buttons it lies under.
void CFormatsDrawer::ReplaceOptionsPane(const CHIView& pane, const CHIView& tabPane) {
    // The old pane is invalidated while it still has its place in the window, so that its area
    // gets redrawn. The same pane may come straight back, for instance when another format shares
    // its options.
    if (!fOptionsPane.IsNull()) {
        fOptionsPane.Invalidate();
        fOptionsPane.RemoveFromSuperview();
    }
    fOptionsPane = pane;
    if (fOptionsPane.IsNull()) return;
    CHIView(tabPane).AddSubview(fOptionsPane);
    fOptionsPane.SetZOrder(kHIViewZOrderBelow);
    fOptionsPane.Show();
    fOptionsPane.Invalidate();
}

// Takes the level from the tab set on show and then runs the whole display path again. If the user
// picks the standard tab for a format whose lowest tab is 2, ShowTabSet raises the level from 1 to
// 2 and sets the control back.
void CFormatsDrawer::DoOptionsTabCommand(const HICommand&) {
    fLevel = fTabSets[SubtypeRow(fDiscSubtype).tab].GetValue();
    DiscSubtypeChanged(fDiscSubtype);
}

// The radio group is looked up by its command and the current level. Its value is a position
// within the group, which NthSubtype turns into a subtype with the help of the tab and the level.
long CFormatsDrawer::GetDiscSubtype(const HICommand& command) const {
    CHIView radio = FindHIViewByID(command.commandID, SInt32(fLevel), false);
    if (radio.IsNull()) return fDiscSubtype;
    return UDiscSubType::NthSubtype(radio.GetValue(), FormatTabFromRadioCommandID(command.commandID), fLevel);
}

void CFormatsDrawer::DisableFormatsDrawer() {
    FindHIViewByID(kSettingsView, 0, true).Disable();
}

void CFormatsDrawer::EnableFormatsDrawer() {
    FindHIViewByID(kSettingsView, 0, true).Enable();
}

void CFormatsDrawer::DocumentClosed() {
    OptionsPaneMap().clear();
}
