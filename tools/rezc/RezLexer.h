// Splits a resource source into tokens: words, numbers (decimal or 0x hex,
// with an optional minus), texts in double quotes, four-character codes in
// single quotes, braces. A # starts a comment that runs to the end of the line.
#pragma once

#include "RezToken.h"

#include <string>
#include <vector>

class RezLexer {
public:
    RezLexer(const std::string& source, const std::string& file) : fSource(source), fFile(file) {}

    // Every token, ending with one kEnd; throws RezError.
    std::vector<RezToken> Tokens();

private:
    RezToken Next();
    void SkipSpaceAndComments();
    RezToken Word();
    RezToken Number();
    RezToken Quoted(char quote, RezToken::Kind kind);
    [[noreturn]] void Fail(const std::string& message) const;

    const std::string& fSource;
    std::string fFile;
    std::size_t fAt = 0;
    int fLine = 1;
};
