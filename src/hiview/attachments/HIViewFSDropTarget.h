// A well in a dialog that takes one file or folder by drag and drop and shows
// its icon and full path; code may also set and read it. Every change is
// announced to the view's own event target with the program's event 'FSic',
// so that the dialog owning the well can react.
//
// The left part of the well is left free for the dialog's own label.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/hiview/views/TView.h"

class HIViewFSDropTarget : public TView {
public:
    static constexpr const char* kClassID = "com.melvo.chiview.fsdroptarget";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'FSdt';
    // The control data that answers the object's address (as a TView*).
    static constexpr OSType kThisTag = 'This';

    // The change event: class 'ZAv3', kind 'FSic', with the well's view as
    // 'Who ' and, for a valid file only, 'Fold' 1 for a folder, else 0.
    static constexpr UInt32 kEventKindFileChanged = 'FSic';
    static constexpr EventParamName kEventParamWho = 'Who ';
    static constexpr EventParamName kEventParamFolder = 'Fold';

    // The text shown while no file is set.
    static constexpr short kStringsID = 8116;
    static constexpr short kNoFileIndex = 10;

    explicit HIViewFSDropTarget(HIViewRef view);
    ~HIViewFSDropTarget() override;

    ControlKind GetKind() override;
    UInt32 GetBehaviors() override;
    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus GetData(OSType tag, ControlPartCode part, Size size, Size* outSize, void* buffer) override;
    OSStatus Initialize(TCarbonEvent& event) override;
    bool DragEnter(DragRef drag) override;
    bool DragWithin(DragRef drag) override;
    bool DragLeave(DragRef drag) override;
    OSStatus DragReceive(DragRef drag) override;
    virtual void DrawDragHighlight(RgnHandle region, CGContextRef context);

    // Registers the class the first time; every call answers the status of
    // that first registration.
    static OSStatus RegisterClass();
    static OSStatus Construct(HIViewRef view, TView** object);

    // A file other than the one held is stored, announced and drawn; the same
    // file again changes nothing.
    void SetFSSpec(const TFSSpec& file);
    const TFSSpec& GetFSSpec() const { return fFile; }

private:
    void SendChangeEvent();
    void DrawText(CGContextRef context, const HIRect& bounds);
    void DrawIcon(CGContextRef context, const HIRect& bounds);

    TFSSpec fFile;
    bool fDragHighlighted = false;
};
