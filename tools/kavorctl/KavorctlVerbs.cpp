/*
 * Translates the words of a command line into one Apple event addressed to the program's
 * signature. MakeEvent picks a branch by the first word, which checks the operands and options,
 * creates the event with NewEvent and adds parameters through the Put helpers. Words naming
 * properties, disc kinds and enumerated values are looked up in the dictionary, which supplies
 * their codes and types. Objects such as the disc, its items and their properties are named by
 * nested object specifiers built here. A false result comes with a message in error. The Put
 * helpers and CreateObjSpecifier use up the descriptors they are given, so a failing path has to
 * dispose only of those not yet handed over.
 */
#include "KavorctlVerbs.h"

#include "KavorctlValue.h"

#include <cstdlib>

#include "appleevents/AEObjects.h"
#include "appleevents/AppleEvents.h"
#include "appleevents/MessageFileURL.h"

#include <cstdlib>

namespace {

// The program's signature: an address that is never this tool itself.
constexpr OSType kKavorSignature = 'ZAv3';
constexpr AEEventClass kSuite = 'ZAv3';
constexpr FourCharCode kDiscProperty = 'cDsc';

// Each name here has a branch in MakeEvent, and a new verb must be added in both places. The usage
// text also lists "status" and "send", which are not in this table and have no branch there.
const char* const kVerbs[] = {"make",          "add",         "write", "save-image", "get",   "set",
                              "eject",         "tray",        "mount", "compare", "convert",    "request-blank",
                              "end-session",   "open",        "quit",  "cancel",     "save",
                              "extract-mpeg",  "extract-dv",  "tattoo",      "labels",  "test-encoding",
                              "import-camera", "delete",      "move"};

// Reads the flags that stand before the operands; false for an unknown
// one. A flag with a value takes the next word.
struct Flags {
    // Options without a value, in the order given; a repeated one is stored again.
    std::vector<std::string> set;
    // Each option that takes a value, paired with that value.
    std::vector<std::pair<std::string, std::string>> valued;
    // Everything from the first word that is not an option, copied without further checks.
    std::vector<std::string> operands;
};

// words[0] is the verb and is skipped. Reading stops at the first operand, so an option written
// after it lands among the operands.
bool ReadFlags(const std::vector<std::string>& words, const std::vector<std::string>& plain,
               const std::vector<std::string>& withValue, Flags& flags, std::string& error) {
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A bare "--" ends the options and is itself dropped: the comparison adds 1 to the
        // starting position. That lets "add -- --odd" name a file called "--odd". A word with a
        // single dash, such as "-x", counts as an operand.
        if (word.rfind("--", 0) != 0 || word == "--") {
            flags.operands.insert(flags.operands.end(), words.begin() + long(i) + (word == "--"),
                                  words.end());
            return true;
        }
        bool known = false;
        for (const std::string& name : plain)
            if (word == name) flags.set.push_back(word), known = true;
        for (const std::string& name : withValue) {
            if (word != name) continue;
            if (i + 1 >= words.size()) return error = word + " needs a value", false;
            // The next word is taken whatever it looks like, even when it starts with "--", and
            // the index moves past it so that it is not read as an option.
            flags.valued.emplace_back(word, words[++i]);
            known = true;
        }
        if (!known) return error = "unknown option " + word + " for " + words[0], false;
    }
    return true;
}

bool Has(const Flags& flags, const std::string& name) {
    for (const std::string& each : flags.set)
        if (each == name) return true;
    return false;
}

// The first occurrence wins when an option is repeated. The pointer leads into flags, so it is
// good only while flags exists and its list is unchanged. Null means the option was not given,
// which differs from an empty value.
const std::string* Value(const Flags& flags, const std::string& name) {
    for (const auto& [each, value] : flags.valued)
        if (each == name) return &value;
    return nullptr;
}

} // namespace

// An exact, case-sensitive match on the verb alone; the operands are first checked in MakeEvent.
bool KavorctlVerbs::Knows(const std::string& verb) {
    for (const char* each : kVerbs)
        if (verb == each) return true;
    return false;
}

std::string KavorctlVerbs::Usage() {
    return "usage: kavorctl VERB [OPTIONS] [OPERANDS]\n"
           "  make KIND                          a new disc of the kind, empty\n"
           "  add [--title T] [--path P] [--audio] FILE...\n"
           "                                     add files and folders (--title names the volume;\n"
           "                                     empty: after today's date; --path: a folder inside\n"
           "                                     the disc, names separated by ':', the volume first)\n"
           "  write [--async] [--session] [--no-verify] [--no-eject] [--quit] [--quiet]\n"
           "                                     write the disc; without --async, waits for the end\n"
           "  save-image [--quiet] FILE          save the disc as a disc image\n"
           "                                     (both draw a progress bar on a terminal's stderr\n"
           "                                     unless --quiet)\n"
           "  save FILE                          save the document (the disc and its items) as FILE\n"
           "  status                             the status code and text: the phase, percent and time\n"
           "                                     left while writing, else how the last write ended\n"
           "  get PROP | set PROP VALUE          read or change a property\n"
           "  get asset N PROP | set asset N PROP VALUE\n"
           "                                     read or change a property of the video disc's item N\n"
           "  delete asset N | move asset N PLACE\n"
           "                                     take item N off the video disc, or move it to PLACE\n"
           "  eject | tray | request-blank | end-session\n"
           "  cancel                             end a wait for a disc, or stop a write, image save or\n"
           "                                     extraction\n"
           "  test-encoding                      encode the video disc's items as a write would, and\n"
           "                                     write nothing\n"
           "  mount IMAGE | compare A B | open FILE...\n"
           "  convert [--pal] FILE --to vcd|svcd|dvd|dv OUTPUT\n"
           "                                     convert a movie or MPEG file into the stream of a\n"
           "                                     Video CD, Super Video CD, DVD or DV (NTSC unless --pal)\n"
           "  extract-mpeg TRACK FILE            copy the MPEG data of a Video CD track of the current\n"
           "                                     recorder's disc into FILE\n"
           "  extract-dv N... TARGET             write movies N... of the video disc as DV files: one\n"
           "                                     into the file TARGET (or into the folder TARGET),\n"
           "                                     several into the folder TARGET under their own names\n"
           "  tattoo [--invert] [--folder DIR] --label NAME | tattoo [--invert] PICTURE\n"
           "                                     tattoo the disc with a label of the label folder\n"
           "                                     (--folder makes DIR the label folder) or a picture\n"
           "  labels [--folder DIR]              the labels of the label folder, one a line\n"
           "  quit [--saving yes|no|ask]         quit; the document is not saved unless --saving says so\n"
           "  import-camera [--rewind|--no-rewind] [--limit SECONDS]\n"
           "                                     import the connected camcorder's tape as a video item\n"
           "                                     (waits for the end; --limit: at most that long)\n"
           "  send CLASS ID [KEY=TYPE:VALUE...]  any event (TYPE: enum, type, furl, text, long, bool)\n"
           "Exits 0 on success; otherwise prints the error number and text on stderr and exits 1\n"
           "(2 for a command line it cannot read).\n";
}

// The event keeps its own copy of the address, so the target descriptor is disposed here. The
// caller owns the event that comes out.
void KavorctlVerbs::NewEvent(AEEventClass eventClass, AEEventID eventID, AppleEvent* event) {
    AEAddressDesc target;
    OSType signature = kKavorSignature;
    AECreateDesc(typeApplSignature, &signature, sizeof signature, &target);
    AECreateAppleEvent(eventClass, eventID, &target, kAutoGenerateReturnID, kAnyTransactionID, event);
    AEDisposeDesc(&target);
}

// A property of the application (a null container) or of its current disc.
void KavorctlVerbs::PropertySpecifier(FourCharCode owner, FourCharCode property, AEDesc* specifier) {
    // The null container stands for the application itself. For a property of the disc it is
    // replaced by a specifier for the application's disc property, made by calling this method
    // once more, so the result reads "property of disc of application".
    AEDesc container{typeNull, nullptr};
    if (owner == KavorctlDictionary::kDiscClass)
        PropertySpecifier(KavorctlDictionary::kApplicationClass, kDiscProperty, &container);
    AEDesc key;
    AECreateDesc(typeType, &property, sizeof property, &key);
    // The true argument makes the call dispose of container and key, so neither may be disposed
    // again here.
    CreateObjSpecifier(cProperty, &container, formPropertyID, &key, true, specifier);
}

// Takes over the value: the event gets a copy and the descriptor is disposed. Callers must not use
// or dispose of it afterwards, and this is why the branches below have no clean-up after Put.
void KavorctlVerbs::Put(AppleEvent* event, AEKeyword key, AEDesc* value) {
    AEPutParamDesc(event, key, value);
    AEDisposeDesc(value);
}

// Sends the path as a file URL, the same form MakeValue gives to "furl" values.
void KavorctlVerbs::PutFile(AppleEvent* event, AEKeyword key, const std::string& path) {
    std::string url = MessageFileURL::FromPath(path);
    AEDesc value;
    AECreateDesc(typeFileURL, url.data(), Size(url.size()), &value);
    Put(event, key, &value);
}

// Sends a single byte, the size of a Boolean descriptor's data. The event carries false
// explicitly, which is not the same as leaving the parameter out.
void KavorctlVerbs::PutBoolean(AppleEvent* event, AEKeyword key, bool value) {
    Boolean b = value;
    AEDesc desc;
    AECreateDesc(typeBoolean, &b, 1, &desc);
    Put(event, key, &desc);
}

// Goes through KavorctlValue so that text typed as an operand is sent in the same Unicode form as
// a "text:" parameter.
void KavorctlVerbs::PutText(AppleEvent* event, AEKeyword key, const std::string& text) {
    AEDesc value;
    std::string error;
    KavorctlValue::MakeValue("text", text, &value, error);
    Put(event, key, &value);
}

// The descriptor type is the caller's choice because a class is sent as typeType and an enumerated
// value as typeEnumerated, though both hold the same four bytes.
void KavorctlVerbs::PutCode(AppleEvent* event, AEKeyword key, DescType type, FourCharCode code) {
    AEDesc value;
    AECreateDesc(type, &code, sizeof code, &value);
    Put(event, key, &value);
}

// words[0] must exist, since at() throws on an empty list. In the branches that read options,
// ReadFlags sorts the words; the others count every word after the verb as an operand.
bool KavorctlVerbs::MakeEvent(const Words& words, AppleEvent* event, std::string& error) const {
    const std::string& verb = words.at(0);
    size_t operands = words.size() - 1;
    // Sets the error text itself on a wrong count, so a branch can return false straight away.
    auto exactly = [&](size_t count, const char* what) {
        if (operands == count) return true;
        error = verb + " takes " + what;
        return false;
    };
    if (verb == "make") {
        if (!exactly(1, "one KIND")) return false;
        // The kind is looked up before the event is created, so an unknown word returns with
        // nothing to dispose of.
        const KavorctlDictionary::Term* kind =
            fDictionary.FindEnumerator(KavorctlDictionary::kDiscKinds, words[1]);
        if (!kind) return error = "'" + words[1] + "' is no disc kind", false;
        NewEvent(kAECoreSuite, kAECreateElement, event);
        PutCode(event, keyAEObjectClass, typeType, kind->code);
        return true;
    }
    if (verb == "add") return MakeAdd(words, event, error);
    if (verb == "write") return MakeWrite(words, event, error);
    // This and "save" send the same save event to the disc. They differ only in the keyword that
    // carries the file: 'dImg' here, keyAEFile there.
    if (verb == "save-image") {
        if (!exactly(1, "one FILE")) return false;
        NewEvent(kAECoreSuite, kAESave, event);
        AEDesc disc;
        PropertySpecifier(KavorctlDictionary::kApplicationClass, kDiscProperty, &disc);
        Put(event, keyDirectObject, &disc);
        PutFile(event, 'dImg', words[1]);
        return true;
    }
    if (verb == "save") {
        if (!exactly(1, "one FILE")) return false;
        NewEvent(kAECoreSuite, kAESave, event);
        AEDesc disc;
        PropertySpecifier(KavorctlDictionary::kApplicationClass, kDiscProperty, &disc);
        Put(event, keyDirectObject, &disc);
        PutFile(event, keyAEFile, words[1]);
        return true;
    }
    // The asset forms are tried first and only with their exact operand count: "get asset 2 PROP"
    // has three operands, "set asset 2 PROP VALUE" four. Any other count falls through to the
    // plain forms, which report it. The count also guarantees the words that the asset methods
    // index.
    if (verb == "get" && operands == 3 && words[1] == "asset") return MakeAssetGet(words, event, error);
    if (verb == "set" && operands == 4 && words[1] == "asset") return MakeAssetSet(words, event, error);
    if (verb == "get") return exactly(1, "one PROP") && MakeGet(words[1], event, error);
    if (verb == "set") return MakeSet(words, event, error);
    if (verb == "delete" || verb == "move") return MakeAssetMove(words, event, error);
    struct Plain {
        const char* verb;
        AEEventID id;
    };
    // These verbs differ only in their event ID: they take no operands and their events carry no
    // parameters.
    for (const Plain& plain : {Plain{"eject", 'Ejct'}, Plain{"tray", 'Tray'}, Plain{"request-blank", 'RDsc'},
                               Plain{"end-session", 'EndB'}, Plain{"cancel", 'Cncl'},
                               Plain{"test-encoding", 'TEnc'}}) {
        if (verb != plain.verb) continue;
        if (!exactly(0, "no operands")) return false;
        NewEvent(kSuite, plain.id, event);
        return true;
    }
    if (verb == "mount") {
        if (!exactly(1, "one IMAGE")) return false;
        NewEvent(kSuite, 'mntI', event);
        PutFile(event, keyDirectObject, words[1]);
        return true;
    }
    if (verb == "extract-mpeg") {
        if (!exactly(2, "a TRACK and a FILE")) return false;
        char* end = nullptr;
        const long track = std::strtol(words[1].c_str(), &end, 10);
        // strtol stops at the first character that is no digit, so anything but the terminator
        // there means trailing text. A number too large for long is clamped to the limit and then
        // fails the range test.
        if (words[1].empty() || *end != 0 || track < 1 || track > 99) return error = "TRACK is a number from 1 to 99", false;
        NewEvent(kSuite, 'XMpg', event);
        const SInt32 number = SInt32(track);
        // The number is copied straight from the variable, so there is no descriptor to dispose
        // of.
        AEPutParamPtr(event, 'Trak', typeSInt32, &number, sizeof number);
        PutFile(event, keyAEFile, words[2]);
        return true;
    }
    if (verb == "extract-dv") {
        // Two is the least that makes sense: one movie number and the target.
        if (operands < 2) return error = "extract-dv takes the numbers of the movies and a TARGET", false;
        AEDescList rows;
        AECreateList(nullptr, 0, false, &rows);
        // The loop stops one word short because the last word is the target: "extract-dv 2 5 out"
        // collects 2 and 5 and leaves "out" for PutFile.
        for (size_t i = 1; i + 1 < words.size(); ++i) {
            char* end = nullptr;
            const long row = std::strtol(words[i].c_str(), &end, 10);
            if (words[i].empty() || *end != 0 || row < 1 || row > 98) {
                // Only the list exists at this point, as the event is created after all numbers
                // have passed.
                AEDisposeDesc(&rows);
                return error = "a movie is a number from 1 to 98", false;
            }
            const SInt32 number = SInt32(row);
            // Index 0 appends, so the list keeps the order of the command line.
            AEPutPtr(&rows, 0, typeSInt32, &number, sizeof number);
        }
        NewEvent(kSuite, 'XDVd', event);
        Put(event, 'Asts', &rows);
        PutFile(event, keyAEFile, words.back());
        return true;
    }
    if (verb == "compare") {
        if (!exactly(2, "two items")) return false;
        NewEvent(kSuite, 'CmpF', event);
        PutFile(event, 'Cmpo', words[1]);
        PutFile(event, 'Cmpc', words[2]);
        return true;
    }
    if (verb == "convert") {
        Flags flags;
        if (!ReadFlags(words, {"--pal"}, {"--to"}, flags, error)) return false;
        // The target may also follow the source: convert FILE --to dvd OUTPUT.
        std::vector<std::string> operands;
        // Covers only a --to written before the source, since ReadFlags stops at the first
        // operand.
        const std::string* target = Value(flags, "--to");
        std::string late;
        // Picks a later --to and its value out of the operands. For "convert a.mov --to dvd out"
        // the operands start as a.mov, --to, dvd, out; the loop sets late to "dvd" and keeps a.mov
        // and out. A --to that is the last word has no value and stays an operand. --pal gets no
        // such treatment and is recognised only before the source.
        for (size_t i = 0; i < flags.operands.size(); ++i) {
            if (flags.operands[i] == "--to" && i + 1 < flags.operands.size()) late = flags.operands[++i];
            else operands.push_back(flags.operands[i]);
        }
        // A --to after the source wins over one before it. late must live as long as target, which
        // now points to it.
        if (!late.empty()) target = &late;
        if (!target) return error = "convert needs --to vcd|svcd|dvd|dv", false;
        if (*target != "vcd" && *target != "svcd" && *target != "dvd" && *target != "dv")
            return error = "--to is vcd, svcd, dvd or dv", false;
        if (operands.size() != 2) return error = "convert takes one FILE and one OUTPUT", false;
        NewEvent(kSuite, 'Cnvt', event);
        PutFile(event, keyDirectObject, operands[0]);
        PutFile(event, 'CnOu', operands[1]);
        PutText(event, 'CnTo', *target);
        // Sent only when asked for; without the option the event has no such parameter.
        if (Has(flags, "--pal")) PutBoolean(event, 'CnPL', true);
        return true;
    }
    if (verb == "tattoo" || verb == "labels") {
        Flags flags;
        const bool tattoo = verb == "tattoo";
        // Both verbs share this branch but accept different options: "labels" knows only --folder,
        // so label stays null for it.
        if (!ReadFlags(words, tattoo ? std::vector<std::string>{"--invert"} : std::vector<std::string>{},
                       tattoo ? std::vector<std::string>{"--folder", "--label"} : std::vector<std::string>{"--folder"},
                       flags, error))
            return false;
        const std::string* label = Value(flags, "--label");
        if (!tattoo && !flags.operands.empty()) return error = "labels takes no operands", false;
        // Label and picture exclude each other, and one is required: neither gives a sum of 0,
        // both give 2, and two pictures also give 2.
        if (tattoo && (flags.operands.size() + (label ? 1 : 0)) != 1)
            return error = "tattoo takes --label NAME or one PICTURE", false;
        NewEvent(kSuite, tattoo ? 'Tatt' : 'Labl', event);
        if (const std::string* folder = Value(flags, "--folder")) PutFile(event, 'Lfol', *folder);
        if (label) PutText(event, 'Labn', *label);
        // Only "tattoo" gets here with an operand, the picture, because "labels" has already
        // refused any.
        if (!flags.operands.empty()) PutFile(event, keyDirectObject, flags.operands[0]);
        if (Has(flags, "--invert")) {
            Boolean on = true;
            AEPutParamPtr(event, 'Linv', typeBoolean, &on, sizeof on);
        }
        return true;
    }
    if (verb == "open") {
        if (operands == 0) return error = "open takes one FILE or more", false;
        NewEvent(kCoreEventClass, kAEOpenDocuments, event);
        AEDescList list;
        AECreateList(nullptr, 0, false, &list);
        // One file or several, the direct object is a list, with the files in the order given.
        for (size_t i = 1; i < words.size(); ++i) {
            std::string url = MessageFileURL::FromPath(words[i]);
            AEPutPtr(&list, 0, typeFileURL, url.data(), Size(url.size()));
        }
        Put(event, keyDirectObject, &list);
        return true;
    }
    if (verb == "import-camera") {
        Flags flags;
        if (!ReadFlags(words, {"--rewind", "--no-rewind"}, {"--limit"}, flags, error)) return false;
        if (!flags.operands.empty()) return error = "import-camera takes no operands", false;
        NewEvent(kSuite, 'DVim', event);
        // set can hold only the two rewind options here, so anything but --rewind means false.
        // Putting a parameter again replaces it, so the last option given wins. With neither,
        // 'Rwnd' is left out of the event.
        for (const std::string& flag : flags.set) {
            Boolean rewind = flag == "--rewind";
            AEPutParamPtr(event, 'Rwnd', typeBoolean, &rewind, sizeof rewind);
        }
        if (const std::string* limit = Value(flags, "--limit")) {
            char* end = nullptr;
            long seconds = std::strtol(limit->c_str(), &end, 10);
            // The upper limit is the largest SInt32, which keeps the cast below exact. Zero is
            // accepted and sent as it is.
            if (limit->empty() || *end || seconds < 0 || seconds > 0x7FFFFFFF)
                return error = "--limit takes a number of seconds", false;
            SInt32 value = SInt32(seconds);
            AEPutParamPtr(event, 'Limt', typeSInt32, &value, sizeof value);
        }
        return true;
    }
    if (verb == "quit") {
        Flags flags;
        if (!ReadFlags(words, {}, {"--saving"}, flags, error)) return false;
        if (!flags.operands.empty()) return error = "quit takes no operands", false;
        // Nobody at a shell can answer the question whether to save, so a
        // quit that would ask does not save unless told to.
        const std::string* saving = Value(flags, "--saving");
        // The option is compared with the three accepted words before it becomes a code, so the
        // ParseCode call below cannot fail.
        std::string option = saving ? *saving : "no";
        if (option != "yes" && option != "no" && option != "ask")
            return error = "--saving is yes, no or ask", false;
        FourCharCode code;
        // Padding with spaces yields the standard save options: "yes" becomes 'yes ', "no" becomes
        // 'no  ' and "ask" becomes 'ask '.
        KavorctlValue::ParseCode(option, code);
        NewEvent(kCoreEventClass, kAEQuitApplication, event);
        PutCode(event, keyAESaveOptions, typeEnumerated, code);
        return true;
    }
    error = "unknown verb '" + verb + "'";
    return false;
}

// Options must stand before the first file, as any later word is taken as a path. The files go out
// as one list in the order given, even when there is just one.
bool KavorctlVerbs::MakeAdd(const Words& words, AppleEvent* event, std::string& error) const {
    Flags flags;
    if (!ReadFlags(words, {"--audio"}, {"--title", "--path"}, flags, error)) return false;
    if (flags.operands.empty()) return error = "add takes one FILE or more", false;
    NewEvent(kSuite, 'addD', event);
    AEDescList list;
    AECreateList(nullptr, 0, false, &list);
    for (const std::string& path : flags.operands) {
        std::string url = MessageFileURL::FromPath(path);
        AEPutPtr(&list, 0, typeFileURL, url.data(), Size(url.size()));
    }
    Put(event, keyAEFile, &list);
    if (Has(flags, "--audio")) PutCode(event, 'audF', typeEnumerated, 'kAsA');
    // Tests whether the option was given, not whether it has text, so --title "" still sends an
    // empty 'KvIt'. Leaving the option out sends no such parameter.
    if (const std::string* title = Value(flags, "--title")) PutText(event, 'KvIt', *title);
    if (const std::string* path = Value(flags, "--path")) PutText(event, 'Path', *path);
    return true;
}

// Each option maps to one parameter, and an option not given adds nothing to the event. --quiet is
// not among the accepted ones, so it has to be taken out of the words before they get here.
bool KavorctlVerbs::MakeWrite(const Words& words, AppleEvent* event, std::string& error) const {
    Flags flags;
    if (!ReadFlags(words, {"--async", "--session", "--no-verify", "--no-eject", "--quit"}, {}, flags, error))
        return false;
    if (!flags.operands.empty()) return error = "write takes no operands", false;
    NewEvent(kSuite, 'wrIt', event);
    if (Has(flags, "--async")) PutBoolean(event, 'Asyn', true);
    if (Has(flags, "--session")) PutCode(event, 'wrAs', typeEnumerated, 'WAse');
    // The two "no" options send false, while --async and --quit send true.
    if (Has(flags, "--no-verify")) PutBoolean(event, 'Veri', false);
    if (Has(flags, "--no-eject")) PutBoolean(event, 'ejWd', false);
    if (Has(flags, "--quit")) PutBoolean(event, 'Quit', true);
    return true;
}

// "asset N": element N of the disc's items.
bool KavorctlVerbs::AssetSpecifier(const std::string& index, AEDesc* specifier, std::string& error) {
    // The number is parsed first, so a bad one returns with nothing to dispose of. Any 32-bit
    // whole number passes; whether such an item exists is not checked here.
    AEDesc number;
    if (!KavorctlValue::MakeValue("long", index, &number, error)) return false;
    AEDesc disc;
    PropertySpecifier(KavorctlDictionary::kApplicationClass, kDiscProperty, &disc);
    // Disposes of disc and number, leaving the specifier as the one descriptor the caller has to
    // deal with.
    CreateObjSpecifier(KavorctlDictionary::kAssetClass, &disc, formAbsolutePosition, &number, true, specifier);
    return true;
}

// Needs at least four words: verb, "asset", N and the property's word. The specifier nests three
// deep, the property of item N of the application's disc. The property found is handed back too,
// because MakeAssetSet needs its type to read the value.
bool KavorctlVerbs::AssetPropertySpecifier(const Words& words, const KavorctlDictionary::Property** property,
                                           AEDesc* specifier, std::string& error) const {
    *property = fDictionary.FindProperty(words[3], KavorctlDictionary::kAssetClass);
    if (!*property) return error = "'" + words[3] + "' is no property of an asset", false;
    AEDesc asset;
    if (!AssetSpecifier(words[2], &asset, error)) return false;
    AEDesc key;
    AECreateDesc(typeType, &(*property)->code, sizeof(*property)->code, &key);
    // Uses up both asset and key, so only the finished specifier is left to the caller.
    CreateObjSpecifier(cProperty, &asset, formPropertyID, &key, true, specifier);
    return true;
}

// The event is created only once the specifier stands, so a failure leaves it untouched.
bool KavorctlVerbs::MakeAssetGet(const Words& words, AppleEvent* event, std::string& error) const {
    const KavorctlDictionary::Property* property = nullptr;
    AEDesc specifier;
    if (!AssetPropertySpecifier(words, &property, &specifier, error)) return false;
    NewEvent(kAECoreSuite, kAEGetData, event);
    Put(event, keyDirectObject, &specifier);
    return true;
}

bool KavorctlVerbs::MakeAssetSet(const Words& words, AppleEvent* event, std::string& error) const {
    const KavorctlDictionary::Property* property = nullptr;
    AEDesc specifier;
    if (!AssetPropertySpecifier(words, &property, &specifier, error)) return false;
    AEDesc value;
    if (!MakeValue(*property, words[4], &value, error)) {
        // The specifier has not gone to Put yet, so it must be disposed of here or it would leak.
        AEDisposeDesc(&specifier);
        return false;
    }
    NewEvent(kAECoreSuite, kAESetData, event);
    Put(event, keyDirectObject, &specifier);
    Put(event, keyAEData, &value);
    return true;
}

// "delete asset N" and "move asset N PLACE".
bool KavorctlVerbs::MakeAssetMove(const Words& words, AppleEvent* event, std::string& error) const {
    const bool moving = words[0] == "move";
    // The count includes the verb: "delete asset 3" has three words and "move asset 3 1" has four.
    // It is tested before words[1], which a shorter command line would not have.
    if (words.size() != (moving ? 4u : 3u) || words[1] != "asset")
        return error = moving ? "move takes asset N PLACE" : "delete takes asset N", false;
    AEDesc asset;
    if (!AssetSpecifier(words[2], &asset, error)) return false;
    // Stays a null descriptor for "delete", which never puts it into the event and so has nothing
    // to release.
    AEDesc place{typeNull, nullptr};
    // The place is sent as a plain 32-bit number, not as an insertion location object.
    if (moving && !KavorctlValue::MakeValue("long", words[3], &place, error)) {
        AEDisposeDesc(&asset);
        return false;
    }
    NewEvent(kAECoreSuite, moving ? kAEMove : kAEDelete, event);
    Put(event, keyDirectObject, &asset);
    if (moving) Put(event, keyAEInsertHere, &place);
    return true;
}

// The property's owner decides the container: a property of the disc is reached through the
// application, one of the application directly.
bool KavorctlVerbs::MakeGet(const std::string& word, AppleEvent* event, std::string& error) const {
    const KavorctlDictionary::Property* property = fDictionary.FindProperty(word);
    if (!property) return error = "'" + word + "' is no property", false;
    NewEvent(kAECoreSuite, kAEGetData, event);
    AEDesc specifier;
    PropertySpecifier(property->owner, property->code, &specifier);
    Put(event, keyDirectObject, &specifier);
    return true;
}

// The value is built before the event, so a word that does not fit the property returns false with
// no event created and no descriptor left over.
bool KavorctlVerbs::MakeSet(const Words& words, AppleEvent* event, std::string& error) const {
    if (words.size() != 3) return error = "set takes a PROP and a VALUE", false;
    const KavorctlDictionary::Property* property = fDictionary.FindProperty(words[1]);
    if (!property) return error = "'" + words[1] + "' is no property", false;
    if (!property->settable) return error = "'" + words[1] + "' cannot be set", false;
    AEDesc value;
    if (!MakeValue(*property, words[2], &value, error)) return false;
    NewEvent(kAECoreSuite, kAESetData, event);
    AEDesc specifier;
    PropertySpecifier(property->owner, property->code, &specifier);
    Put(event, keyDirectObject, &specifier);
    Put(event, keyAEData, &value);
    return true;
}

// The value's type is the property's: an enumerated property takes a word
// of its enumeration.
bool KavorctlVerbs::MakeValue(const KavorctlDictionary::Property& property, const std::string& text,
                              AEDesc* value, std::string& error) const {
    // Must come before the switch: for an enumerated property, type holds the code of its
    // enumeration, under which the word is looked up, and not the type of a value.
    if (property.enumerated) {
        const KavorctlDictionary::Term* term = fDictionary.FindEnumerator(property.type, text);
        if (!term) return error = "'" + text + "' is no value of " + property.word + "", false;
        return AECreateDesc(typeEnumerated, &term->code, sizeof term->code, value) == noErr;
    }
    switch (property.type) {
    case typeBoolean:
        return KavorctlValue::MakeValue("bool", text, value, error);
    // Both integer widths are parsed and sent as 32-bit numbers.
    case typeSInt32:
    case typeSInt16:
        return KavorctlValue::MakeValue("long", text, value, error);
    case 'file':
        return KavorctlValue::MakeValue("furl", text, value, error);
    // Types without a case of their own are sent as text.
    default:
        return KavorctlValue::MakeValue("text", text, value, error);
    }
}
