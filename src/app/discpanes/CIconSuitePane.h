// A pane that draws one icon filling its rectangle, dimmed while inactive:
// an icon reference or an icon suite, the pane owning the suite when told
// so. The copy pane shows its source drive's icon with it.
#pragma once

#include "carbon/icons/IconServices.h"
#include "src/framework/views/CPane.h"

class CIconSuitePane : public CPane {
public:
    // The selector that loads every member of a suite.
    static constexpr IconSelectorValue kAllIconData = 255;

    CIconSuitePane() = default;
    ~CIconSuitePane() override;

    void Draw(Rect* area) override;
    // The icon of the volume's root folder; else the custom icon of the
    // volume's "Icon\r" file, when there is one.
    virtual void GetDriveIcon(short vRefNum);
    virtual void SetIconSuite(Handle suite, bool owned);
    // Loads the suite of that resource id with all its data; a failure is
    // thrown.
    virtual void SetIconSuiteResID(short id);
    // With acquire the pane takes a reference of its own; otherwise the
    // caller's reference passes to it.
    virtual void SetIconRef(IconRef ref, bool acquire);
    virtual void ForgetIcon();
    void Activate() override;
    void Deactivate() override;

    // The custom icon suite of the file's resource fork, or null.
    static Handle GetIconSuiteFromFile(const FSSpec& file);

    IconRef GetIconRef() const { return fIconRef; }
    Handle GetIconSuite() const { return fSuite; }
    bool OwnsIconSuite() const { return fOwnsSuite; }

private:
    IconRef fIconRef = nullptr;
    Handle fSuite = nullptr;
    bool fOwnsSuite = false;
};
