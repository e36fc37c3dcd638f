// A disc holding one volume readable both as HFS and as ISO 9660.
#pragma once

#include "src/disc/CDisc.h"

class CHybridDisc : public CDisc {
public:
    CHybridDisc();
    ~CHybridDisc() override;

    short GetTocType() override;
    CTrack* CreateNewDataTrack() override;
    Boolean CanWriteSession() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    // name = the Mac name, "/" after it when there is one, then the ISO name;
    // text = the ISO part's text.
    void GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) override;
    OSType GetImageFileType() override;
    Boolean IsReadyToWrite() override;

    virtual OSErr ChooseMac();
    virtual OSErr ChooseISO(TFSSpec* file, void* data);
    virtual void GetMacDescription(TCFString& name, TCFString& text, TCFString* extra);
    virtual void GetISODescription(TCFString& name, TCFString& text, TCFString* extra);
    virtual bool IsXA();
};
