/*
 * Gathers the misnamed files in one walk of the builder's tree, asks the user once, then renames
 * them one by one. No name changes until the walk and the question are over, so a cancel leaves
 * nothing to undo.
 */
#include "src/disc/kinds/UMP3Disc.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISODir.h"
#include "src/disc/kinds/CMP3NameChecker.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"

#include <vector>

namespace {
const TCFString kMP3Suffix(".mp3");
constexpr SInt32 kSilent = 1;
} // namespace

void UMP3Disc::FixupMP3Extensions(CISOBuilder& builder) {
    std::vector<CMP3NameChecker::Entry> misnamed;
    CMP3NameChecker checker(misnamed);
    if (OSErr err = builder.Accept(checker, 0, true)) LException::Throw(err);
    if (misnamed.empty()) return;
    const short answer = UMessenger::PresentAlert(kMissingSuffixAlert, kCancelItem);
    if (answer == kCancelItem) LException::Throw(kSilent);
    // An answer other than add or cancel keeps the names and lets the caller go on.
    if (answer != kAddSuffixItem) return;
    for (const auto& [dir, index] : misnamed) FixupMP3FileName(builder, dir, index);
}

void UMP3Disc::FixupMP3FileName(CISOBuilder&, CISODir* dir, long index) {
    TCFString name;
    if (OSErr err = dir->GetMacName(name, index)) LException::Throw(err);
    if (name.IsEmpty()) return;
    // The suffix follows the whole name, so "Song.mpg" would become "Song.mpg.mp3".
    if (OSErr err = dir->SetMacName(name + kMP3Suffix, index)) LException::Throw(err);
}
