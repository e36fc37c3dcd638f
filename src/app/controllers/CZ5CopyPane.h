// The content pane of a disc copy: the source drive's pop-up and
// description, the source disc's icon and what it holds, and its eject
// button. The copy controller fills it in; the pane only lays it out.
#pragma once

#include "src/app/controllers/CZ5ContentPane.h"

class CButton;
class CIconSuitePane;
class CStdPopupControl;

class CZ5CopyPane : public CZ5ContentPane {
public:
    static constexpr long kFormatsDrawerCommand = 25098;
    static constexpr long kEjectCommand = 25090;
    static constexpr short kDriveMenu = 8001, kEjectButton = 8002;
    static constexpr short kCopyStrings = 8102;

    void IZ5CopyPane(CRiduDORURDoc* document, CView* enclosure, CBureaucrat* supervisor, short width,
                     short height, short left, short top, SizingOption hSizing, SizingOption vSizing);
    void Draw(Rect*) override {}

    // volume 0 shows the system's CD icon; the icon keeps what it shows
    // while a disc is written.
    virtual void SetInfo(const TCFString& line1, const TCFString& line2, short volume, bool writing,
                         bool multisession, bool ready, bool audio);
    virtual void SetInfoNoDisc();
    virtual void SetInfoScanning();
    virtual void SetDriveDescription(const TCFString& text);

    CStdPopupControl* GetDrivePopup() const { return fDrivePopup; }
    CCaption* GetDescriptionCaption() const { return fDescription; }
    CCaption* GetInfoLine(int line) const { return fInfo[line]; }
    CCaption* GetMultisessionNote() const { return fMultisessionNote; }
    CCaption* GetReadyNote() const { return fReadyNote; }
    CIconSuitePane* GetDiscIcon() const { return fIcon; }
    CButton* GetEjectButton() const { return fEject; }

private:
    void PlacePopup();

    CCaption* fSource = nullptr;
    CCaption* fDescription = nullptr;
    CStdPopupControl* fDrivePopup = nullptr;
    CIconSuitePane* fIcon = nullptr;
    CCaption* fInfo[3] = {};
    CCaption* fMultisessionNote = nullptr;
    CCaption* fReadyNote = nullptr;
    CButton* fEject = nullptr;
};
