// The program's one clipboard (gClipboard). It reads and writes the system
// scrap by data type, keeps the private-change state the text panes rely on,
// shows what the scrap holds in a window of its own when asked, and is the
// application's 'pcli' property: scripts get and set its data as a list of
// typed descriptors.
//
// It is a director of the application whose window outlives every close: a
// close only hides the window, and the clipboard goes with the application.
#pragma once

#include "src/framework/core/CDirector.h"
#include "src/framework/scripting/CAppleEventObject.h"

#include <span>

class CPanorama;
class CScrollPane;

class CClipboard : public CDirector, public CAppleEventObject {
public:
    static constexpr short kWindowID = 200;
    static constexpr DescType kClassID = 'pcli';

    // A director of the application; with makeWindow, the hidden window 200
    // and the scroll pane that fills it.
    explicit CClipboard(bool makeWindow);
    ~CClipboard() override;

    void IClipboardX(CDirectorOwner* application, bool makeWindow);

    // --- The director
    void Suspend() override;
    void Resume() override;
    // Hides a shown window and answers true: the clipboard itself stays.
    bool Close(bool quitting) override;
    void CloseWind(CWindow* window) override;

    // --- Scripting
    // 'rtyp', a type or a list of types, picks and coerces what is answered;
    // -10009 when none of the wanted types can be given, -1703 for an 'rtyp'
    // that is neither.
    void DoGetDataEvent(CAppleEvent* event, AEDesc* reply) override;
    // The list in 'data' replaces everything on the scrap.
    void DoSetDataEvent(CAppleEvent* event, AEDesc* reply) override;
    CAppleEventObject* GetContainer() override;
    DescType GetClassID() override { return kClassID; }
    DescType GetDefaultType() override { return typeAEList; }
    // The clipboard has no elements: -10008.
    void AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType keyForm,
                      const AEDesc* keyData, AEDesc* token, long refCon) override;
    // The application's 'pcli' property.
    void MakeSelfDescriptor(DescType* form, AEDesc* keyData) override;

    // --- Own
    // Brings the window forward and shows the scrap in it.
    virtual void Toggle();
    // Adds the data under the type without taking other types off.
    virtual void PutGlobalScrap(ResType type, Handle data);
    // Reads the type's data into data (only its size when null); false when
    // the scrap lacks the type, any other scrap failure raised.
    virtual bool GetGlobalScrap(ResType type, Handle data);
    // 1 while the program's own change is pending, 2 otherwise.
    virtual short Status();
    virtual void ScrapConverted();
    // Nothing to convert: the program writes to the system scrap directly.
    virtual void ConvertGlobal() {}
    virtual void ConvertPrivate() {}
    virtual void EmptyGlobalScrap();
    virtual void EmptyScrap();
    // PutGlobalScrap, then PrivateChanged.
    virtual void PutData(ResType type, Handle data);
    // As 'utxt', and as 'TEXT' too when every character has a place in the
    // system's encoding.
    virtual void PutString(const TCFString& text);
    // A new handle the caller owns; false and null when there is no data.
    virtual bool GetData(ResType type, Handle* data);
    // 0 when there is no data of the type.
    virtual long DataSize(ResType type);
    virtual void PrivateChanged();
    // While shown: the window shows the scrap's picture, else its text.
    virtual void UpdateDisplay();
    // Takes data over; null for a type it cannot show.
    virtual CPanorama* MakeClipView(ResType type, Handle data);
    // 'TEXT', 'styl', 'PICT' in that order of preference.
    virtual std::span<const ResType> GetSupportedTypes();

    bool IsShown() const { return fShown; }
    CPanorama* GetClipView() const { return fClipView; }
    CScrollPane* GetScrollPane() const { return fScrollPane; }

    static const ResType sDefaultTypes[3];

private:
    void MakeWindow();
    void RemoveClipView();
    CPanorama* MakeTextView(Handle data);
    CPanorama* MakePictureView(Handle data);
    // The wanted types of 'rtyp' as a list; false without one.
    static bool GetWantedTypes(CAppleEvent* event, AEDesc* wanted);
    void AppendAllTypes(AEDesc* reply);
    void AppendWantedType(DescType wanted, AEDesc* reply);
    void PutCoercions(const AEDesc* item);

    CPanorama* fClipView = nullptr;
    CScrollPane* fScrollPane = nullptr;
    long fDataSize = 0;
    bool fPrivateChanged = false;
    bool fShown = false;
};

// The program's clipboard; null until the application makes it.
extern CClipboard* gClipboard;
