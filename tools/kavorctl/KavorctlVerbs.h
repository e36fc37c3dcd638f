// The verbs of kavorctl as Apple events of the program's suite: make, add,
// write, save-image, get, set, status, eject, tray, mount, compare,
// request-blank, end-session, open and quit. KIND and PROP words come from
// the program's dictionary.
#pragma once

#include "KavorctlDictionary.h"

#include "appleevents/AEDataModel.h"

#include <string>
#include <vector>

class KavorctlVerbs {
public:
    explicit KavorctlVerbs(const KavorctlDictionary& dictionary) : fDictionary(dictionary) {}

    // The event the words ask for (the verb first); false with the reason
    // for words it cannot read. The caller disposes of the event.
    bool MakeEvent(const std::vector<std::string>& words, AppleEvent* event, std::string& error) const;
    // Whether the verb is one of these (not send, not status).
    static bool Knows(const std::string& verb);
    // The verbs and their options.
    static std::string Usage();

    // get-data of a property of the disc or the application.
    bool MakeGet(const std::string& word, AppleEvent* event, std::string& error) const;

private:
    using Words = std::vector<std::string>;
    bool MakeSet(const Words& words, AppleEvent* event, std::string& error) const;
    bool MakeAssetGet(const Words& words, AppleEvent* event, std::string& error) const;
    bool MakeAssetSet(const Words& words, AppleEvent* event, std::string& error) const;
    bool MakeAssetMove(const Words& words, AppleEvent* event, std::string& error) const;
    bool AssetPropertySpecifier(const Words& words, const KavorctlDictionary::Property** property,
                                AEDesc* specifier, std::string& error) const;
    static bool AssetSpecifier(const std::string& index, AEDesc* specifier, std::string& error);
    bool MakeAdd(const Words& words, AppleEvent* event, std::string& error) const;
    bool MakeWrite(const Words& words, AppleEvent* event, std::string& error) const;
    bool MakeValue(const KavorctlDictionary::Property& property, const std::string& text, AEDesc* value,
                   std::string& error) const;
    static void NewEvent(AEEventClass eventClass, AEEventID eventID, AppleEvent* event);
    static void PropertySpecifier(FourCharCode owner, FourCharCode property, AEDesc* specifier);
    static void Put(AppleEvent* event, AEKeyword key, AEDesc* value);
    static void PutFile(AppleEvent* event, AEKeyword key, const std::string& path);
    static void PutBoolean(AppleEvent* event, AEKeyword key, bool value);
    static void PutText(AppleEvent* event, AEKeyword key, const std::string& text);
    static void PutCode(AppleEvent* event, AEKeyword key, DescType type, FourCharCode code);

    const KavorctlDictionary& fDictionary;
};
