// The content pane of audio CDs: a title row with the disc kind (a click
// opens the formats drawer), the disc's name (edited in place) and a summary
// of tracks, data and playing time; below it a band of column captions with
// the pause pop-up and the time caption (a click switches detailed times);
// and the track list over the disc's tracks.
#pragma once

#include "src/app/controllers/CZ5ContentPane.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/inline/CInlineEditClient.h"

class CAudioDisc;
class CDisc;
class CXAudioTrackList;

class CZ5AudioPane : public CZ5ContentPane, public CInlineEditClient {
public:
    static constexpr short kTitleTop = 7, kTitleLeft = 32;
    // The disc name starts this far after the disc-kind caption; the summary
    // ends this far from the pane's right edge.
    static constexpr short kNameGap = 40, kSummaryRightGap = 32;
    static constexpr short kSummaryWidth = 150, kSummaryHeight = 13;
    static constexpr short kBandTop = 29, kBandBottom = 45, kListTop = 46;
    static constexpr short kPauseMenu = 171;
    static constexpr long kFormatsDrawerCommand = 25098;
    static constexpr long kDoubleClickCommand = 23109;
    static constexpr long kTimeCaptionCommand = 23110;
    // Disc-kind names (STR# 8119): plain, enhanced, mixed-mode audio CD.
    static constexpr short kKindNames = 8119;

    CZ5AudioPane() = default;
    ~CZ5AudioPane() override;

    void IZ5AudioPane(CRiduDORURDoc* document, CView* enclosure, CBureaucrat* supervisor, short width,
                      short height, short left, short top, SizingOption hSizing, SizingOption vSizing);

    // setName also shows the disc's name again.
    virtual void UpdateTitleBar(bool setName);
    virtual void UpdateAudioCDCaption();
    void ResizeFrame(const Rect* delta) override;
    void Draw(Rect* area) override;

    // The disc takes the name typed in place.
    long CommitInlineEditData(TCFString& text, const SInlineRefCon* refCon, bool interactive) override;
    double GetInlineEditDelay() const override { return 0; }

    CXAudioTrackList* GetTrackList() const { return fTrackList; }
    CCaption* GetKindCaption() const { return fKindCaption; }
    CCaption* GetSummaryCaption() const { return fSummaryCaption; }
    CCaption* GetPauseCaption() const { return fPauseCaption; }
    const CHIView& GetDiscNameView() const { return fDiscNameView; }
    CDisc* GetDisc() const;

    // "3 tracks + 12 MB – 10:04" and its forms: tracks, the data part of a
    // disc of subtype 8 (after the tracks) or 9 (before them), the playing
    // time.
    static TCFString SummaryText(long tracks, long subtype, const TCFString& data, const TCFString& time);
    // The disc-kind name of a subtype.
    static TCFString KindName(long subtype);

private:
    void MakeTrackList(short width, short height);
    void MakeDiscNameView();
    void PlaceDiscName(short left, short right);
    short KindWidth() const;
    TCFString CurrentSummary();

    CCaption* fKindCaption = nullptr;
    CCaption* fSummaryCaption = nullptr;
    CCaption* fPauseCaption = nullptr;
    CXAudioTrackList* fTrackList = nullptr;
    CHIView fDiscNameView;
};
