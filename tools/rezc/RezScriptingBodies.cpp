#include "RezScriptingBodies.h"

#include "RezBytes.h"

#include <map>

std::string RezScriptingBodies::sProgramVersion;

namespace {

constexpr ResType kNoType = 'null';
constexpr int kMostListItems = 0x7FFF;

struct Typed {
    ResType type = kNoType;
    std::string description;
    UInt16 flags = 0;
};

struct Param {
    std::string name;
    ResType keyword = 0;
    Typed value;
};

struct Event {
    std::string name, description;
    ResType eventClass = 0, eventID = 0;
    Typed reply, direct;
    std::vector<Param> params;
};

struct Property {
    std::string name;
    ResType id = 0;
    Typed value;
};

struct Element {
    ResType elementClass = 0;
    std::vector<ResType> forms;
};

struct Term {
    std::string name;
    ResType id = 0;
    std::string description;
};

struct Class {
    Term term;
    std::vector<Property> properties;
    std::vector<Element> elements;
};

struct Enumeration {
    ResType id = 0;
    std::vector<Term> enumerators;
};

struct Suite {
    std::string name, description;
    ResType id = 0;
    SInt16 level = 1, version = 1;
    std::vector<Event> events;
    std::vector<Class> classes;
    std::vector<Term> comparisons;
    std::vector<Enumeration> enumerations;
};

struct Dictionary {
    UInt8 major = 1, minor = 0;
    SInt16 language = 0, script = 0;
    std::vector<Suite> suites;
};

const std::map<std::string, UInt16>& FlagBits() {
    static const std::map<std::string, UInt16> bits = {
        {"optional", 0x8000}, {"list", 0x4000}, {"enumerated", 0x2000}, {"readwrite", 0x1000}, {"reference", 0x0200},
    };
    return bits;
}

UInt16 Flags(RezTokenStream& in) {
    UInt16 flags = 0;
    while (in.PeekIs(RezToken::kWord)) {
        auto bit = FlagBits().find(in.Peek().text);
        if (bit == FlagBits().end()) break;
        in.Take();
        flags |= bit->second;
    }
    return flags;
}

Typed ReadTyped(RezTokenStream& in) {
    Typed typed;
    typed.type = in.Code("the type");
    typed.description = in.Text("the description");
    typed.flags = Flags(in);
    return typed;
}

template <class Item> Item& Last(RezTokenStream& in, std::vector<Item>& items, int line, const char* what) {
    if (items.empty()) in.FailAt(line, std::string("this line belongs to ") + what + ", and there is none before it");
    return items.back();
}

template <class Item> void Add(RezTokenStream& in, std::vector<Item>& items, Item item, int line) {
    if (int(items.size()) == kMostListItems) in.FailAt(line, "too many entries in one list");
    items.push_back(std::move(item));
}

void ReadEventLine(RezTokenStream& in, const std::string& word, Suite& suite, int line) {
    if (word == "event") {
        Event event;
        event.name = in.Text("the event's name");
        event.description = in.Text("the event's description");
        event.eventClass = in.Code("the event class");
        event.eventID = in.Code("the event id");
        Add(in, suite.events, std::move(event), line);
    } else if (word == "reply") {
        Last(in, suite.events, line, "an event").reply = ReadTyped(in);
    } else if (word == "direct") {
        Last(in, suite.events, line, "an event").direct = ReadTyped(in);
    } else {
        Event& event = Last(in, suite.events, line, "an event");
        Param param;
        param.name = in.Text("the parameter's name");
        param.keyword = in.Code("the parameter's keyword");
        param.value = ReadTyped(in);
        Add(in, event.params, std::move(param), line);
    }
}

Term ReadTerm(RezTokenStream& in) {
    Term term;
    term.name = in.Text("the name");
    term.id = in.Code("the code");
    term.description = in.Text("the description");
    return term;
}

void ReadClassLine(RezTokenStream& in, const std::string& word, Suite& suite, int line) {
    if (word == "class") {
        Class added;
        added.term = ReadTerm(in);
        Add(in, suite.classes, std::move(added), line);
    } else if (word == "property") {
        Class& owner = Last(in, suite.classes, line, "a class");
        Property property;
        property.name = in.Text("the property's name");
        property.id = in.Code("the property's code");
        property.value = ReadTyped(in);
        Add(in, owner.properties, std::move(property), line);
    } else {
        Class& owner = Last(in, suite.classes, line, "a class");
        Element element;
        element.elementClass = in.Code("the element's class");
        while (in.PeekIs(RezToken::kCode))
            element.forms.push_back(in.Code("a key form"));
        if (element.forms.empty()) in.FailAt(line, "an element needs at least one key form");
        Add(in, owner.elements, std::move(element), line);
    }
}

void ReadSuiteHeader(RezTokenStream& in, Suite& suite) {
    suite.name = in.Text("the suite's name");
    suite.description = in.Text("the suite's description");
    suite.id = in.Code("the suite's id");
    while (in.PeekWord("level") || in.PeekWord("version")) {
        bool level = in.Take().text == "level";
        (level ? suite.level : suite.version) = in.Short(level ? "the suite's level" : "the suite's version");
    }
}

// One line inside the last suite; false when the word is not a suite line.
bool ReadSuiteLine(RezTokenStream& in, const std::string& word, Suite& suite, int line) {
    if (word == "event" || word == "reply" || word == "direct" || word == "param")
        ReadEventLine(in, word, suite, line);
    else if (word == "class" || word == "property" || word == "element")
        ReadClassLine(in, word, suite, line);
    else if (word == "comparison")
        Add(in, suite.comparisons, ReadTerm(in), line);
    else if (word == "enumeration")
        Add(in, suite.enumerations, Enumeration{in.Code("the enumeration's id"), {}}, line);
    else if (word == "enumerator")
        Add(in, Last(in, suite.enumerations, line, "an enumeration").enumerators, ReadTerm(in), line);
    else
        return false;
    return true;
}

Dictionary ReadDictionary(RezTokenStream& in) {
    Dictionary dictionary;
    while (!in.PeekIs(RezToken::kClose)) {
        int line = in.Peek().line;
        std::string word = in.Word("a dictionary line");
        if (word == "suite") {
            Suite suite;
            ReadSuiteHeader(in, suite);
            Add(in, dictionary.suites, std::move(suite), line);
        } else if (dictionary.suites.empty() && word == "version") {
            dictionary.major = UInt8(in.Number(0, 255, "the major version"));
            dictionary.minor = UInt8(in.Number(0, 255, "the minor version"));
        } else if (dictionary.suites.empty() && (word == "language" || word == "script")) {
            (word == "language" ? dictionary.language : dictionary.script) = in.Short(word.c_str());
        } else if (dictionary.suites.empty() || !ReadSuiteLine(in, word, dictionary.suites.back(), line)) {
            in.FailAt(line, "unknown dictionary line '" + word + "'");
        }
    }
    return dictionary;
}

// --- Writing

class DictionaryWriter {
public:
    std::vector<UInt8> Write(const Dictionary& dictionary) {
        fOut.push_back(dictionary.major);
        fOut.push_back(dictionary.minor);
        Append16(fOut, UInt16(dictionary.language));
        Append16(fOut, UInt16(dictionary.script));
        Count(dictionary.suites);
        for (const Suite& suite : dictionary.suites)
            WriteSuite(suite);
        return fOut;
    }

private:
    // Each text is followed by a pad byte where the next field would start
    // at an odd offset of the resource.
    void Text(const std::string& text) {
        AppendPString(fOut, text);
        if (fOut.size() % 2) fOut.push_back(0);
    }
    void Code(ResType code) { Append32(fOut, code); }
    template <class List> void Count(const List& list) { Append16(fOut, UInt16(list.size())); }
    void TypedValue(const Typed& typed) {
        Code(typed.type);
        Text(typed.description);
        Append16(fOut, typed.flags);
    }
    void TermValue(const Term& term) {
        Text(term.name);
        Code(term.id);
        Text(term.description);
    }

    void WriteSuite(const Suite& suite) {
        AppendPString(fOut, suite.name);
        Text(suite.description);
        Code(suite.id);
        Append16(fOut, UInt16(suite.level));
        Append16(fOut, UInt16(suite.version));
        Count(suite.events);
        for (const Event& event : suite.events)
            WriteEvent(event);
        Count(suite.classes);
        for (const Class& written : suite.classes)
            WriteClass(written);
        Count(suite.comparisons);
        for (const Term& comparison : suite.comparisons)
            TermValue(comparison);
        Count(suite.enumerations);
        for (const Enumeration& enumeration : suite.enumerations) {
            Code(enumeration.id);
            Count(enumeration.enumerators);
            for (const Term& enumerator : enumeration.enumerators)
                TermValue(enumerator);
        }
    }

    void WriteEvent(const Event& event) {
        AppendPString(fOut, event.name);
        Text(event.description);
        Code(event.eventClass);
        Code(event.eventID);
        TypedValue(event.reply);
        TypedValue(event.direct);
        Count(event.params);
        for (const Param& param : event.params) {
            Text(param.name);
            Code(param.keyword);
            TypedValue(param.value);
        }
    }

    void WriteClass(const Class& written) {
        TermValue(written.term);
        Count(written.properties);
        for (const Property& property : written.properties) {
            Text(property.name);
            Code(property.id);
            TypedValue(property.value);
        }
        Count(written.elements);
        for (const Element& element : written.elements) {
            Code(element.elementClass);
            Count(element.forms);
            for (ResType form : element.forms)
                Code(form);
        }
    }

    std::vector<UInt8> fOut;
};

// --- The version resource

struct VersionNumber {
    int major = 0, minor = 0, bug = 0;
};

bool ParseVersion(const std::string& text, VersionNumber& number) {
    int parts[3] = {0, 0, 0};
    int count = 0, digits = 0;
    for (char c : text) {
        if (c == '.') {
            if (digits == 0 || ++count > 2) return false;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 2) {
            parts[count] = parts[count] * 10 + (c - '0');
            ++digits;
        } else {
            return false;
        }
    }
    if (digits == 0 || count == 0 || parts[1] > 9 || parts[2] > 9) return false;
    number = {parts[0], parts[1], parts[2]};
    return true;
}

UInt8 BCD(int value) { return UInt8((value / 10) << 4 | value % 10); }

const std::map<std::string, UInt8>& Stages() {
    static const std::map<std::string, UInt8> stages = {
        {"development", 0x20}, {"alpha", 0x40}, {"beta", 0x60}, {"final", 0x80}};
    return stages;
}

} // namespace

bool RezScriptingBodies::Reads(ResType type) {
    return type == 'aete' || type == 'vers';
}

std::vector<UInt8> RezScriptingBodies::Read(ResType type, RezTokenStream& in) {
    return type == 'aete' ? Dictionary(in) : Version(in);
}

std::vector<UInt8> RezScriptingBodies::Dictionary(RezTokenStream& in) {
    return DictionaryWriter().Write(ReadDictionary(in));
}

std::vector<UInt8> RezScriptingBodies::Version(RezTokenStream& in) {
    std::map<std::string, int> seen;
    std::string version, shortText, longText;
    UInt8 stage = 0x80, release = 0;
    SInt16 region = 0;
    while (!in.PeekIs(RezToken::kClose)) {
        int line = in.Peek().line;
        std::string field = in.Word("a version field (version, stage, release, region, short or long)");
        if (!seen.emplace(field, line).second) in.FailAt(line, "'" + field + "' is given twice");
        if (field == "version") {
            if (in.PeekWord("program")) {
                in.Take();
                if (sProgramVersion.empty()) in.FailAt(line, "the build gave no program version (--program-version)");
                version = sProgramVersion;
            } else {
                version = in.Text("the version");
            }
        } else if (field == "stage") {
            std::string name = in.Word("the stage (development, alpha, beta or final)");
            auto found = Stages().find(name);
            if (found == Stages().end()) in.FailAt(line, "unknown stage '" + name + "'");
            stage = found->second;
        } else if (field == "release") {
            release = UInt8(in.Number(0, 255, "the release"));
        } else if (field == "region") {
            region = in.Short("the region code");
        } else if (field == "short") {
            shortText = in.Text("the short version text");
        } else if (field == "long") {
            longText = in.Text("the long version text");
        } else {
            in.FailAt(line, "unknown version field '" + field + "'");
        }
    }
    if (!seen.count("version")) in.Fail("the version resource has no 'version'");
    VersionNumber number;
    if (!ParseVersion(version, number))
        in.FailAt(seen["version"], "'" + version + "' is not a version of the form 1.2 or 1.2.3 (minor and bug 0 to 9)");
    if (shortText.empty()) shortText = version;
    if (longText.empty()) longText = shortText;
    std::vector<UInt8> out = {BCD(number.major), UInt8(number.minor << 4 | number.bug), stage, release};
    Append16(out, UInt16(region));
    AppendPString(out, shortText);
    AppendPString(out, longText);
    return out;
}
