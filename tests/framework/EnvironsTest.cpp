// The drawing environment chain: set-up front to back, put back back to
// front, background drawing from the head, foreground drawing ending at the
// head, appended chains, and a head that takes its whole chain with it.
#include "src/framework/views/CEnvirons.h"

#include "base/MacTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes what each hook does into a shared log, and its name when it goes.
class Link : public CEnvirons {
public:
    Link(std::string* log, char name) : fLog(log), fName(name) {}
    ~Link() override { *fLog += std::string("~") + fName; }
    void Restore() override { Note('+'); }
    void PutBack() override { Note('-'); }
    void DrawBefore(CPane*, Rect* area) override {
        Note('<');
        if (area) area->top++; // shows each link gets the same rectangle
    }
    void DrawAfter(CPane*, Rect*) override { Note('>'); }

private:
    void Note(char what) { *fLog += std::string(1, what) + fName; }
    std::string* fLog;
    char fName;
};

TEST(EnvironsChain, RunsItsHooksFromTheHeadInAndFromTheTailOut) {
    std::string log;
    {
        auto* head = new Link(&log, 'a');
        head->Append(new Link(&log, 'b'));
        head->Append(new Link(&log, 'c'));
        Rect area{0, 0, 10, 10};
        head->Setup();
        head->Background(nullptr, &area);
        head->Foreground(nullptr, &area);
        head->Teardown();
        EXPECT_EQ(area.top, 3);
        EXPECT_EQ(log, "+a+b+c<a<b<c>c>b>a-c-b-a");
        log.clear();
        delete head;
    }
    EXPECT_EQ(log, "~a~b~c");
}

TEST(EnvironsChain, AppendingAChainHangsAllOfItBehindTheLastLink) {
    std::string log;
    Link first(&log, 'a');
    first.Append(new Link(&log, 'b'));
    auto* other = new Link(&log, 'c');
    other->Append(new Link(&log, 'd'));
    first.Append(other);
    first.Setup();
    EXPECT_EQ(log, "+a+b+c+d");
    int links = 0;
    for (CEnvirons* e = &first; e; e = e->GetNext()) ++links;
    EXPECT_EQ(links, 4);
}

} // namespace
