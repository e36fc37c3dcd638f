// What a descriptor's storage holds: plain bytes, or the items of a list, a
// record-like descriptor (records, object specifiers, insertion locations,
// tests) or an Apple event (its parameters, with its attributes beside
// them). Items own their descriptors; a copy is deep.
#pragma once

#include "appleevents/AEDataModel.h"

#include <vector>

class AEDescStorage {
public:
    enum class Kind { kData, kList, kRecord, kEvent };
    struct Item {
        AEKeyword key;
        AEDesc desc;
    };

    explicit AEDescStorage(Kind kind) : fKind(kind) {}
    ~AEDescStorage();
    AEDescStorage(const AEDescStorage&) = delete;
    AEDescStorage& operator=(const AEDescStorage&) = delete;

    // A deep copy; null when memory runs out.
    AEDescStorage* Clone() const;

    Kind GetKind() const { return fKind; }
    bool IsKeyed() const { return fKind == Kind::kRecord || fKind == Kind::kEvent; }

    std::vector<UInt8>& Bytes() { return fBytes; }
    const std::vector<UInt8>& Bytes() const { return fBytes; }
    std::vector<Item>& Items() { return fItems; }
    const std::vector<Item>& Items() const { return fItems; }
    std::vector<Item>& Attributes() { return fAttributes; }
    const std::vector<Item>& Attributes() const { return fAttributes; }

    // Keyed lookup among items or attributes; null when absent.
    static Item* Find(std::vector<Item>& items, AEKeyword key);
    static const Item* Find(const std::vector<Item>& items, AEKeyword key);

    // Parameters of an event put and not read since: the 'miss' attribute.
    void NoteUnread(AEKeyword key);
    void NoteRead(AEKeyword key) const;
    const std::vector<AEKeyword>& UnreadKeys() const { return fUnread; }

    // The flattened form AEGetDescData copies for structured storage:
    // big-endian count, then per item its key, type, size and data padded to
    // an even length (an event: its attributes, then its parameters).
    std::vector<UInt8> Flatten() const;

private:
    Kind fKind;
    std::vector<UInt8> fBytes;
    std::vector<Item> fItems;
    std::vector<Item> fAttributes;
    // Reading a parameter does not change the event as its holder sees it.
    mutable std::vector<AEKeyword> fUnread;
};
