// The desktop's CLIPBOARD behind the scrap. When the program puts text on
// the scrap ('utxt', else 'TEXT' in Mac Roman) the clipboard offers it to
// other programs as UTF-8; when another program takes the clipboard its text
// is asked for without waiting, and lands on the scrap as 'utxt' and 'TEXT'
// when it arrives, while the loop runs. Lines end in LF on the desktop and in
// CR on the scrap. File URLs on the scrap ('furl') are offered as a URI list
// and as the file managers' list of copied files; such lists from other
// programs land on the scrap as 'furl' with their paths as text. Main
// thread only.
#pragma once

#include <string>

class GtkClipboardBridge {
public:
    static void Install();
    // The scrap's text as the desktop takes it: UTF-8, lines ended by LF;
    // empty when the scrap holds no text other programs may see.
    static std::string ScrapText();
    // Replaces the scrap with the desktop's text (UTF-8).
    static void PutOnScrap(const std::string& utf8);
    // The scrap's file URLs as a URI list; empty when it holds none.
    static std::string ScrapFileURLs();
    // Replaces the scrap with the files of a URI list (or of the file
    // managers' list of copied files): their URLs, and their paths as text.
    static void PutFilesOnScrap(const std::string& list);
};
