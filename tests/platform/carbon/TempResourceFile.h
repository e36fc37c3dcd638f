// A resource file in a temporary folder, current on top of the resource chain
// for the life of the object, with helpers that add the resource kinds the
// alert and message code reads. Header only, so that the tests of any folder
// can use it.
#pragma once

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

class TempResourceFile {
public:
    struct Item {
        SInt16 kind; // 4 button, 8 static text
        std::string text;
    };

    TempResourceFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavor-res-XXXXXX").string();
        std::vector<char> folder(pattern.begin(), pattern.end());
        folder.push_back('\0');
        if (!mkdtemp(folder.data())) ADD_FAILURE() << "no temporary folder";
        fFolder = folder.data();
        std::string path = fFolder + "/test.rsrc";
        EXPECT_EQ(CreateResourceFileAtPath(path.c_str()), noErr);
        EXPECT_EQ(OpenResourceFileAtPath(path.c_str(), 3, &fRefNum), noErr);
    }

    ~TempResourceFile() {
        if (fRefNum > 0) CloseResFile(fRefNum);
        std::error_code ignored;
        std::filesystem::remove_all(fFolder, ignored);
    }

    TempResourceFile(const TempResourceFile&) = delete;
    TempResourceFile& operator=(const TempResourceFile&) = delete;

    short RefNum() const { return fRefNum; }

    void AddBytes(ResType type, short id, const std::vector<UInt8>& bytes) {
        Handle h = NewHandle(Size(bytes.size()));
        ASSERT_NE(h, nullptr);
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        AddResource(h, type, id, nullptr);
        ASSERT_EQ(ResError(), noErr);
    }

    // 'STR ', 'Estr': one length-prefixed string.
    void AddPascal(ResType type, short id, const std::string& text) { AddBytes(type, id, Pascal(text)); }

    // 'STR#': a count, then the strings.
    void AddStringList(short id, std::initializer_list<std::string> items) {
        std::vector<UInt8> bytes(2);
        WriteBE16(bytes.data(), UInt16(items.size()));
        for (const std::string& item : items) {
            std::vector<UInt8> p = Pascal(item);
            bytes.insert(bytes.end(), p.begin(), p.end());
        }
        AddBytes('STR#', id, bytes);
    }

    // 'ALRT': bounds, item list id, stages.
    void AddAlert(short id, short itemListID, UInt16 stages) {
        std::vector<UInt8> bytes(12, 0);
        WriteBE16(&bytes[8], UInt16(itemListID));
        WriteBE16(&bytes[10], stages);
        AddBytes('ALRT', id, bytes);
    }

    // 'DITL': count - 1, then each item padded to an even length.
    void AddItemList(short id, std::initializer_list<Item> items) {
        std::vector<UInt8> bytes(2);
        WriteBE16(bytes.data(), UInt16(items.size() - 1));
        for (const Item& item : items) {
            bytes.insert(bytes.end(), 12, 0);
            bytes.push_back(UInt8(item.kind));
            std::vector<UInt8> p = Pascal(item.text);
            bytes.insert(bytes.end(), p.begin(), p.end());
            if (item.text.size() & 1) bytes.push_back(0);
        }
        AddBytes('DITL', id, bytes);
    }

    static std::vector<UInt8> Pascal(const std::string& text) {
        std::vector<UInt8> bytes(text.size() + 1);
        bytes[0] = UInt8(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            bytes[i + 1] = UInt8(text[i]);
        return bytes;
    }

private:
    std::string fFolder;
    short fRefNum = -1;
};
