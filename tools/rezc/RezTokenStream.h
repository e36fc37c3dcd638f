// Reading a file's tokens in order, with the checks every body needs: numbers
// in range, texts converted to Mac Roman, words expected. Every failure is a
// RezError naming the file and line.
#pragma once

#include "RezToken.h"

#include "base/MacTypes.h"

#include <string>
#include <vector>

class RezTokenStream {
public:
    RezTokenStream(std::vector<RezToken> tokens, std::string file)
        : fTokens(std::move(tokens)), fFile(std::move(file)) {}

    const RezToken& Peek() const { return fTokens[fAt]; }
    const RezToken& Take();
    bool AtEnd() const { return Peek().kind == RezToken::kEnd; }
    bool PeekIs(RezToken::Kind kind) const { return Peek().kind == kind; }
    bool PeekWord(const char* word) const { return PeekIs(RezToken::kWord) && Peek().text == word; }

    void Expect(RezToken::Kind kind, const char* what);
    std::string Word(const char* what);
    std::int64_t Number(std::int64_t min, std::int64_t max, const char* what);
    SInt16 Short(const char* what) { return SInt16(Number(-32768, 32767, what)); }
    // A 16-bit word given as 0..65535 or as a negative short.
    UInt16 Word16(const char* what) { return UInt16(Number(-32768, 65535, what)); }
    // A text token as Mac Roman bytes, at most maxLength of them.
    std::string Text(const char* what, std::size_t maxLength = 255);
    ResType Code(const char* what);

    [[noreturn]] void Fail(const std::string& message) const { FailAt(Peek().line, message); }
    [[noreturn]] void FailAt(int line, const std::string& message) const;
    const std::string& File() const { return fFile; }

private:
    static const char* Describe(const RezToken& token);

    std::vector<RezToken> fTokens;
    std::string fFile;
    std::size_t fAt = 0;
};
