#include "RezParser.h"

#include "RezBodies.h"
#include "RezError.h"
#include "RezLexer.h"
#include "RezTokenStream.h"

#include <fstream>
#include <map>
#include <sstream>

namespace {

const std::map<std::string, UInt8>& Attributes() {
    static const std::map<std::string, UInt8> attributes = {
        {"sysheap", resSysHeap}, {"purgeable", resPurgeable}, {"locked", resLocked},
        {"protected", resProtected}, {"preload", resPreload},
    };
    return attributes;
}

RezResource ParseResource(RezTokenStream& in) {
    RezResource resource;
    resource.file = in.File();
    resource.line = in.Peek().line;
    std::string keyword = in.Word("'resource'");
    if (keyword != "resource")
        in.FailAt(resource.line, "expected 'resource', found '" + keyword + "'");
    ResourceItem& item = resource.item;
    item.type = in.Code("the resource type");
    item.id = in.Short("the resource id");
    if (in.PeekIs(RezToken::kText))
        item.name = in.Text("the resource name");
    while (in.PeekIs(RezToken::kWord)) {
        int line = in.Peek().line;
        std::string word = in.Take().text;
        auto attribute = Attributes().find(word);
        if (attribute == Attributes().end())
            in.FailAt(line, "unknown attribute '" + word + "'");
        item.attributes |= attribute->second;
    }
    in.Expect(RezToken::kOpen, "'{'");
    item.data = RezBodies::Read(item.type, item.id, in);
    return resource;
}

} // namespace

std::vector<RezResource> RezParser::ParseText(const std::string& source, const std::string& file) {
    RezTokenStream in(RezLexer(source, file).Tokens(), file);
    std::vector<RezResource> resources;
    while (!in.AtEnd())
        resources.push_back(ParseResource(in));
    return resources;
}

std::vector<RezResource> RezParser::ParseFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw RezError(path, 0, "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseText(text.str(), path);
}
