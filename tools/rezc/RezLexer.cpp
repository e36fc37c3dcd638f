#include "RezLexer.h"

#include "RezError.h"

#include <cctype>

namespace {
bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
} // namespace

std::vector<RezToken> RezLexer::Tokens() {
    std::vector<RezToken> tokens;
    do {
        tokens.push_back(Next());
    } while (tokens.back().kind != RezToken::kEnd);
    return tokens;
}

void RezLexer::Fail(const std::string& message) const { throw RezError(fFile, fLine, message); }

void RezLexer::SkipSpaceAndComments() {
    while (fAt < fSource.size()) {
        char c = fSource[fAt];
        if (c == '\n')
            ++fLine;
        if (c == '#') {
            while (fAt < fSource.size() && fSource[fAt] != '\n')
                ++fAt;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c)))
            return;
        ++fAt;
    }
}

RezToken RezLexer::Next() {
    SkipSpaceAndComments();
    RezToken token;
    token.line = fLine;
    if (fAt >= fSource.size())
        return token;
    char c = fSource[fAt];
    if (c == '{' || c == '}') {
        ++fAt;
        token.kind = c == '{' ? RezToken::kOpen : RezToken::kClose;
        return token;
    }
    if (c == '"')
        return Quoted('"', RezToken::kText);
    if (c == '\'')
        return Quoted('\'', RezToken::kCode);
    if (IsWordStart(c))
        return Word();
    if (IsDigit(c) || (c == '-' && fAt + 1 < fSource.size() && IsDigit(fSource[fAt + 1])))
        return Number();
    Fail(std::string("unexpected character '") + c + "'");
}

RezToken RezLexer::Word() {
    RezToken token;
    token.kind = RezToken::kWord;
    token.line = fLine;
    while (fAt < fSource.size() && IsWordPart(fSource[fAt]))
        token.text += fSource[fAt++];
    return token;
}

RezToken RezLexer::Number() {
    RezToken token;
    token.kind = RezToken::kNumber;
    token.line = fLine;
    bool negative = fSource[fAt] == '-';
    if (negative)
        ++fAt;
    int base = 10;
    if (fSource.compare(fAt, 2, "0x") == 0 || fSource.compare(fAt, 2, "0X") == 0) {
        base = 16;
        fAt += 2;
    }
    std::size_t start = fAt;
    std::int64_t value = 0;
    while (fAt < fSource.size() && IsWordPart(fSource[fAt])) {
        char c = char(std::tolower(static_cast<unsigned char>(fSource[fAt])));
        int digit = IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
        if (digit >= base)
            Fail("malformed number");
        value = value * base + digit;
        if (value > 0xFFFFFFFFLL)
            Fail("number out of range");
        ++fAt;
    }
    if (fAt == start)
        Fail("malformed number");
    token.number = negative ? -value : value;
    return token;
}

RezToken RezLexer::Quoted(char quote, RezToken::Kind kind) {
    RezToken token;
    token.kind = kind;
    token.line = fLine;
    ++fAt;
    for (;;) {
        if (fAt >= fSource.size() || fSource[fAt] == '\n')
            Fail(quote == '"' ? "unterminated text" : "unterminated code");
        char c = fSource[fAt++];
        if (c == quote)
            return token;
        if (c != '\\') {
            token.text += c;
            continue;
        }
        char escaped = fAt < fSource.size() ? fSource[fAt++] : '\0';
        switch (escaped) {
        case 'n': // a line break, as Mac text has it
        case 'r':
            token.text += '\r';
            break;
        case 't':
            token.text += '\t';
            break;
        case '\\':
        case '"':
        case '\'':
            token.text += escaped;
            break;
        default:
            Fail(std::string("unknown escape '\\") + escaped + "'");
        }
    }
}
