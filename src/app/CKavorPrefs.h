// The program's preferences, reached everywhere through gPrefs. Two stores:
//
// - the preferences file, a resource file in the preferences folder (its
//   name is item 5 of 'STR#' 200), holding fixed records: the main settings
//   ('PREF' 129), the ISO defaults (130), the preferred audio drive (132),
//   the default recorder's identification (133), and, where there are any,
//   the disk cache volume's alias ('alis' 1), the VCD exporter settings
//   ('RVCD' 1000) and two folder aliases ('alis' 2112, 2113). It is read once
//   when the object is made and written at quit (and when the ISO defaults
//   change); a failed save leaves no file object, so every later save fails;
// - named values in the application's domain, through the preference store:
//   every getter reads the store and every setter writes it at once.
//
// The network recording password lives in the desktop's secret store, never
// in either of them.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"
#include "src/app/tCDDriverIdentification.h"
#include "src/app/tPrefsRecord.h"
#include "src/foundation/system/CPreferences.h"
#include "src/recording/devices/DeviceTypes.h"

struct tISOBuilderConfiguration;
struct ComponentRecord;
class CResFile;
class TFSSpec;

class CKavorPrefs : public CPreferences {
public:
    // The program's preferences behind gPrefs; null before start-up made them.
    static CKavorPrefs* Current();

    // Resources of the preferences file.
    static constexpr ResType kPrefsType = 'PREF';
    static constexpr short kMainRecordID = 129;
    static constexpr short kISODefaultsID = 130;
    static constexpr short kPreferredDAEDriverID = 132;
    static constexpr short kDefaultWriterID = 133;
    static constexpr short kDiskCacheAliasID = 1;
    static constexpr ResType kVCDExporterType = 'RVCD';
    static constexpr short kVCDExporterID = 1000;
    static constexpr short kBrowserAliasID = 2112;
    static constexpr short kLabelFolderAliasID = 2113;
    static constexpr long kISODefaultsSize = 512;
    // The file's name: item 5 of this list.
    static constexpr short kNamesListID = 200;
    static constexpr short kPrefsFileNameIndex = 5;
    static constexpr OSType kPrefsFileType = 'pref';
    static constexpr long kRamCacheSize = 33554432;

    // With initialise: the defaults, then what the file holds.
    explicit CKavorPrefs(bool initialise);
    ~CKavorPrefs() override;

    virtual bool UseTextMarkers();
    virtual bool UseNumericMarkers();
    virtual bool GetNewIndicesWriteToDisc();
    virtual void SetNewIndicesWriteToDisc(bool write);
    virtual void SetUseTextMarkers(bool use);
    virtual void SetUseNumericMarkers(bool use);
    short GetMarkerSetting() override;
    void SetMarkerSetting(short setting) override;
    virtual long GetDefaultPause();
    // 4 for a stored value outside 1..10.
    virtual short GetPreviewEndSeconds();
    virtual short GetPreviewStartSeconds();
    virtual OSType GetSoundOutComponentSubType();
    virtual ComponentRecord* GetSoundOutComponent();
    // "disc type": 1..19; a missing value is made from the record's seed.
    virtual short GetDiscType();
    virtual void SetDiscType(short type);
    Boolean GetPreferDAO() override;
    void SetPreferDAO(bool prefer) override;
    Boolean GetEnableBurnProof() override;
    void SetEnableBurnProof(bool enable) override;
    virtual bool GetDitherAudio();
    virtual void SetDitherAudio(bool dither);
    Boolean GetWriteCDText() override;
    virtual void SetWriteCDText(bool write);
    virtual bool GetShowTattoMenuItem();
    virtual void SetShowTattoMenuItem(bool show);
    virtual short GetFadeSetting();
    void SetFadeSetting(short setting) override;
    virtual short GetStartupAction();
    virtual long GetFramesPerSecond();
    virtual void SetFramesPerSecond(short frames);
    // The stored reference, or the one the same drive has in this launch.
    virtual DeviceRef GetDefaultWriter();
    virtual void SetDefaultWriter(DeviceRef device);
    virtual void SetISODefaults(tISOBuilderConfiguration& configuration);
    virtual void GetISODefaults(tISOBuilderConfiguration& configuration);
    short GetDefaultFileSystemType() override;
    virtual void SetDefaultFileSystemType(unsigned char type);
    // False when no rectangle is stored or none of its title bar could be
    // grabbed on the screen.
    virtual bool GetXfadeRect(Rect& rect);
    virtual void SetXfadeRect(Rect& rect);
    virtual long GetQuickFadeTime();
    virtual void SetQuickFadeTime(long time);
    virtual void SetDefaults();
    // rethrow: pass a failure on (else it only drops the file object).
    virtual void SaveToDisk(bool rethrow);
    virtual void SaveToDiskSelf();
    virtual void ResolveDiskCacheAlias();
    virtual void ReadFromDisk();
    virtual void ReadFromDiskSelf();
    long GetRamCacheSize() override;
    virtual short GetDiskCacheVolume();
    // Volumes 1..512; 0 means 256.
    virtual void SetLeftVolume(unsigned short volume);
    virtual void SetRightVolume(unsigned short volume);
    virtual unsigned short GetLeftVolume();
    virtual unsigned short GetRightVolume();
    // A copy the caller owns; null when none is stored.
    virtual Handle GetVCDExporterSettings();
    virtual void SetVCDExporterSettings(Handle settings);
    virtual tCDDriverIdentification GetPreferredDAEDriver();
    virtual void SetPreferredDAEDriver(tCDDriverIdentification& driver);
    virtual OSErr SetBrowserSpec(FSSpec& spec);
    virtual bool GetBrowserSpec(FSSpec* spec);
    OSErr SetLabelFolderSpec(FSSpec& spec) override;
    bool GetLabelFolderSpec(FSSpec* spec) override;
    // The folder the preferences live in, made when missing.
    virtual bool GetPrefsFolder(short* vRefNum, long* dirID);

    // --- Named values
    // A missing value is made 0.
    unsigned long GetLastSetupAssistantRunVersion() override;
    void SetLastSetupAssistantRunVersion(unsigned long version) override;
    bool GetSizzlevoireEnabled() override;
    void SetSizzlevoireEnabled(bool enabled) override;
    bool GetSizzlevoireRequiresPassword() override;
    void SetSizzlevoireRequiresPassword(bool required) override;
    // Empty when none is kept or no secret store answers.
    TCFString GetSizzlevoirePassword() override;
    // Fails with the secret store's error where none answers.
    void SetSizzlevoirePassword(TCFString password) override;
    short GetAudioFormat();
    void SetAudioFormat(short format);
    short GetVideoFormat();
    void SetVideoFormat(short format);
    // 1 NTSC, 2 PAL; unset, it follows the system's time zone.
    short GetTVFormat();
    void SetTVFormat(short format);
    long GetDVDVideoBitrate();
    short GetEncoderQuality();
    void SetEncoderQuality(short quality);
    bool GetMakeOnDiscMenu();
    void SetMakeOnDiscMenu(bool make);
    short GetDVDMenuStyle();
    void SetDVDMenuStyle(short style);
    bool GetAddDataContent();
    void SetAddDataContent(bool add);
    bool GetAddPhotos();
    void SetAddPhotos(bool add);
    void GetVideoFilterNoiseBits(long& y, long& uv);
    bool GetFormatsDrawerOpen();
    void SetFormatsDrawerOpen(bool open);
    short GetFillIndicatorType();
    void SetFillIndicatorType(short type);
    long GetSecondsBetweenSlides();
    void SetSecondsBetweenSlides(long seconds);
    short GetAfterWriteOption() override;
    void SetAfterWriteOption(short option) override;
    bool GetVerifyData() override;
    void SetVerifyData(bool verify) override;
    bool GetDisplayRecorderSettings() override;
    void SetDisplayRecorderSettings(bool display) override;
    long GetFillIndicatorCDSectors();
    void SetFillIndicatorCDSectors(long sectors) override;
    long GetFillIndicatorDVDSectors();
    void SetFillIndicatorDVDSectors(long sectors) override;
    // vRefNum: where a default folder is made (0: the boot volume).
    bool GetConvertedItemsFolder(TFSSpec& folder, short vRefNum) override;
    void SetConvertedItemsFolder(TFSSpec& folder) override;
    // 1..5; the setter stores 5 for anything else.
    short GetConvertedItemsCleanWhen() override;
    void SetConvertedItemsCleanWhen(short when) override;
    bool GetAlwaysSaveAtQuit() override;
    void SetAlwaysSaveAtQuit(bool save) override;
    bool GetShowingAdvancedTab();
    void SetShowingAdvancedTab(bool showing);
    long GetAcceptKavorAnywhereTimeout();
    short GetCDWriteSpeed() override;
    void SetCDWriteSpeed(short speed) override;
    short GetDVDWriteSpeed() override;
    void SetDVDWriteSpeed(short speed) override;
    Boolean GetCloseDisc() override;
    void SetCloseDisc(bool close) override;
    Boolean GetUseHighQualityAudio() override;

private:
    OSErr SetAlias(Handle& alias, FSSpec& spec);
    bool ResolveStoredAlias(Handle alias, FSSpec* spec);
    unsigned short ClampVolume(long offset);
    void TakeResources();
    void WriteResources();

    CResFile* fFile = nullptr;
    tPrefsRecord fRecord;
    UInt8 fISODefaults[kISODefaultsSize] = {};
    tCDDriverIdentification fPreferredDAEDriver;
    tCDDriverIdentification fDefaultWriterID;
    Handle fVCDExporterSettings = nullptr;
    Handle fBrowserAlias = nullptr;
    Handle fLabelFolderAlias = nullptr;
};
