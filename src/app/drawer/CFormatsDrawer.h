// The formats drawer on the side of the main window: the disc formats of the
// current disc-type tab as radio buttons and, under them, the options of the
// chosen format. Each of the four tabs (data, audio, video, copy) has a tab
// set of its own with a standard and an advanced tab; a format that only the
// advanced tab offers moves the drawer there. The option check boxes belong
// to the disc-type controllers, which find them through the document.
#pragma once

#include "carbon/events/CarbonEvents.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/nib/CNibDialog.h"

#include <map>
#include <string>

class CRiduDORURDoc;

// One row per tab: the nib file (and its window) of the tab set, and the id
// of the tab control, which is also the command it sends.
struct tFormatTabMapping {
    long tab;
    const char* nibName;
    OSType tabControl;
};

// The tab of a radio group's command: 'RAfo' 2, 'RVfo' 3, 'RCfo' 4,
// anything else 1.
long FormatTabFromRadioCommandID(UInt32 commandID);

class CFormatsDrawer : public CNibDialog {
public:
    static constexpr long kNumTabs = 4;
    static constexpr long kStandardLevel = 1;
    static constexpr long kAdvancedLevel = 2;
    static const tFormatTabMapping kFormatTabMappings[kNumTabs];
    // Indexed by the tab; the control id of the tab's radio groups and the
    // command they send.
    static const OSType kRadioControlMap[kNumTabs + 1];
    // The view of everything in the drawer.
    static constexpr OSType kSettingsView = 'Sett';

    explicit CFormatsDrawer(CRiduDORURDoc* document);
    // Remembers whether the advanced tab was showing, for the next drawer.
    ~CFormatsDrawer() override;

    // Builds the drawer on the side of the document's window, with every tab
    // set, on the level the preferences remember. Failures are thrown.
    void IFormatsDrawer();

    // Shows the tab set, the radio button and the options pane of the
    // subtype.
    void DiscSubtypeChanged(long subtype);
    // The user switched between the standard and the advanced tab.
    void DoOptionsTabCommand(const HICommand& command);
    // The subtype that a radio group's command chooses; the one shown when
    // the current tab has no such group.
    long GetDiscSubtype(const HICommand& command) const;

    // Everything in the drawer, around a write.
    void DisableFormatsDrawer();
    void EnableFormatsDrawer();

    // The options panes are made again for the next document.
    static void DocumentClosed();

    long GetLevel() const { return fLevel; }
    long GetShownDiscSubtype() const { return fDiscSubtype; }
    // Null when the subtype has no options on this level.
    CHIView GetOptionsPane() const { return fOptionsPane; }
    CHIView GetTabSet(long tab) const;

private:
    void BuildTabSet(const CHIView& settings, const tFormatTabMapping& row);
    void ShowTabSet(long tab, long subtype);
    // The view of the options pane of that name, made from the tab's nib the
    // first time; null for an empty name.
    static CHIView OptionsPaneFor(const std::string& name, long tab);
    void ReplaceOptionsPane(const CHIView& pane, const CHIView& tabPane);
    // The tab's pane ('tabs', level) in the tab set.
    CHIView LevelPane(long tab) const;

    CRiduDORURDoc* fDoc;
    CHIView fTabSets[kNumTabs + 1];
    CHIView fOptionsPane;
    long fLevel = kStandardLevel;
    long fDiscSubtype = 0;

    // The panes of the whole program by name, kept across documents until
    // DocumentClosed; a name without a pane maps to the null view.
    static std::map<std::string, CHIView>& OptionsPaneMap();
};
