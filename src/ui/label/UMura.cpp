/*
 * Describes a disc as text and starts the label program on it. LaunchMura reads the program's name
 * from the preferences, has WriteDescriptionFile put the text of GetDescription into a temporary
 * file, and passes that path on with the optional second document and the usage variable. The text
 * is gathered in a handle that a small owner class grows and frees. The current disc comes through
 * a function pointer that another layer has to set first; until then there is none.
 */
#include "src/ui/label/UMura.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/UDisc.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/text/MSF.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/system/CPreferences.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/text/TCFString.h"
#include "files/LaunchApplication.h"
#include "files/folders/Folders.h"

#include <cstring>
#include <fstream>
#include <vector>
#include <string>

namespace {

constexpr short kLabelStrings = 8105;
constexpr short kFirstCaption = 15;
constexpr short kLastCaption = 19;
constexpr short kNoLabelApplicationItem = 4;
constexpr long kGrowBy = 4096;
constexpr long kMaxField = 255;
constexpr char kTab = 9;
constexpr char kReturn = 13;

// The handle grows ahead of what is appended and is cut to it at the end.
class DescriptionBlock {
public:
    DescriptionBlock() : fHandle(NewHandle(kGrowBy)) {
        if (!fHandle) FailMemError();
    }
    ~DescriptionBlock() {
        if (fHandle) DisposeHandle(fHandle);
    }
    DescriptionBlock(const DescriptionBlock&) = delete;
    DescriptionBlock& operator=(const DescriptionBlock&) = delete;

    void Append(const std::string& bytes) {
        const long needed = fLength + long(bytes.size());
        // Growing past the need spares a resize on each line: with 4000 bytes used of 4096, 200
        // more need 4200, and the handle becomes 8296.
        if (needed > GetHandleSize(fHandle)) {
            SetHandleSize(fHandle, needed + kGrowBy);
            FailMemError();
        }
        // The handle is dereferenced only now, because SetHandleSize may have moved its block.
        std::memcpy(*fHandle + fLength, bytes.data(), bytes.size());
        fLength = needed;
    }
    // Five fields, the last empty.
    void Line(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
        Append(a + kTab + b + kTab + c + kTab + d + kTab + kReturn);
    }
    Handle Release() {
        // Cuts off the spare room, since readers take the handle's size as the length of the text.
        SetHandleSize(fHandle, fLength);
        Handle made = fHandle;
        // Ownership passes to the caller; with a null handle the destructor disposes nothing.
        fHandle = nullptr;
        return made;
    }

private:
    Handle fHandle;
    long fLength = 0;
};

std::string Bytes(const TCFString& text) {
    // One byte more than the longest field, for the terminating zero.
    char out[kMaxField + 1];
    return text.CString(kMaxField, out);
}

// A sector counts as 2 KB, so 300 sectors give "600".
std::string Kilobytes(long sectors) { return std::to_string(2 * sectors); }

std::string PlayTime(long sectors) { return Bytes(SectorsToTime(sectors, false)); }

const TCFString kLabelApplicationKey("LabelApplication");

// The program reads the usage from here: a per cent of the disc's radius.
std::string UsageVariable(long usage) { return "KAVOR_DISC_USAGE=" + std::to_string(usage); }

} // namespace

CDisc* (*UMura::sCurrentDisc)() = nullptr;

CDisc* UMura::GetCurrentDisc() {
    return sCurrentDisc ? sCurrentDisc() : nullptr;
}

void UMura::SetCurrentDiscSource(CDisc* (*source)()) {
    sCurrentDisc = source;
}

Handle UMura::GetDescription(CDisc* disc) {
    if (!disc) LException::Throw(kNilObjectErr);
    DescriptionBlock block;
    std::string header;
    // Captions 15 to 19 make five columns, matching the five fields of Line; the last one ends in
    // a return instead of a tab.
    for (short item = kFirstCaption; item <= kLastCaption; ++item)
        header += Bytes(TCFString(kLabelStrings, item)) + (item < kLastCaption ? kTab : kReturn);
    block.Append(header);
    const long size = disc->CalcDiscSize(true, true);
    TCFString title, second;
    disc->GetDescription(title, second);
    block.Line(Bytes(UDisc::GetDiscNameForDisplay(disc)), Kilobytes(size), PlayTime(size), Bytes(title));
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrack* track = disc->NthTrack(i);
        // A missing track gets no line, so line numbers need not match track numbers.
        if (!track) continue;
        TCFString name, info;
        track->GetDescription(name, info, nullptr);
        const long sectors = track->GetNumSectors();
        block.Line(Bytes(name), Kilobytes(sectors), PlayTime(sectors), Bytes(info));
    }
    return block.Release();
}

TCFString UMura::GetLabelApplication() {
    TCFString application;
    CPreferences::RestoreNamedString(application, kLabelApplicationKey);
    return application;
}

void UMura::SetLabelApplication(const TCFString& application) {
    CPreferences::SaveNamedString(application, kLabelApplicationKey);
}

TCFString UMura::QuoteProgramPath(const TCFString& path) {
    if (path.Lowercase().HasSuffix(TCFString(".desktop"))) return path;
    const TCFString quote("'");
    // A single quote cannot stand inside a single-quoted shell word, so each one closes the word,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    return quote + path.ReplaceSubstring(quote, TCFString("'\\''")) + quote;
}

TFSSpec UMura::WriteDescriptionFile(CDisc* disc) {
    Handle text = GetDescription(disc);
    const std::string bytes(*text, size_t(GetHandleSize(text)));
    // The bytes are copied by now, so the handle goes before the file work, where a failure
    // throws.
    DisposeHandle(text);
    TFSSpec file = UFSSpec::TempFileSpec(kOnSystemDisk);
    std::ofstream out(file.GetPosixPath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closed before the test, because closing flushes the buffer and a full disk may show only
    // then.
    out.close();
    if (!out) LException::Throw(ioErr);
    return file;
}

bool UMura::LaunchMura(TFSSpec* file, long usage, CDisc* disc) {
    const TCFString named = GetLabelApplication();
    // Four bytes is the most UTF-8 needs for a character, plus the terminator: 10 characters get
    // 41 bytes, of which 40 are offered for text.
    std::vector<char> utf8(size_t(named.Length()) * 4 + 1);
    const std::string application = named.UTF8(long(utf8.size()) - 1, utf8.data());
    // Checked before the description is written, so no temporary file is made when there is no
    // program to read it.
    if (application.empty()) {
        UMessenger::PostMessage(kLabelStrings, kNoLabelApplicationItem);
        return false;
    }
    std::vector<std::string> documents;
    // The description has to be pushed first to be the first argument; without a disc, file takes
    // that place.
    if (disc) documents.push_back(WriteDescriptionFile(disc).GetPosixPath());
    if (file) documents.push_back(file->GetPosixPath());
    if (OSStatus err = LSOpenApplicationWithDocuments(application, documents, {UsageVariable(usage)}))
        LException::Throw(err);
    return true;
}
