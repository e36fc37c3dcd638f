// Descriptors own copies of their data; lists and records own copies of
// their items, numbered from 1, and records find items by keyword.
#include "AEFixture.h"

namespace {

using Descriptors = AETest;
using Lists = AETest;

TEST_F(Descriptors, HoldACopyOfTheirDataUntilDisposed) {
    char text[] = "hello";
    AEDesc desc;
    ASSERT_EQ(AECreateDesc(typeChar, text, 5, &desc), noErr);
    // Changing the source after the descriptor is made would show up below if it still pointed at
    // this array.
    text[0] = 'J';
    EXPECT_EQ(desc.descriptorType, DescType(typeChar));
    EXPECT_EQ(String(desc), "hello");

    char partial[3] = {};
    // A buffer shorter than the data is no error; it gets the first bytes, here three of five.
    EXPECT_EQ(AEGetDescData(&desc, partial, 3), noErr);
    EXPECT_EQ(std::string(partial, 3), "hel");

    AEDesc copy;
    ASSERT_EQ(AEDuplicateDesc(&desc, &copy), noErr);
    EXPECT_NE(copy.dataHandle, desc.dataHandle);
    // The original goes first, so reading the copy afterwards proves that the two share no data.
    // Disposal also resets the descriptor to the null type and a null handle.
    AEDisposeDesc(&desc);
    EXPECT_EQ(desc.descriptorType, DescType(typeNull));
    EXPECT_EQ(desc.dataHandle, nullptr);
    EXPECT_EQ(String(copy), "hello");

    // Replacing changes type and data together in the same descriptor, and the new data may be
    // shorter, here three bytes in place of five.
    ASSERT_EQ(AEReplaceDescData(typeUTF8Text, "bye", 3, &copy), noErr);
    EXPECT_EQ(copy.descriptorType, DescType(typeUTF8Text));
    EXPECT_EQ(String(copy), "bye");
    AEDisposeDesc(&copy);
}

TEST_F(Descriptors, NullAndEmptyDescriptorsAndBadSizes) {
    AEDesc null;
    AEInitializeDesc(&null);
    EXPECT_EQ(AEGetDescDataSize(&null), 0);
    // Disposing of a null descriptor is allowed, so cleanup code need not check for one.
    EXPECT_EQ(AEDisposeDesc(&null), noErr);

    AEDesc empty;
    // A null pointer is accepted only because the size is 0; with a size of 4 the same call is
    // refused below.
    ASSERT_EQ(AECreateDesc(typeChar, nullptr, 0, &empty), noErr);
    EXPECT_EQ(AEGetDescDataSize(&empty), 0);
    AEDisposeDesc(&empty);

    AEDesc bad;
    EXPECT_EQ(AECreateDesc(typeChar, "x", -1, &bad), paramErr);
    // A refused creation still sets the result to null, so it holds nothing to dispose of.
    EXPECT_EQ(bad.dataHandle, nullptr);
    EXPECT_EQ(AECreateDesc(typeChar, nullptr, 4, &bad), paramErr);
}

TEST_F(Lists, PutGetReplaceAndDeleteByIndex) {
    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    EXPECT_EQ(list.descriptorType, DescType(typeAEList));
    SInt32 one = 1, two = 2;
    ASSERT_EQ(AEPutPtr(&list, 0, typeSInt32, &one, 4), noErr);
    AEDesc second = Long(2);
    // An index one past the end appends just as 0 does: the list has one item, so 2 adds the
    // second.
    ASSERT_EQ(AEPutDesc(&list, 2, &second), noErr);
    // The list holds its own copy by now, so the caller's descriptor can go at once.
    AEDisposeDesc(&second);
    AEDesc text = Text("3");
    ASSERT_EQ(AEPutDesc(&list, 0, &text), noErr);
    AEDisposeDesc(&text);

    long count = 0;
    ASSERT_EQ(AECountItems(&list, &count), noErr);
    EXPECT_EQ(count, 3);

    // Items come back coerced to the type asked for, with the list's keyword.
    AEKeyword key = 0;
    DescType type = 0;
    SInt32 value = 0;
    Size size = 0;
    // Item 3 was stored as the text "3" and is read here as a number, so the coercion happens on
    // the way out and not when the item is put in.
    ASSERT_EQ(AEGetNthPtr(&list, 3, typeSInt32, &key, &type, &value, sizeof value, &size), noErr);
    // Items of a plain list have no keyword, and the wildcard is reported in its place.
    EXPECT_EQ(key, AEKeyword(typeWildCard));
    EXPECT_EQ(type, DescType(typeSInt32));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(size, 4);

    // Index 1 is taken, so this replaces the item; the count is still 3 before the deletion below.
    ASSERT_EQ(AEPutPtr(&list, 1, typeSInt32, &two, 4), noErr);
    AEDesc first;
    ASSERT_EQ(AEGetNthDesc(&list, 1, typeWildCard, &key, &first), noErr);
    EXPECT_EQ(LongOf(first), 2);
    AEDisposeDesc(&first);

    ASSERT_EQ(AEDeleteItem(&list, 1), noErr);
    ASSERT_EQ(AECountItems(&list, &count), noErr);
    EXPECT_EQ(count, 2);
    AEDisposeDesc(&list);
}

TEST_F(Lists, IndexesOutsideTheListAreRefused) {
    // A list of one item: 0 and 2 append, 1 replaces, the rest is refused.
    struct Case {
        long index;
        OSErr get;
        OSErr put;
        long countAfterPut;
    };
    const Case cases[] = {{0, errAEIllegalIndex, noErr, 2},
                          {1, noErr, noErr, 1},
                          {2, errAEIllegalIndex, noErr, 2},
                          {3, errAEIllegalIndex, errAEIllegalIndex, 1},
                          {-1, errAEIllegalIndex, errAEIllegalIndex, 1}};
    SInt32 value = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        AEDescList one;
        ASSERT_EQ(AECreateList(nullptr, 0, false, &one), noErr);
        ASSERT_EQ(AEPutPtr(&one, 0, typeSInt32, &value, 4), noErr);
        AEDesc item;
        EXPECT_EQ(AEGetNthDesc(&one, c.index, typeWildCard, nullptr, &item), c.get);
        // This also runs after a refused get, and so relies on that call leaving a null descriptor
        // behind.
        AEDisposeDesc(&item);
        // Deleting accepts the same indexes as getting, hence the same expected status.
        EXPECT_EQ(AEDeleteItem(&one, c.index), c.get);
        // These two calls bring the list back to one item whatever the deletion did. If index 1
        // was deleted, the append restores it and item 2 is not there to delete; if nothing was
        // deleted, the append makes two and the second goes again.
        AEPutPtr(&one, 0, typeSInt32, &value, 4);
        AEDeleteItem(&one, 2);
        EXPECT_EQ(AEPutPtr(&one, c.index, typeSInt32, &value, 4), c.put);
        long count = 0;
        AECountItems(&one, &count);
        EXPECT_EQ(count, c.countAfterPut);
        AEDisposeDesc(&one);
    }

    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    ASSERT_EQ(AEPutPtr(&list, 0, typeSInt32, &value, 4), noErr);
    // A buffer smaller than the item gets what fits and learns the full size.
    char small[2] = {};
    Size size = 0;
    AEDesc text = Text("abcdef");
    // Index 1 replaces the number with six bytes of text, so the two-byte buffer below is too
    // small for it.
    ASSERT_EQ(AEPutDesc(&list, 1, &text), noErr);
    AEDisposeDesc(&text);
    ASSERT_EQ(AEGetNthPtr(&list, 1, typeChar, nullptr, nullptr, small, 2, &size), noErr);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::string(small, 2), "ab");

    AEDesc plain = Long(1);
    long count = 0;
    // A plain value is not treated as a list of one: both counting and putting report the wrong
    // data type.
    EXPECT_EQ(AECountItems(&plain, &count), errAEWrongDataType);
    EXPECT_EQ(AEPutDesc(&plain, 0, &plain), errAEWrongDataType);
    AEDisposeDesc(&plain);
    AEDisposeDesc(&list);
}

TEST_F(Lists, RecordsKeepOneItemPerKeyword) {
    AERecord record;
    ASSERT_EQ(AECreateList(nullptr, 0, true, &record), noErr);
    EXPECT_EQ(record.descriptorType, DescType(typeAERecord));
    EXPECT_TRUE(AECheckIsRecord(&record));
    SInt32 a = 1, b = 2;
    ASSERT_EQ(AEPutKeyPtr(&record, 'aaaa', typeSInt32, &a, 4), noErr);
    ASSERT_EQ(AEPutKeyPtr(&record, 'bbbb', typeSInt32, &b, 4), noErr);
    // A keyword already present has its value replaced where it stands, so the count stays at 2
    // and 'bbbb' is still item 2.
    ASSERT_EQ(AEPutKeyPtr(&record, 'aaaa', typeSInt32, &b, 4), noErr);

    long count = 0;
    ASSERT_EQ(AECountItems(&record, &count), noErr);
    EXPECT_EQ(count, 2);
    AEKeyword key = 0;
    AEDesc item;
    ASSERT_EQ(AEGetNthDesc(&record, 2, typeWildCard, &key, &item), noErr);
    EXPECT_EQ(key, AEKeyword('bbbb'));
    AEDisposeDesc(&item);

    SInt32 value = 0;
    DescType type = 0;
    Size size = 0;
    // With no buffer the call reports only type and size, and the size is that of the coerced
    // data: the number 2 as text is one byte.
    ASSERT_EQ(AEGetKeyPtr(&record, 'aaaa', typeChar, &type, nullptr, 0, &size), noErr);
    EXPECT_EQ(type, DescType(typeChar));
    EXPECT_EQ(size, 1);
    ASSERT_EQ(AEGetKeyPtr(&record, 'aaaa', typeSInt32, &type, &value, 4, &size), noErr);
    EXPECT_EQ(value, 2);
    // Unlike the call above, this reports the item as stored, with no coercion: a long of four
    // bytes.
    ASSERT_EQ(AESizeOfKeyDesc(&record, 'bbbb', &type, &size), noErr);
    EXPECT_EQ(type, DescType(typeSInt32));
    EXPECT_EQ(size, 4);

    EXPECT_EQ(AEGetKeyDesc(&record, 'cccc', typeWildCard, &item), errAEDescNotFound);
    EXPECT_EQ(AEDeleteKeyDesc(&record, 'aaaa'), noErr);
    EXPECT_EQ(AEDeleteKeyDesc(&record, 'aaaa'), errAEDescNotFound);

    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    // A plain list has no keywords, so putting an item by keyword is refused.
    EXPECT_EQ(AEPutKeyPtr(&list, 'aaaa', typeSInt32, &a, 4), errAEWrongDataType);
    EXPECT_FALSE(AECheckIsRecord(&list));
    AEDisposeDesc(&list);
    AEDisposeDesc(&record);
}

TEST_F(Lists, NestedCopiesAreDeepAndFlattenToTheirItems) {
    AEDescList inner, outer;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &inner), noErr);
    ASSERT_EQ(AECreateList(nullptr, 0, false, &outer), noErr);
    SInt32 value = 0x01020304;
    ASSERT_EQ(AEPutPtr(&inner, 0, typeSInt32, &value, 4), noErr);
    ASSERT_EQ(AEPutDesc(&outer, 0, &inner), noErr);
    // The outer list took a copy: changing the inner one leaves it alone.
    ASSERT_EQ(AEPutPtr(&inner, 0, typeSInt32, &value, 4), noErr);

    AEDescList copy;
    ASSERT_EQ(AEDuplicateDesc(&outer, &copy), noErr);
    // The copy must still reach its nested list after the outer list it was made from is gone.
    AEDisposeDesc(&outer);
    AEDesc item;
    ASSERT_EQ(AEGetNthDesc(&copy, 1, typeAEList, nullptr, &item), noErr);
    long count = 0;
    ASSERT_EQ(AECountItems(&item, &count), noErr);
    // The inner list had one item when it was put into the outer one; the second was added only
    // afterwards.
    EXPECT_EQ(count, 1);
    AEDisposeDesc(&item);

    // count, then key, type, size and data of each item, big-endian.
    std::vector<UInt8> flat = Bytes(copy);
    // The outer count takes 4 bytes and the item's key, type and size 12. Its data is the inner
    // list in the same form, 4 + 12 + 4 = 20, which makes 36. A wrong size stops the test before
    // the bytes are indexed.
    ASSERT_EQ(flat.size(), 4u + 12u + (4u + 12u + 4u));
    // The last of the four count bytes is the low one in big-endian order, so a count of 1 shows
    // up here.
    EXPECT_EQ(flat[3], 1);
    // The type follows the count and the key, 4 bytes each, and so starts at byte 8.
    EXPECT_EQ(std::string(flat.begin() + 8, flat.begin() + 12), "list");
    AEDisposeDesc(&copy);
    AEDisposeDesc(&inner);
}

} // namespace
