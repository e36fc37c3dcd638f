// The program's typed front to the preference service: named values in the
// application's own domain, and a window's placement kept there.
//
// The store operations are static and hold no state beyond the domain's name;
// a Save reaches the service's cache at once and the disk at Flush. A Restore
// answers true only when the key holds a value of the expected kind, and only
// then changes its out argument, so callers preset their default.
//
// The instance side is what the disc model reads while it builds and writes:
// the application's preferences object implements it.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/Int64.h"
#include "src/foundation/text/TCFString.h"

struct FSSpec;

class CWindow;
class TFSSpec;
struct tISOBuilderConfiguration;

class CPreferences {
public:
    CPreferences() = default;
    CPreferences(const CPreferences&) = delete;
    CPreferences& operator=(const CPreferences&) = delete;
    virtual ~CPreferences();

    virtual short GetMarkerSetting() = 0;
    virtual void SetMarkerSetting(short setting) = 0;
    virtual void SetFadeSetting(short setting) = 0;
    virtual Boolean GetWriteCDText() = 0;
    virtual Boolean GetPreferDAO() = 0;
    virtual Boolean GetUseHighQualityAudio() = 0;
    virtual short GetCDWriteSpeed() = 0;
    virtual short GetDVDWriteSpeed() = 0;
    virtual void SetFillIndicatorCDSectors(long sectors) = 0;
    virtual void SetFillIndicatorDVDSectors(long sectors) = 0;
    virtual Boolean GetCloseDisc() = 0;
    // Whether buffer-underrun protection is to be used where a drive has it.
    virtual Boolean GetEnableBurnProof() = 0;
    // The RAM cache of a write, in bytes.
    virtual long GetRamCacheSize() = 0;
    // The volume that a write's scratch files go on; 0 is the system's.
    virtual short GetDiskCacheVolume() { return 0; }
    // The volume a new files-and-folders disc makes: 1 HFS, 2 HFS hybrid,
    // 3 HFS+, 4 HFS+ hybrid; 0 (the default) leaves the builder's own choice.
    virtual short GetDefaultFileSystemType() { return 0; }
    // The settings a new ISO 9660 disc starts with, kept by the application's
    // preferences; a store that keeps none raises -50.
    virtual void SetISODefaults(tISOBuilderConfiguration& configuration);
    // Those settings into the record; a store that keeps none leaves it as
    // the caller cleared it.
    virtual void GetISODefaults(tISOBuilderConfiguration& /*configuration*/) {}
    // Writes the preferences out; rethrow passes a failure on. A store that
    // keeps no file raises -50.
    virtual void SaveToDisk(bool rethrow);
    // The rest of a write's settings, as the recorder settings sheet keeps
    // them; a store that keeps none raises -50.
    virtual void SetPreferDAO(bool prefer);
    virtual void SetEnableBurnProof(bool enable);
    virtual void SetCDWriteSpeed(short speed);
    virtual void SetDVDWriteSpeed(short speed);
    virtual void SetCloseDisc(bool close);
    virtual short GetAfterWriteOption();
    virtual void SetAfterWriteOption(short option);
    virtual bool GetVerifyData();
    virtual void SetVerifyData(bool verify);
    virtual bool GetDisplayRecorderSettings();
    virtual void SetDisplayRecorderSettings(bool display);
    // What the preferences window and the setup assistant keep; a store
    // that keeps none raises -50.
    virtual bool GetAlwaysSaveAtQuit();
    virtual void SetAlwaysSaveAtQuit(bool save);
    virtual bool GetSizzlevoireEnabled();
    virtual void SetSizzlevoireEnabled(bool enabled);
    virtual bool GetSizzlevoireRequiresPassword();
    virtual void SetSizzlevoireRequiresPassword(bool required);
    virtual TCFString GetSizzlevoirePassword();
    virtual void SetSizzlevoirePassword(TCFString password);
    virtual bool GetConvertedItemsFolder(TFSSpec& folder, short vRefNum);
    virtual void SetConvertedItemsFolder(TFSSpec& folder);
    virtual short GetConvertedItemsCleanWhen();
    virtual void SetConvertedItemsCleanWhen(short when);
    // The folder of disc labels; a store that keeps none keeps nothing
    // (paramErr, false).
    virtual OSErr SetLabelFolderSpec(FSSpec& spec);
    virtual bool GetLabelFolderSpec(FSSpec* spec);
    virtual unsigned long GetLastSetupAssistantRunVersion();
    virtual void SetLastSetupAssistantRunVersion(unsigned long version);

    // --- The store.
    // Writes the domain's cached values to disk.
    static void Flush();

    static void SaveNamedBoolean(bool value, TCFString key);
    static bool RestoreNamedBoolean(bool& value, TCFString key);
    // A 32-bit number.
    static void SaveNamedSInt32(long value, TCFString key);
    // False for a number that does not fit in 32 bits.
    static bool RestoreNamedSInt32(long& value, TCFString key);
    static void SaveNamedInt64(Int64 value, TCFString key);
    // value is the default on the way in: a key with no value at all is given
    // it (and the answer is false); a value of another kind stays as it is.
    static bool RestoreNamedInt64(Int64& value, TCFString key);
    // Kept as the zero-extended 64-bit number.
    static void SaveNamedUInt32(unsigned long value, TCFString key);
    // As RestoreNamedInt64, with the low 32 bits as the result.
    static bool RestoreNamedUInt32(unsigned long& value, TCFString key);
    static void SaveNamedString(TCFString value, TCFString key);
    static bool RestoreNamedString(TCFString& value, TCFString key);
    // A point as text: v, one space, h ("10 20" is v 10, h 20).
    static void SaveNamedPoint(Point value, TCFString key);
    static bool RestoreNamedPoint(Point& value, TCFString key);
    static TCFString PointToCFString(Point point);
    // Exactly two pieces between single spaces; each piece's leading integer,
    // kept to 16 bits. Any other count leaves point untouched and answers false.
    static bool CFStringToPoint(TCFString text, Point& point);

    // --- A window's placement: the global top-left of its interior, the
    // interior's width and height, and whether it is shown. A restore with
    // nothing stored leaves the window as it is.
    static void SaveWindowPosition(CWindow& window, TCFString key);
    static void RestoreWindowPosition(CWindow& window, TCFString key);
    static void SaveWindowSize(CWindow& window, TCFString key);
    static void RestoreWindowSize(CWindow& window, TCFString key);
    static void SaveWindowVisible(CWindow& window, TCFString key);
    // Shows the window when the stored value (else the default) is true; a
    // false result hides nothing.
    static void RestoreWindowVisible(CWindow& window, TCFString key, bool defaultVisible);

protected:
    // The domain every value is read from and written to: the application's.
    static const TCFString sApplicationID;
};

// The preferences of the running program; null before start-up has made them.
extern CPreferences* gPrefs;
