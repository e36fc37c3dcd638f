// The disc pane of a CD-ROM disc made from a disc image: beside the
// data-tracks button, a button that mounts the image, usable only while the
// disc has something to mount and no write runs.
#pragma once

#include "src/app/discpanes/CDiscPane.h"

class CGenericCDROMDiscPane : public CDiscPane {
public:
    static constexpr short kMountButtonID = 1059;
    static constexpr long kMountImageCommand = 25076;

    void CreateButtons() override;
    void UpdateButtons() override;

    CButton* GetMountButton() const { return fMountButton; }

private:
    bool CanMount() const;

    CButton* fMountButton = nullptr;
};
