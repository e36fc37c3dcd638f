// The names on one audio CD: title, artist, composer, genre and year of the
// disc (index 0) and of every track (1 to N), the title database's two ids,
// the set numbering and the compilation flag. Read from the local title
// file or the CD Remote file; written back to the local title file only.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

#include <vector>

class CTOC;

// The default title of track n: the word of the titles' string list, a
// blank, then the tens digit (a blank below 10) and the units digit.
TCFString DefaultTitleForTrack(short n);

class CTitles {
public:
    static constexpr short kStringList = 1505;

    // count 0 takes the track count from the disc id's top byte.
    CTitles(unsigned long discID, short count);
    ~CTitles();
    CTitles(const CTitles&) = delete;
    CTitles& operator=(const CTitles&) = delete;

    unsigned long GetDiscID() const { return fDiscID; }
    short GetLastIndex() const { return fLastIndex; }
    CTOC* GetTOC() const { return fTOC; }
    void SetTOC(CTOC* toc) { fTOC = toc; }

    TCFString GetTrackTitle(short i) const;
    TCFString GetTrackArtist(short i) const { return Item(fArtists, i); }
    TCFString GetTrackComposer(short i) const { return Item(fComposers, i); }
    TCFString GetTrackGenreID(short i) const { return Item(fGenres, i); }
    unsigned long GetTrackYear(short i) const { return InRange(i) ? fYears[size_t(i)] : 0; }
    TCFString GetDiscTitle() const { return GetTrackTitle(0); }
    TCFString GetDiscArtist() const { return GetTrackArtist(0); }
    TCFString GetDiscComposer() const { return GetTrackComposer(0); }
    TCFString GetDiscGenreID() const { return GetTrackGenreID(0); }
    unsigned long GetDiscYear() const { return GetTrackYear(0); }

    void SetTrackTitle(short i, const TCFString& text) { SetItem(fTitles, i, text); }
    void SetTrackArtist(short i, const TCFString& text) { SetItem(fArtists, i, text); }
    void SetTrackComposer(short i, const TCFString& text) { SetItem(fComposers, i, text); }
    void SetTrackGenreID(short i, const TCFString& text) { SetItem(fGenres, i, text); }
    void SetTrackYear(short i, unsigned long year);
    void SetDiscTitle(const TCFString& text) { SetTrackTitle(0, text); }
    void SetDiscArtist(const TCFString& text) { SetTrackArtist(0, text); }
    void SetDiscComposer(const TCFString& text) { SetTrackComposer(0, text); }
    void SetDiscGenreID(const TCFString& text) { SetTrackGenreID(0, text); }
    void SetDiscYear(unsigned long year) { SetTrackYear(0, year); }

    TCFString GetCDDBMediaID() const { return fDatabaseIDs[0]; }
    TCFString GetCDDBMuiID() const { return fDatabaseIDs[1]; }
    void SetCDDBMediaID(const TCFString& text) { SetItem(fDatabaseIDs, 0, text, 1); }
    void SetCDDBMuiID(const TCFString& text) { SetItem(fDatabaseIDs, 1, text, 1); }

    // 0 when a title file held the disc, else the CD Remote file's code.
    short Read();
    // Writes the titles to the local title file when they changed. A failure
    // is shown and kept for the next save with report, else thrown.
    void Save(bool report);
    void SetDefaultTitles();
    bool HasCustomTitles() const { return fHasCustomTitles; }
    bool IsChanged() const { return fChanged; }

    // Read and written directly by the title database and the title file.
    unsigned long fTotalInSet = 1;
    unsigned long fNumberInSet = 1;
    Boolean fCompilation = false;

private:
    void ICTitles();
    bool InRange(short i) const { return i >= 0 && i <= fLastIndex; }
    TCFString Item(const std::vector<TCFString>& items, short i) const;
    void SetItem(std::vector<TCFString>& items, short i, const TCFString& text, short last = -1);

    unsigned long fDiscID;
    CTOC* fTOC = nullptr;
    short fLastIndex;
    bool fChanged = false;
    bool fHasCustomTitles = false;
    std::vector<TCFString> fTitles, fArtists, fComposers, fGenres;
    std::vector<TCFString> fDatabaseIDs;
    std::vector<unsigned long> fYears;
};
