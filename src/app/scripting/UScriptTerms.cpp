/*
 * Supplies the English words for disc property codes and disc kind numbers, and builds the message
 * for a property that a disc lacks. Both lookups go through Find, whose empty string for an
 * unknown code lets the message fall back to more general wording.
 */
#include "src/app/scripting/UScriptTerms.h"

namespace {

struct Term {
    UInt32 code;
    const char* name;
};

constexpr Term kProperties[] = {
    {'RsAl', "resolve aliases"}, {'ApVN', "version numbers"}, {'UAEx', "apple extensions"},
    {'isoF', "iso format"},      {'isoN', "iso naming"},      {'Volu', "mac volume"},
    {'Opti', "optimize"},        {'Boot', "bootable"},        {'Auto', "auto start file"},
    {'pscb', "source bus"},      {'sID ', "source id"},       {'pslu', "source unit"},
    {'cBlk', "block count"},     {'sBlk', "start block"},     {'mByt', "megabytes"},
    {'aTrk', "audio track name"},
};

// The numbers have gaps: 8, 9, 12 and 17, for example, have no name and yield an empty string.
constexpr Term kDiscKinds[] = {
    {1, "mac volume"},         {2, "iso9660"},  {3, "hybrid"},     {4, "cd-rom"},     {5, "cd-rom-xa"},
    {6, "audio"},              {7, "cd-i"},     {10, "cd-extra"},  {11, "scsi copy"}, {13, "files and folders"},
    {14, "dvd-udf"},           {15, "disc copy"}, {16, "mp3"},     {18, "video"},
};

template <size_t N> const char* Find(const Term (&terms)[N], UInt32 code) {
    for (const Term& term : terms)
        if (term.code == code) return term.name;
    // Never null, because NotADiscPropertyText builds std::string objects straight from the
    // result.
    return "";
}

} // namespace

const char* UScriptTerms::PropertyName(DescType property) { return Find(kProperties, property); }

const char* UScriptTerms::DiscKindName(short discType) { return Find(kDiscKinds, UInt32(discType)); }

// For 'Boot' and 6 the text is: The property "bootable" does not apply to this kind of disc
// (audio). With both unknown it is: This property does not apply to this kind of disc.
std::string UScriptTerms::NotADiscPropertyText(DescType property, short discType) {
    const std::string name = PropertyName(property);
    const std::string kind = DiscKindName(discType);
    std::string text = name.empty() ? std::string("This property") : "The property \"" + name + "\"";
    text += " does not apply to this kind of disc";
    text += kind.empty() ? std::string(".") : " (" + kind + ").";
    return text;
}
