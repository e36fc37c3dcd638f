// The program's scripting dictionary ('aete' 0) as kavorctl reads it: the
// disc kinds that `make` takes, the properties that `get` and `set` name and
// the words of their enumerated values. A dictionary name becomes a word by
// turning its spaces into dashes ("files and folders" is files-and-folders).
#pragma once

#include "appleevents/AEDataModel.h"

#include <string>
#include <vector>

class KavorctlDictionary {
public:
    struct Term {
        std::string word;
        FourCharCode code = 0;
        std::string description;
    };
    struct Property {
        std::string word;
        FourCharCode code = 0;
        // The value's type; for an enumerated value, the enumeration's id.
        FourCharCode type = 0;
        bool enumerated = false;
        bool settable = false;
        // The class it belongs to: the application 'capp' or the disc 'Disc'.
        FourCharCode owner = 0;
        std::string description;
    };

    static constexpr FourCharCode kApplicationClass = 'capp';
    static constexpr FourCharCode kDiscClass = 'Disc';
    static constexpr FourCharCode kDiscKinds = 'DsKd';
    // An item of a video disc, the disc's element.
    static constexpr FourCharCode kAssetClass = 'Vtrk';

    // Reads the dictionary's bytes, checking every count and length against
    // them; false (with the reason) for bytes that do not hold together.
    bool Read(const std::vector<UInt8>& bytes, std::string& error);
    // 'aete' 0 of the program's bundle (the same one the program reads).
    bool ReadFromBundle(std::string& error);
    static bool BundleDictionaryBytes(std::vector<UInt8>& bytes, std::string& error);

    // The disc's properties are looked at before the application's.
    const Property* FindProperty(const std::string& word) const;
    // A property of that class only.
    const Property* FindProperty(const std::string& word, FourCharCode owner) const;
    // A word of an enumeration (for the disc kinds, kDiscKinds).
    const Term* FindEnumerator(FourCharCode enumeration, const std::string& word) const;
    // The word of an enumeration's code; empty for a code it does not have.
    std::string WordOf(FourCharCode enumeration, FourCharCode code) const;
    // The kinds and properties with their descriptions, for --help.
    std::string TermsText() const;

private:
    struct Enumeration {
        FourCharCode id = 0;
        std::vector<Term> terms;
    };
    class Reader;
    static std::string Word(const std::string& name);

    std::vector<Property> fProperties;
    std::vector<Enumeration> fEnumerations;
};
