/*
 * Turns the bytes of an 'aete' resource into lists of properties and enumerations, then answers
 * lookups by word or code from them. ReadFromBundle fetches the bytes from the resource file in
 * the program's bundle and hands them to Read, which steps through them with a Reader. The lookups
 * and the help text are linear searches over the two lists, so they find nothing until a Read has
 * filled them. The pointers they return lead into those lists and end with the next Read.
 */
#include "KavorctlDictionary.h"

#include "base/Endian.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFURL.h"
#include "resources/ResourceForkCodec.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr UInt16 kEnumeratedFlag = 0x2000;
constexpr UInt16 kReadWriteFlag = 0x1000;
constexpr FourCharCode kDictionaryType = 'aete';
constexpr FourCharCode kSuiteClass = 'ZAv3';

} // namespace

// Walks the classic layout field by field; running past the end throws.
class KavorctlDictionary::Reader {
public:
    explicit Reader(const std::vector<UInt8>& bytes) : fBytes(bytes) {}

    UInt8 Byte() {
        Need(1);
        return fBytes[fAt++];
    }
    UInt16 Word16() {
        Need(2);
        // Taking the address is valid only because Need has shown that both bytes exist.
        UInt16 value = ReadBE16(&fBytes[fAt]);
        fAt += 2;
        return value;
    }
    FourCharCode Code() {
        Need(4);
        FourCharCode value = ReadBE32(&fBytes[fAt]);
        fAt += 4;
        return value;
    }
    // A length-prefixed name, unpadded.
    std::string Name() {
        // The length is a single byte, so a name has at most 255 bytes; an empty one is allowed.
        size_t length = Byte();
        Need(length);
        std::string text(fBytes.begin() + long(fAt), fBytes.begin() + long(fAt + length));
        fAt += length;
        return text;
    }
    // A text followed by a pad byte where the next field would start at an
    // odd offset.
    std::string Text() {
        std::string text = Name();
        // What counts is the offset from the start of the dictionary, not the length of the text.
        // A four-letter text at offset 8 ends at 13, so the byte there is skipped and the next
        // field starts at 14.
        if (fAt % 2) Byte();
        return text;
    }
    struct Typed {
        FourCharCode type;
        std::string description;
        UInt16 flags;
    };
    Typed TypedValue() {
        Typed typed;
        // The fields have to be read in this order, one statement each, because every read moves
        // the position on.
        typed.type = Code();
        typed.description = Text();
        typed.flags = Word16();
        return typed;
    }

private:
    // Each read asks here before it touches the bytes, which keeps fAt from passing the end. The
    // exception leaves all the nested loops of Read at once.
    void Need(size_t count) const {
        if (fAt + count > fBytes.size()) throw std::runtime_error("the dictionary ends early");
    }
    // A reference, so the vector must outlive the Reader.
    const std::vector<UInt8>& fBytes;
    size_t fAt = 0;
};

// Names that differ only in a space against a dash give the same word, and the lookups then return
// the first.
std::string KavorctlDictionary::Word(const std::string& name) {
    std::string word = name;
    for (char& c : word)
        if (c == ' ') c = '-';
    return word;
}

// Both lists are emptied first and filled as the walk goes on. After a failure they hold whatever
// was read up to that point, so a caller must heed the result. Bytes after the last suite are
// ignored.
bool KavorctlDictionary::Read(const std::vector<UInt8>& bytes, std::string& error) {
    fProperties.clear();
    fEnumerations.clear();
    try {
        Reader in(bytes);
        // Six bytes of header are stepped over, so the number of suites is read at offset 6.
        in.Byte();
        in.Byte();
        in.Word16();
        in.Word16();
        // The count is read once, when the loop starts, and the loops below do the same. A count
        // of 0 skips the body, and one too large for the data ends in Need's exception.
        for (UInt16 suites = in.Word16(); suites > 0; --suites) {
            // The name has no pad of its own; the one after the description serves the pair.
            // Reading the name with Text could swallow the description's length byte.
            in.Name();
            in.Text();
            FourCharCode suiteID = in.Code();
            in.Word16();
            in.Word16();
            // Nothing of an event is kept, but its texts vary in length, so it must be read field
            // by field to reach the classes.
            for (UInt16 events = in.Word16(); events > 0; --events) {
                in.Name();
                in.Text();
                in.Code();
                in.Code();
                in.TypedValue();
                in.TypedValue();
                for (UInt16 params = in.Word16(); params > 0; --params) {
                    in.Text();
                    in.Code();
                    in.TypedValue();
                }
            }
            for (UInt16 classes = in.Word16(); classes > 0; --classes) {
                in.Text();
                FourCharCode classID = in.Code();
                in.Text();
                for (UInt16 properties = in.Word16(); properties > 0; --properties) {
                    Property property;
                    property.word = Word(in.Text());
                    property.code = in.Code();
                    Reader::Typed value = in.TypedValue();
                    property.type = value.type;
                    property.description = value.description;
                    property.enumerated = value.flags & kEnumeratedFlag;
                    property.settable = value.flags & kReadWriteFlag;
                    property.owner = classID;
                    // Only the program's own suite speaks of the disc and the
                    // application's scripting settings.
                    if (suiteID == kSuiteClass) fProperties.push_back(property);
                }
                // An element is a class code and a list of key form codes; like the comparisons
                // below it is only stepped over.
                for (UInt16 elements = in.Word16(); elements > 0; --elements) {
                    in.Code();
                    for (UInt16 forms = in.Word16(); forms > 0; --forms)
                        in.Code();
                }
            }
            for (UInt16 comparisons = in.Word16(); comparisons > 0; --comparisons) {
                in.Text();
                in.Code();
                in.Text();
            }
            // Unlike the properties, enumerations are kept from every suite, so a property may
            // refer to one defined in another suite.
            for (UInt16 enumerations = in.Word16(); enumerations > 0; --enumerations) {
                Enumeration enumeration;
                enumeration.id = in.Code();
                for (UInt16 terms = in.Word16(); terms > 0; --terms) {
                    Term term;
                    term.word = Word(in.Text());
                    term.code = in.Code();
                    term.description = in.Text();
                    enumeration.terms.push_back(term);
                }
                fEnumerations.push_back(enumeration);
            }
        }
    } catch (const std::runtime_error& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool KavorctlDictionary::ReadFromBundle(std::string& error) {
    std::vector<UInt8> bytes;
    // If the bytes cannot be fetched, Read is not called: the error keeps its first reason and the
    // lists stay as they were.
    return BundleDictionaryBytes(bytes, error) && Read(bytes, error);
}

bool KavorctlDictionary::BundleDictionaryBytes(std::vector<UInt8>& bytes, std::string& error) {
    CFBundleRef bundle = CFBundleGetMainBundle();
    // The URL comes from a Copy function and is released here once the path is taken; the bundle
    // comes from a Get function and is not.
    CFURLRef folder = bundle ? CFBundleCopyResourcesDirectoryURL(bundle) : nullptr;
    UInt8 path[4096];
    bool found = folder && CFURLGetFileSystemRepresentation(folder, true, path, sizeof path);
    if (folder) CFRelease(folder);
    if (!found) return error = "the program's bundle was not found", false;
    std::string file = std::string(reinterpret_cast<const char*>(path)) + "/Kavor.rsrc";
    std::ifstream in(file, std::ios::binary);
    std::vector<UInt8> fork((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ResourceForkModel model;
    // The iterators above read the stream's buffer directly and leave its state alone, so this
    // catches a file that could not be opened.
    if (!in.good() && !in.eof()) return error = "cannot read " + file, false;
    if (ResourceForkCodec::Parse(fork.data(), fork.size(), model) != noErr)
        return error = file + " is damaged", false;
    // The data is copied out because model ends with this function. bytes is left untouched on
    // each failing path.
    for (const ResourceItem& item : model.items)
        if (item.type == kDictionaryType && item.id == 0) return bytes = item.data, true;
    return error = file + " has no dictionary", false;
}

const KavorctlDictionary::Property* KavorctlDictionary::FindProperty(const std::string& word) const {
    // Properties of an asset are not found here; they need the overload that takes the owner.
    for (FourCharCode owner : {kDiscClass, kApplicationClass})
        for (const Property& property : fProperties)
            if (property.owner == owner && property.word == word) return &property;
    return nullptr;
}

const KavorctlDictionary::Property* KavorctlDictionary::FindProperty(const std::string& word,
                                                                   FourCharCode owner) const {
    for (const Property& property : fProperties)
        if (property.owner == owner && property.word == word) return &property;
    return nullptr;
}

const KavorctlDictionary::Term* KavorctlDictionary::FindEnumerator(FourCharCode enumeration,
                                                                   const std::string& word) const {
    // The search goes on after an enumeration without the word, so several with the same id act as
    // one.
    for (const Enumeration& each : fEnumerations)
        if (each.id == enumeration)
            for (const Term& term : each.terms)
                if (term.word == word) return &term;
    return nullptr;
}

std::string KavorctlDictionary::WordOf(FourCharCode enumeration, FourCharCode code) const {
    for (const Enumeration& each : fEnumerations)
        if (each.id == enumeration)
            for (const Term& term : each.terms)
                if (term.code == code) return term.word;
    return "";
}

std::string KavorctlDictionary::TermsText() const {
    std::string text = "KIND (make):\n";
    // Words are padded to a column of 20: files-and-folders has 17 letters and gets three spaces.
    // A word of 20 or more gets a single space, which also keeps the subtraction from wrapping
    // round.
    for (const Enumeration& each : fEnumerations)
        if (each.id == kDiscKinds)
            for (const Term& term : each.terms)
                text += "  " + term.word +
                        std::string(term.word.size() < 20 ? 20 - term.word.size() : 1, ' ') +
                        term.description + "\n";
    text += "PROP (get, and set where marked *; \"asset N\" before PROP names an item's own):\n";
    for (const Property& property : fProperties) {
        // The prefix and the star are part of the padded word, so the descriptions stay aligned.
        std::string word = (property.owner == kAssetClass ? "asset N " : "") + property.word +
                           (property.settable ? " *" : "");
        text +=
            "  " + word + std::string(word.size() < 20 ? 20 - word.size() : 1, ' ') + property.description;
        if (property.enumerated) {
            std::string values;
            for (const Enumeration& each : fEnumerations)
                if (each.id == property.type)
                    for (const Term& term : each.terms)
                        values += (values.empty() ? "" : ", ") + term.word;
            // An enumeration without terms, or one this dictionary does not define, adds no empty
            // parentheses.
            if (!values.empty()) text += " (" + values + ")";
        }
        text += "\n";
    }
    return text;
}
