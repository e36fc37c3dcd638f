/*
 * Keeps the titles and performers of one language block and converts them to and from packs.
 * Building takes each track's bytes from GetPackBytes, ends each string with a null, cuts the
 * stream into 12-byte pieces and closes with three size packs made from fSizeInfo. Parsing reads
 * the size packs first, then gathers text up to each null and stores it through SetPackString.
 * Both directions share the markers for empty and repeated strings, and a repeat refers to the
 * track before, so tracks are handled in ascending order.
 */
#include "src/recording/cdtext/CDTextBlock.h"

#include "src/recording/cdtext/UCDText.h"
#include "text/ShiftJIS.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kTextBytes = 12;
constexpr long kMaxStringBytes = 255;
constexpr long kMaxSingleByteChars = 255;
constexpr long kMaxDoubleByteChars = 127;
constexpr UInt8 kTab = 0x09;
// The full-width space: what a character without a double-byte form becomes.
constexpr UInt8 kWideSpace[2] = {0x81, 0x40};

std::u16string UnitsOf(const TCFString& text) {
    std::u16string units(size_t(text.Length()), u'\0');
    if (!units.empty()) text.Unicode(long(units.size()), reinterpret_cast<unsigned short*>(units.data()));
    return units;
}

TCFString StringOf(const std::u16string& units) {
    return TCFString(units.size(), reinterpret_cast<const unsigned short*>(units.data()));
}

// Packs of these types carry binary data, not text.
bool IsBinaryPack(UInt8 type) { return type == 0x88 || type == 0x89 || type == CDTextBlock::kSizePack; }

} // namespace

CDTextBlock::CDTextBlock(const void* buffer, long length) { ParseCDTextBlock(buffer, length); }

CDTextBlock::CDTextBlock(short tracks, UInt8 characterCode) {
    SetCharacterCode(characterCode);
    SetNumTracks(tracks);
}

// First 1 and last 12 give 12 tracks. The clamp keeps numbers from parsed size information within
// fTracks, where entry 0 is the disc.
short CDTextBlock::GetNumTracks() const {
    int count = int(LastTrackNumber()) - int(FirstTrackNumber()) + 1;
    return short(std::clamp(count, 0, kTrackEntries - 1));
}

void CDTextBlock::SetNumTracks(short tracks) {
    fSizeInfo[1] = 1;
    fSizeInfo[2] = UInt8(std::clamp<int>(tracks, 0, kTrackEntries - 1));
}

const TCFString* CDTextBlock::Entry(short track, UInt8 type) const {
    if (track < 0 || track >= kTrackEntries) return nullptr;
    if (type == kTitlePack) return &fTracks[track].title;
    if (type == kPerformerPack) return &fTracks[track].performer;
    return nullptr;
}

TCFString CDTextBlock::GetPackString(short track, UInt8 type) const {
    const TCFString* entry = Entry(track, type);
    return entry ? *entry : TCFString();
}

// A text that begins with a tab takes the previous track's current string, so that track must be
// set first. Track 0 has none before it and stores the tab as it stands. A track or type without
// an entry is ignored.
void CDTextBlock::SetPackString(short track, UInt8 type, const TCFString& text) {
    TCFString* entry = const_cast<TCFString*>(Entry(track, type));
    if (!entry) return;
    std::u16string units = UnitsOf(text);
    // The tab marker stands for the previous track's string.
    if (track > 0 && !units.empty() && units[0] == kTab)
        *entry = *Entry(short(track - 1), type);
    else
        *entry = text;
}

Boolean CDTextBlock::HasInfo(short track, UInt8 type) const {
    const TCFString* entry = Entry(track, type);
    return entry && !entry->IsEmpty();
}

Boolean CDTextBlock::HasAnyInfo(short track) const {
    return HasInfo(track, kTitlePack) || HasInfo(track, kPerformerPack);
}

void CDTextBlock::ResetBlock() {
    std::memset(fSizeInfo, 0, sizeof fSizeInfo);
    for (CDTextTrackInfo& info : fTracks)
        info = CDTextTrackInfo();
}

std::string CDTextBlock::Convert2TwoByte(const std::string& shiftJIS) {
    std::string out;
    for (size_t i = 0; i < shiftJIS.size();) {
        UInt8 byte = UInt8(shiftJIS[i]);
        if (IsSingleByteShiftJISChar(byte)) {
            UInt8 wide[2];
            if (byte == 0 || !ShiftJISFullWidth(byte, wide)) std::memcpy(wide, kWideSpace, 2);
            out.append(reinterpret_cast<const char*>(wide), 2);
            ++i;
        } else {
            out.append(shiftJIS, i, std::min<size_t>(2, shiftJIS.size() - i));
            i += 2;
        }
    }
    // A lead byte at the very end has lost its second half.
    if (out.size() % 2) {
        out.pop_back();
        out.append(reinterpret_cast<const char*>(kWideSpace), 2);
    }
    return out;
}

std::string CDTextBlock::GetPackBytes(short track, UInt8 type) const {
    bool doubleByte = IsDoubleByte();
    std::u16string units = UnitsOf(GetPackString(track, type));
    // The space stands for an empty string, and StoreParsed drops it again. This test precedes the
    // repeat test, so two empty tracks in a row give two spaces and no tab marker.
    if (units.empty()) return doubleByte ? Convert2TwoByte(" ") : std::string(" ");
    if (track > 0 && GetPackString(track, type) == GetPackString(short(track - 1), type))
        return doubleByte ? std::string(2, char(kTab)) : std::string(1, char(kTab));
    if (!doubleByte) {
        units.resize(std::min<size_t>(units.size(), kMaxSingleByteChars));
        std::string out;
        for (char16_t unit : units)
            out += unit < 0x100 ? char(unit) : ' ';
        return out;
    }
    units.resize(std::min<size_t>(units.size(), kMaxDoubleByteChars));
    std::string out;
    UTF16ToShiftJIS(reinterpret_cast<const UniChar*>(units.data()), units.size(), out, ' ');
    out = Convert2TwoByte(out);
    if (out.size() > kMaxStringBytes) out.resize(kMaxStringBytes - 1);
    return out;
}

long CDTextBlock::BuildCDTextBlock(void* buffer, UInt8 blockNumber) {
    auto* out = static_cast<UInt8*>(buffer);
    std::memset(out, 0, kBlockBytes);
    blockNumber &= 0x07;
    // Clears bytes 3 to 27, among them the pack counts and last sequence numbers. Bytes 0 to 2,
    // the character code and track range, must survive because the build reads them.
    std::memset(fSizeInfo + 3, 0, 1 + 16 + 8);
    fSizeInfo[28 + blockNumber] = GetLanguageCode();
    const bool doubleByte = IsDoubleByte();
    const UInt8 blockByte = UInt8((doubleByte ? 0x80 : 0) | blockNumber << 4);
    int packs = 0;
    auto open = [&](UInt8 type, short track, int position) {
        UInt8* pack = out + packs * kPackSize;
        pack[0] = type;
        pack[1] = UInt8(track);
        pack[2] = UInt8(packs);
        // The top bit marks double-byte text, bits 4 to 6 hold the block number, and the low four
        // bits tell how many characters of the string lie in earlier packs, capped at 15.
        pack[3] = UInt8(blockByte | std::min(position, 15));
        ++packs;
        return pack;
    };

    bool full = false;
    for (UInt8 type : {kTitlePack, kPerformerPack}) {
        // The limit leaves room for the size packs: 253 + 3 = 256 packs, so sequence numbers 0 to
        // 255 still fit in a byte.
        if (full || packs >= kMaxTextPacks) break;
        int first = packs;
        UInt8* pack = open(type, 0, 0);
        int fill = 0;
        for (short track = 0; track <= GetNumTracks() && !full; ++track) {
            std::string bytes = GetPackBytes(track, type);
            bytes.append(doubleByte ? 2 : 1, '\0');
            const size_t step = doubleByte ? 2 : 1;
            for (size_t k = 0; k < bytes.size(); ++k) {
                // A pack is opened only when another byte needs it. For a 20-character single-byte
                // title, the first pack takes 12 characters; the second opens at position 12 and
                // takes the other 8 and the null, and the next track's title starts at its tenth
                // text byte.
                if (fill == kTextBytes) {
                    if (packs >= kMaxTextPacks) {
                        full = true;
                        break;
                    }
                    pack = open(type, track, int(k / step));
                    fill = 0;
                }
                pack[4 + fill++] = UInt8(bytes[k]);
            }
        }
        fSizeInfo[4 + (type & 0x0F)] = UInt8(packs - first);
    }

    fSizeInfo[4 + 15] = 3;
    // Numbering starts at 0: ten text packs are 0 to 9 and the size packs 10 to 12, so the last is
    // 10 + 2. It must be set before fSizeInfo is copied into the packs below.
    fSizeInfo[20 + blockNumber] = UInt8(packs + 2);
    for (int index = 0; index < 3; ++index) {
        UInt8* pack = open(kSizePack, short(index), 0);
        pack[3] = blockByte;
        std::memcpy(pack + 4, fSizeInfo + kTextBytes * index, kTextBytes);
    }
    for (int i = 0; i < packs; ++i)
        UCDText::FillPackCRC(out + i * kPackSize);
    return long(packs) * kPackSize;
}

// Empty strings, which the null padding yields, and the space placeholders of GetPackBytes are
// dropped, leaving the entry empty. SetPackString resolves the tab marker and ignores pack types
// that the block does not keep.
void CDTextBlock::StoreParsed(short track, UInt8 type, const std::string& bytes, bool doubleByte) {
    if (track >= kTrackEntries || bytes.empty() || bytes == " ") return;
    if (doubleByte && bytes.size() == 2 && std::memcmp(bytes.data(), kWideSpace, 2) == 0) return;
    std::u16string units;
    if (doubleByte) {
        ShiftJISToUTF16(reinterpret_cast<const UInt8*>(bytes.data()), bytes.size(), units);
    } else {
        for (char byte : bytes)
            units += char16_t(UInt8(byte));
    }
    SetPackString(track, type, StringOf(units));
}

Boolean CDTextBlock::ParseCDTextBlock(const void* buffer, long length) {
    ResetBlock();
    if (!buffer || length < kPackSize) return false;
    const auto* in = static_cast<const UInt8*>(buffer);
    const long packs = length / kPackSize;

    int sizePacks = 0;
    for (long i = 0; i < packs && sizePacks < 3; ++i) {
        const UInt8* pack = in + i * kPackSize;
        if (pack[0] != kSizePack) continue;
        // Each size pack goes to the next 12 bytes of fSizeInfo in the order met, so the three
        // must arrive in sequence.
        std::memcpy(fSizeInfo + kTextBytes * sizePacks++, pack + 4, kTextBytes);
    }
    if (sizePacks < 3) {
        ResetBlock();
        return false;
    }

    UInt8 currentType = 0;
    // Lives across packs because a string may continue in the next one; a change of type discards
    // an unfinished string.
    std::string gathered;
    for (long i = 0; i < packs; ++i) {
        const UInt8* pack = in + i * kPackSize;
        UInt8 type = pack[0];
        if ((pack[1] & 0x80) || IsBinaryPack(type)) continue;
        if (type != currentType) {
            gathered.clear();
            currentType = type;
        }
        const bool doubleByte = (pack[3] & 0x80) != 0;
        const int step = doubleByte ? 2 : 1;
        const short track = short(pack[1] & 0x7F);
        short ended = 0;
        for (int j = 0; j < kTextBytes; j += step) {
            const UInt8* at = pack + 4 + j;
            bool null = doubleByte ? (at[0] == 0 && at[1] == 0) : at[0] == 0;
            if (null) {
                // A pack names only the track its text begins with, and each null moves on by one.
                // A pack for track 3 holding abc, null, de, null stores abc for track 3 and de for
                // track 4.
                StoreParsed(short(track + ended), type, gathered, doubleByte);
                gathered.clear();
                ++ended;
            } else if (gathered.size() + size_t(step) <= size_t(kMaxStringBytes)) {
                // Text past the limit is dropped, but the scan goes on to the null so that later
                // tracks keep their numbers.
                gathered.append(reinterpret_cast<const char*>(at), size_t(step));
            }
        }
    }
    return true;
}
