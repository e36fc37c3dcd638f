// A scratch partition: a blank volume of a chosen size and file system in an
// image file (an Apple partition map, then the volume), mounted so that the
// user can stage a disc's files on it. Creates, formats and mounts the image;
// opens and mounts existing images; unmounts and deletes its image.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CBigFile;
class TFSSpec;

class CSoftPartition {
public:
    // Messages (STR# 750): the disk is too small, the default volume name.
    static constexpr short kMessages = 750;
    static constexpr short kNoRoomItem = 2, kDefaultNameItem = 3;
    static constexpr short kProgressDialogID = 7200, kProgressList = 8101, kProgressItem = 38;
    static constexpr short kUnmountAlert = 7510, kDeleteAlert = 7511, kEjectFailedAlert = 7512,
                           kDestroyFailedAlert = 7513;
    static constexpr OSType kImageFileType = 'hImg';
    static constexpr long kWriteChunk = 131072;
    static constexpr short kSaveDialogKey = 4261;

    // The choices of the last sheet, for the program's run.
    static TCFString cVolName;
    static short cVRefNum;
    static long cSize;
    static OSType cFormat;

    CSoftPartition();
    virtual ~CSoftPartition();
    CSoftPartition(const CSoftPartition&) = delete;
    CSoftPartition& operator=(const CSoftPartition&) = delete;

    // Unmounts and deletes the image, asking first with confirm.
    virtual void Destroy(unsigned char confirm);
    virtual bool IsMounted(short* vRefNum);
    // False (after telling the user) when the disk has no room for it.
    virtual bool CreateImageFile();
    // The sheet, the image, its volume and the mount.
    virtual void Create();
    // The options sheet; a cancel fails with the silent code 1.
    virtual void DoDialog();
    // Mounts the image given, or one the user chooses (a cancel returns).
    virtual void OpenImage(TFSSpec* spec);
    // The image's volume name, a colon and its name.
    virtual TCFString GetFilePath();
    virtual bool GetFSSpec(TFSSpec& spec);

    // The session an image continues, from its builder settings; empty when
    // none.
    static TCFString GetSessionName(const TFSSpec& image);
    // The folder a new image goes into on the volume: its root, or the
    // user's Documents folder on the startup disk.
    static TFSSpec ImageFolder(short vRefNum);

protected:
    TCFString fVolumeName;
    short fVolume = 0;
    long fSize = 650;
    OSType fFormat = 'hfs+';
    CBigFile* fImage = nullptr;
};
