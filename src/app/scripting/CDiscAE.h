// The current disc as scripts see it: one object of class 'Disc' that the
// document makes for itself and keeps for its whole life. Its properties are
// the settings of the disc and of its file-system contents, its elements the
// audio tracks, and it answers the events that add files, write the disc,
// save it as an image, request a blank disc and end that session.
//
// Every operation works on the document's disc of the moment (GetDisc), so
// the object stays valid across disc-type changes. While the document
// writes, everything that would change the disc or start another write is
// refused with -11004: the writer reads the same tree.
#pragma once

#include "appleevents/AEDataModel.h"
#include "carbon/processes/FrontProcess.h"
#include "src/framework/scripting/CAppleEventObject.h"

#include <string>

class CAppleEvent;
class CDisc;
class CISOBuilder;
class CThermometer;
class LException;
class CRiduDORURDoc;
class TFSSpec;
struct tWriteOptions;

class CDiscAE : public CAppleEventObject {
public:
    static constexpr DescType kDiscClass = 'Disc';
    static constexpr DescType kAudioTrackClass = 'aTrk';
    static constexpr DescType kMediaAssetClass = 'Vtrk';
    // The status code while an asynchronous write runs.
    static constexpr long kWriting = 101;
    // The document is writing, or the program cannot take the event now.
    static constexpr OSErr kBusyErr = -11004;
    static constexpr OSErr kNoRecorderErr = -11003;

    explicit CDiscAE(CRiduDORURDoc* document);
    ~CDiscAE() override;

    // 'ZAv3' 'wrIt', 'addD', 'RDsc', 'EndB' and 'core' 'save'.
    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override;
    void DoWriteDiscEvent(CAppleEvent* event, AEDesc* result);
    void DoAddEvent(CAppleEvent* event, AEDesc* result);
    // Sound regions of the maker's audio application need the audio disc,
    // which this program does not have: -50.
    void DoAddEventGyre(CAppleEvent* event, AEDesc* result);
    void DoRequestBlankDiscEvent(CAppleEvent* event, AEDesc* result);
    void DoEndDrizzleSessionEvent(CAppleEvent* event, AEDesc* result);
    void DoSaveEvent(CAppleEvent* event, AEDesc* result);
    // A deferred write ended: its result (a positive, silent one reads -1)
    // becomes the status code, and the process that asked is woken.
    void AsyncWriteEventDone(SInt32 result);

    // --- The object model
    CAppleEventObject* GetContainer() override;
    DescType GetClassID() override { return kDiscClass; }
    DescType GetDefaultType() override { return 'obj '; }
    // The one disc is element 1 of the application.
    long GetElementIndex() override { return 1; }
    void AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass,
                      DescType keyForm, const AEDesc* keyData, AEDesc* token, long refCon) override;
    void CountObjects(DescType elementClass, long* count) override;
    void GetElementByIndex(DescType elementClass, long index, AEDesc* token) override;
    void DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) override;
    // Between two refreshes of the contents pane, also when it fails.
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override;

    // --- Session state
    long GetStatusCode();
    TCFString GetStatusStr();
    TCFString GetLabelDescription();
    bool BlankDiscRequested() const { return fBlankDiscRequested; }
    long GetAudioTrackIndex() const { return fAudioTrackIndex; }

    // A non-empty title as it is; an empty one names the volume after
    // today's date (STR# 8101 item 94).
    static TCFString ZurarIvVolumeTitle(const TCFString& title);
    // The first 255 units of a longer title, never half a surrogate pair.
    static TCFString CutVolumeTitle(const TCFString& title);
    // A 'Path' inside the disc: components between ':' that are empty, "."
    // or ".." are refused with -50 (they would name no folder or climb out).
    static void CheckDiscPath(const TCFString& path);
    // The optional text parameter; false when missing or not 'utxt'.
    static bool GetOptionalStringParameter(CAppleEvent* event, AEKeyword key, TCFString& text);

private:
    // The property's value type, 0 for one this object does not make.
    static DescType PropertyType(DescType property);
    // What a value of the wrong type should have been, for the script.
    static const char* WrongValueText(DescType type);
    void RequireApplicable(DescType property) const;
    static void RequireTargetFolder(CAppleEvent* event, AEKeyword key);
    void SetCopyRange(DescType property, long value);
    bool PropertyApplies(DescType property, CDisc* disc) const;
    CDisc* Disc() const;
    CDisc* RequireDisc() const;
    // The content that holds the disc's ISO tree (files-and-folders or ISO
    // 9660 data) and its builder; empty or null without one.
    struct ISOContent;
    ISOContent FindISOContent() const;
    ISOContent RequireISOContent() const;
    void NotifyHybridData();
    void GetMacVolumeDesc(AEDesc* result);
    void SetMacVolume(const AEDesc* data);
    CISOBuilder* ISOBuilder() const;
    CISOBuilder* RequireISOBuilder() const;
    long ISOFormat() const;
    void FailIfWriting() const;
    void GetPropertyValue(DescType property, AEDesc* result);
    void SetPropertyValue(DescType property, const AEDesc* data);
    void DoSetDiscName(const TCFString& name);
    void GetWriteSpeedDesc(AEDesc* result);
    void GetAudioTrackName(AEDesc* result);
    void SetAudioTrackName(const AEDesc* data);
    void SetISONaming(DescType value);
    void SetSourceDevice(DescType property, unsigned char value);
    // The root of the builder takes the name and the flags that mark it as
    // named by the user.
    static void NameRoot(CISOBuilder* builder, const TCFString& name);
    static void MarkNewRoot(CISOBuilder* builder);
    void AddFile(const TFSSpec& file, bool hasPath, const TCFString& path);
    static bool IsCueSheet(const TFSSpec& file);
    // Appended as an audio track, the disc made an audio CD first.
    void AddAudioFile(const TFSSpec& file);
    TCFString TakeReadNotes();
    static void ReportChangedFiles(AEDesc* result);
    // A mounted volume or an album file; anything else is refused.
    void AddToCDExtra(const TFSSpec& file);
    static void FailIfMacPartMissing(CDisc* disc);
    void FillWriteOptions(CAppleEvent* event, tWriteOptions& options);

    static std::string ProgressText(const CThermometer* thermometer);
    static std::string UTF8Of(const TCFString& text);
    // Keeps how the last scripted write or image save ended for the status.
    void NoteOutcome(const char* what, const LException* failure);

    CRiduDORURDoc* fDocument;
    std::string fLastOutcome;
    long fAudioTrackIndex = 0;
    ProcessSerialNumber fSender{0, 0};
    long fStatusCode = 0;
    bool fBlankDiscRequested = false;
};
