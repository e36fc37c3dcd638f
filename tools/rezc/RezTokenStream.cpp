#include "RezTokenStream.h"

#include "MacRomanEncoder.h"
#include "RezError.h"

const RezToken& RezTokenStream::Take() {
    const RezToken& token = fTokens[fAt];
    if (token.kind != RezToken::kEnd)
        ++fAt;
    return token;
}

void RezTokenStream::FailAt(int line, const std::string& message) const {
    throw RezError(fFile, line, message);
}

const char* RezTokenStream::Describe(const RezToken& token) {
    switch (token.kind) {
    case RezToken::kEnd:
        return "the end of the file";
    case RezToken::kWord:
        return "a word";
    case RezToken::kNumber:
        return "a number";
    case RezToken::kText:
        return "a text";
    case RezToken::kCode:
        return "a four-character code";
    case RezToken::kOpen:
        return "'{'";
    case RezToken::kClose:
        return "'}'";
    }
    return "something else";
}

void RezTokenStream::Expect(RezToken::Kind kind, const char* what) {
    if (!PeekIs(kind))
        Fail(std::string("expected ") + what + ", found " + Describe(Peek()));
    Take();
}

std::string RezTokenStream::Word(const char* what) {
    if (!PeekIs(RezToken::kWord))
        Fail(std::string("expected ") + what + ", found " + Describe(Peek()));
    return Take().text;
}

std::int64_t RezTokenStream::Number(std::int64_t min, std::int64_t max, const char* what) {
    if (!PeekIs(RezToken::kNumber))
        Fail(std::string("expected ") + what + " (a number), found " + Describe(Peek()));
    const RezToken& token = Take();
    if (token.number < min || token.number > max)
        FailAt(token.line, std::string(what) + " " + std::to_string(token.number) + " is out of range (" +
                               std::to_string(min) + " to " + std::to_string(max) + ")");
    return token.number;
}

std::string RezTokenStream::Text(const char* what, std::size_t maxLength) {
    if (!PeekIs(RezToken::kText))
        Fail(std::string("expected ") + what + " (a text in double quotes), found " + Describe(Peek()));
    const RezToken& token = Take();
    std::string bytes, problem;
    if (!MacRomanEncoder::Encode(token.text, bytes, problem))
        FailAt(token.line, problem);
    if (bytes.size() > maxLength)
        FailAt(token.line, std::string(what) + " is " + std::to_string(bytes.size()) +
                               " bytes long; at most " + std::to_string(maxLength) + " fit");
    return bytes;
}

ResType RezTokenStream::Code(const char* what) {
    if (!PeekIs(RezToken::kCode))
        Fail(std::string("expected ") + what + " (a code in single quotes such as 'STR#'), found " +
             Describe(Peek()));
    const RezToken& token = Take();
    std::string bytes, problem;
    if (!MacRomanEncoder::Encode(token.text, bytes, problem))
        FailAt(token.line, problem);
    if (bytes.size() != 4)
        FailAt(token.line, "'" + token.text + "' is not four characters long");
    return (ResType(UInt8(bytes[0])) << 24) | (ResType(UInt8(bytes[1])) << 16) |
           (ResType(UInt8(bytes[2])) << 8) | ResType(UInt8(bytes[3]));
}
