// A disc whose data track is a volume built from the files and folders the
// user collects; subtype 1 makes that volume hybrid.
#pragma once

#include "src/disc/CDisc.h"

class CDataFilesNFolders;

class CFilesNFoldersDisc : public CDisc {
public:
    CFilesNFoldersDisc();
    ~CFilesNFoldersDisc() override;

    // A volume made XA writes Mode 2 sectors under an XA table of contents.
    short GetTocType() override;
    long GetDiscSubtype() override;
    void SetDiscSubtype(long subtype) override;
    CTrack* CreateNewDataTrack() override;
    // The desktop database is copied only when asked for.
    void PrepareToWrite() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    void GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) override;
    OSType GetImageFileType() override;
    DiskImageOptions GetDiskImageOptions() override;

    virtual void SetCompression(bool on) { fCompression = on; }
    virtual bool GetCompression() { return fCompression; }
    virtual void SetEncryption(bool on) { fEncryption = on; }
    virtual bool GetEncryption() { return fEncryption; }
    virtual void SetCopyDesktopDB(bool on) { fCopyDesktopDB = on; }
    virtual bool GetCopyDesktopDB() { return fCopyDesktopDB; }

private:
    // Null when there is no first track or it holds another content.
    CDataFilesNFolders* FirstContent();

    bool fCompression = false;
    bool fEncryption = false;
    bool fCopyDesktopDB = false;
};
