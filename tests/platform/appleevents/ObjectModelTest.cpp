// Resolving object specifiers through a small object model: containers are
// walked from the outside in through the accessors, lists of tokens resolve
// each item, and tests and ranges are worked out by counting, getting by
// index and comparing.
#include "AEFixture.h"

#include <cstring>
#include <memory>

namespace {

// The model: the application holds windows, a window holds panes. A token
// is the node's class with its address; a property token the owner's
// address and the property code.
struct Node {
    // The children are plain pointers; the nodes belong to the model's vector. Their order is the
    // order in which they were added, and it decides what position 1, 2 and so on mean.
    DescType cls;
    std::string name;
    std::vector<Node*> children;
};

// Owns the nodes and counts what the callbacks do. Each node is allocated on its own because
// tokens and child lists hold its address, which must not move when the vector grows.
struct Model {
    Node app{cApplication, "app", {}};
    std::vector<std::unique_ptr<Node>> nodes;
    int disposed = 0;
    int accessed = 0;
    // Filled by the resolver through the ErrDesc callback with the specifier that failed. The
    // model owns the contents, so they must be disposed of before the next failure is examined and
    // at the end of the test.
    AEDesc errDesc{typeNull, nullptr};

    Node* Add(Node* parent, DescType cls, const std::string& name) {
        nodes.push_back(std::make_unique<Node>(Node{cls, name, {}}));
        parent->children.push_back(nodes.back().get());
        return nodes.back().get();
    }
};
// The counting, comparing and disposing callbacks get no context argument, so they reach the model
// of the running test through this pointer. It is valid only between SetUp and TearDown.
Model* gModel = nullptr;

// Copied byte for byte into a cProperty descriptor. It is larger than a single pointer, which lets
// NodeOf tell it from a node token by size.
struct PropertyToken {
    Node* owner;
    DescType property;
};

// Turns a token back into its node. A null descriptor stands for the application, and data of any
// size other than one pointer, such as a property token, gives nullptr, which the callbacks report
// as a wrong data type.
Node* NodeOf(const AEDesc* token) {
    if (token->descriptorType == typeNull) return &gModel->app;
    Node* node = nullptr;
    if (AEGetDescDataSize(token) != Size(sizeof node)) return nullptr;
    AEGetDescData(token, &node, sizeof node);
    return node;
}

// The token holds only the node's address, so disposing of it never touches the node.
OSErr MakeToken(Node* node, AEDesc* token) { return AECreateDesc(node->cls, &node, sizeof node, token); }

// Looks at direct children only and keeps their order. Accessor and Count both go through here, so
// a count of n means that exactly the positions 1 to n can be fetched.
std::vector<Node*> Elements(Node* container, DescType cls) {
    std::vector<Node*> found;
    for (Node* child : container->children)
        if (child->cls == cls) found.push_back(child);
    return found;
}

// Serves all classes, since it is installed under wildcards. It finds the owner from the container
// token, then answers by key form: a property, a position, all elements or a name. The first step
// of a specifier has a null container, and later steps get the token the previous step returned.
OSErr Accessor(DescType desired, const AEDesc* container, DescType containerClass, DescType form,
               const AEDesc* key, AEDesc* token, SRefCon) {
    ++gModel->accessed;
    Node* owner = NodeOf(container);
    // A container class of typeNull means the application, so it is compared as cApplication;
    // otherwise the node must really be of the class claimed.
    if (!owner || owner->cls != (containerClass == typeNull ? DescType(cApplication) : containerClass))
        return errAEWrongDataType;
    if (desired == cProperty) {
        PropertyToken property{owner, 0};
        Size size = 0;
        OSErr err = AEGetDescData(key, &property.property, 4);
        (void)size;
        return err != noErr ? err : AECreateDesc(cProperty, &property, sizeof property, token);
    }
    std::vector<Node*> elements = Elements(owner, desired);
    long n = long(elements.size());
    if (form == formAbsolutePosition && key->descriptorType == typeSInt32) {
        SInt32 index = 0;
        AEGetDescData(key, &index, 4);
        // Positions start at 1. With three windows, 4 is refused, and 3 gives elements[2].
        if (index < 1 || index > n) return errAEIndexTooLarge;
        return MakeToken(elements[size_t(index - 1)], token);
    }
    if (form == formAbsolutePosition && key->descriptorType == typeAbsoluteOrdinal) {
        // The tests pass kAEAll here, which is answered by a list with one token for each element,
        // in order. A container without such elements gives an empty list and no error.
        AECreateList(nullptr, 0, false, token);
        for (Node* element : elements) {
            AEDesc one;
            MakeToken(element, &one);
            // The list keeps its own copy, so the single token is disposed of after each turn.
            AEPutDesc(token, 0, &one);
            AEDisposeDesc(&one);
        }
        return noErr;
    }
    if (form == formName) {
        // Descriptor text has a length and no terminating zero, so the name is built from the
        // exact range of bytes. If two elements share a name, the first is returned.
        std::vector<UInt8> text(size_t(AEGetDescDataSize(key)));
        AEGetDescData(key, text.data(), Size(text.size()));
        for (Node* element : elements)
            if (element->name == std::string(text.begin(), text.end())) return MakeToken(element, token);
        return errAENoSuchObject;
    }
    // Tests and ranges have no branch above and would end here as well, so the tests on them
    // depend on the resolver breaking them down into counts and simpler lookups.
    return errAEBadKeyForm;
}

OSErr Count(DescType desired, DescType, const AEDesc* container, long* count) {
    Node* owner = NodeOf(container);
    if (!owner) return errAEWrongDataType;
    *count = long(Elements(owner, desired).size());
    return noErr;
}

// As the framework does: the first operand is resolved (it names a property
// of the object under test), the second is plain text.
OSErr Compare(DescType op, const AEDesc* first, const AEDesc* second, Boolean* result) {
    // Resolving the first operand runs Accessor again from inside the resolver, this time for the
    // property of the element under test, and gives a token with the owner and the property code.
    AEDesc token;
    OSErr err = AEResolve(first, kAEIDoMinimum, &token);
    if (err != noErr) return err;
    PropertyToken property{};
    AEGetDescData(&token, &property, sizeof property);
    // The bytes have been copied out by now; the node pointer in them stays valid because the
    // token does not own the node.
    AEDisposeToken(&token);
    std::vector<UInt8> text(size_t(AEGetDescDataSize(second)));
    AEGetDescData(second, text.data(), Size(text.size()));
    std::string name = property.owner->name, wanted(text.begin(), text.end());
    // Searching backwards from position 0 can match only at the start, which makes it a prefix
    // test: "Disc" begins with "D", "Untitled" does not. Operators other than these two are
    // reported as not handled.
    if (op == kAEEquals) *result = name == wanted;
    else if (op == kAEBeginsWith) *result = name.rfind(wanted, 0) == 0;
    else return errAEEventNotHandled;
    return noErr;
}

// Called by the resolver for tokens it no longer needs and by AEDisposeToken. The counter lets the
// tests see how often that happens.
OSErr DisposeToken(AEDesc* token) {
    ++gModel->disposed;
    return AEDisposeDesc(token);
}

// Lends the address of the model's descriptor; the resolver writes through it.
OSErr ErrDesc(AEDesc** desc) {
    *desc = &gModel->errDesc;
    return noErr;
}

class ObjectModel : public AETest {
protected:
    void SetUp() override {
        AETest::SetUp();
        // Must be set before a test resolves anything, since every callback follows this pointer.
        gModel = &fModel;
        // The windows are Untitled, Disc and Draft, at positions 1 to 3. Only Untitled has panes,
        // which the list test relies on.
        Node* first = fModel.Add(&fModel.app, cWindow, "Untitled");
        fModel.Add(&fModel.app, cWindow, "Disc");
        fModel.Add(&fModel.app, cWindow, "Draft");
        fModel.Add(first, 'pane', "list");
        fModel.Add(first, 'pane', "tabs");
        ASSERT_EQ(AEObjectInit(), noErr);
        ASSERT_EQ(AEInstallObjectAccessor(typeWildCard, typeWildCard, Accessor, 0, false), noErr);
        // The three null entries are the marking callbacks; the resolves here ask for the minimum
        // and do without marks.
        ASSERT_EQ(AESetObjectCallbacks(Compare, Count, DisposeToken, nullptr, nullptr, nullptr, ErrDesc), noErr);
    }
    void TearDown() override {
        AEDisposeDesc(&fModel.errDesc);
        gModel = nullptr;
        AETest::TearDown();
    }

    // A specifier of one step; the container is taken over.
    static AEDesc Spec(DescType cls, AEDesc container, DescType form, AEDesc key) {
        AEDesc spec;
        // The true flag disposes of both the container and the key. They came in by value, so the
        // caller's copies are stale afterwards and must be neither used nor disposed of again.
        EXPECT_EQ(CreateObjSpecifier(cls, &container, form, &key, true, &spec), noErr);
        return spec;
    }
    static AEDesc App() {
        AEDesc null;
        AEInitializeDesc(&null);
        return null;
    }
    // Makes one token and a list of tokens comparable: a single token becomes a vector of one
    // node, a list a vector in list order.
    static std::vector<Node*> Nodes(const AEDesc& token) {
        std::vector<Node*> nodes;
        if (token.descriptorType != typeAEList) {
            nodes.push_back(NodeOf(&token));
            return nodes;
        }
        long count = 0;
        AECountItems(&token, &count);
        for (long i = 1; i <= count; ++i) {
            AEDesc item;
            // Items count from 1, and each one fetched is a copy to dispose of.
            AEGetNthDesc(&token, i, typeWildCard, nullptr, &item);
            nodes.push_back(NodeOf(&item));
            AEDisposeDesc(&item);
        }
        return nodes;
    }
    // Counts from 0, unlike specifier positions: Window(1) is the window at position 2, "Disc".
    Node* Window(size_t i) { return fModel.app.children[i]; }

    Model fModel;
};

TEST_F(ObjectModel, ContainersResolveFromTheOutsideIn) {
    // pane 2 of window "Untitled"
    AEDesc window = Spec(cWindow, App(), formName, Text("Untitled"));
    // The window specifier now belongs to the pane specifier, so only the pane is disposed of
    // below.
    AEDesc pane = Spec('pane', window, formAbsolutePosition, Long(2));
    AEDesc token;
    ASSERT_EQ(AEResolve(&pane, kAEIDoMinimum, &token), noErr);
    EXPECT_EQ(token.descriptorType, DescType('pane'));
    EXPECT_EQ(NodeOf(&token)->name, "tabs");
    // The window's token was only a step on the way.
    EXPECT_EQ(fModel.disposed, 1);
    // Goes through the DisposeToken callback, hence the second count, and leaves a null descriptor
    // behind.
    ASSERT_EQ(AEDisposeToken(&token), noErr);
    EXPECT_EQ(fModel.disposed, 2);
    EXPECT_EQ(token.descriptorType, DescType(typeNull));
    AEDisposeDesc(&pane);

    // A null specifier is the application itself.
    AEDesc app = App();
    ASSERT_EQ(AEResolve(&app, kAEIDoMinimum, &token), noErr);
    EXPECT_EQ(token.descriptorType, DescType(typeNull));
}

TEST_F(ObjectModel, FailuresLeaveNoTokenAndNameTheSpecifier) {
    struct Case {
        const char* name;
        AEDesc spec;
        OSErr status;
    };
    std::vector<Case> cases;
    cases.push_back({"index past the end", Spec(cWindow, App(), formAbsolutePosition, Long(4)), errAEIndexTooLarge});
    cases.push_back({"unknown name", Spec(cWindow, App(), formName, Text("Nope")), errAENoSuchObject});
    cases.push_back({"unknown key form", Spec(cWindow, App(), formUniqueID, Long(1)), errAEBadKeyForm});
    // The window at position 9 does not exist, so the pane step is never reached and the
    // container's error becomes the result.
    cases.push_back({"failing container",
                     Spec('pane', Spec(cWindow, App(), formAbsolutePosition, Long(9)), formAbsolutePosition, Long(1)),
                     errAEIndexTooLarge});
    cases.push_back({"not a specifier", Long(1), errAENotAnObjSpec});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case reported, so a case cannot pass on an old descriptor.
        AEDisposeDesc(&fModel.errDesc);
        AEDesc token;
        EXPECT_EQ(AEResolve(&c.spec, kAEIDoMinimum, &token), c.status);
        EXPECT_EQ(token.descriptorType, DescType(typeNull));
        EXPECT_EQ(fModel.errDesc.descriptorType, c.spec.descriptorType);
        AEDisposeDesc(&c.spec);
    }

    // Without an accessor for the classes, nothing is found.
    ASSERT_EQ(AERemoveObjectAccessor(typeWildCard, typeWildCard, Accessor, false), noErr);
    // Now only windows of the application can be looked up. The window step succeeds, and the pane
    // step finds no accessor for panes in a window.
    ASSERT_EQ(AEInstallObjectAccessor(cWindow, typeNull, Accessor, 0, false), noErr);
    AEDesc pane = Spec('pane', Spec(cWindow, App(), formAbsolutePosition, Long(1)), formAbsolutePosition, Long(1));
    AEDesc token;
    EXPECT_EQ(AEResolve(&pane, kAEIDoMinimum, &token), errAEAccessorNotFound);
    AEDisposeDesc(&pane);
}

TEST_F(ObjectModel, AListTokenResolvesTheNextStepInEachItem) {
    // pane 1 of every window: only the first window has panes.
    AEDesc every = Spec(cWindow, App(), formAbsolutePosition, Code(typeAbsoluteOrdinal, kAEAll));
    AEDesc token;
    ASSERT_EQ(AEResolve(&every, kAEIDoMinimum, &token), noErr);
    EXPECT_EQ(Nodes(token), (std::vector<Node*>{Window(0), Window(1), Window(2)}));
    AEDisposeToken(&token);

    // Spec takes over the window specifier, which is why it was not disposed of after the first
    // resolve. Window 1 has a first pane, but the second has none, so index 1 is past the end
    // there and the whole resolve fails.
    AEDesc panes = Spec('pane', every, formAbsolutePosition, Long(1));
    EXPECT_EQ(AEResolve(&panes, kAEIDoMinimum, &token), errAEIndexTooLarge);
    AEDisposeDesc(&panes);

    AEDesc names = Spec(cProperty, Spec(cWindow, App(), formAbsolutePosition, Code(typeAbsoluteOrdinal, kAEAll)),
                        formPropertyID, Code(typeType, pName));
    ASSERT_EQ(AEResolve(&names, kAEIDoMinimum, &token), noErr);
    long count = 0;
    ASSERT_EQ(AECountItems(&token, &count), noErr);
    EXPECT_EQ(count, 3);
    // Resolving disposed of tokens on its way, so the count starts afresh. The callback then runs
    // once for each of the three items, and not a fourth time for the list itself.
    fModel.disposed = 0;
    AEDisposeToken(&token);
    EXPECT_EQ(fModel.disposed, 3);
    AEDisposeDesc(&names);
}

TEST_F(ObjectModel, TestsKeepTheElementsThatPass) {
    // every window whose name begins with "D" (and, in a second case, is not "Disc")
    auto nameIs = [](DescType op, const char* text) {
        AEDesc examined;
        // An empty descriptor of this type is a placeholder; the resolver puts each window in its
        // place in turn while it works out the test.
        AECreateDesc(typeObjectBeingExamined, nullptr, 0, &examined);
        AEDesc name = Spec(cProperty, examined, formPropertyID, Code(typeType, pName));
        AEDesc value = Text(text);
        AEDesc comparison;
        EXPECT_EQ(CreateCompDescriptor(op, &name, &value, true, &comparison), noErr);
        return comparison;
    };
    AEDesc startsWithD = nameIs(kAEBeginsWith, "D");
    AEDesc test;
    // Spec takes over its key, and this comparison is needed again for the combined test, so a
    // copy is handed in.
    ASSERT_EQ(AEDuplicateDesc(&startsWithD, &test), noErr);
    AEDesc whose = Spec(cWindow, App(), formTest, test);
    AEDesc token;
    ASSERT_EQ(AEResolve(&whose, kAEIDoMinimum, &token), noErr);
    EXPECT_EQ(Nodes(token), (std::vector<Node*>{Window(1), Window(2)}));
    AEDisposeToken(&token);
    AEDisposeDesc(&whose);

    AEDescList terms, notTerms;
    AECreateList(nullptr, 0, false, &terms);
    AECreateList(nullptr, 0, false, &notTerms);
    AEDesc isDisc = nameIs(kAEEquals, "Disc"), notDisc;
    AEPutDesc(&notTerms, 0, &isDisc);
    // NOT also takes its operand as a list, here of one term. The flag disposes of the list, but
    // the comparison put into it was copied and is released at the end.
    ASSERT_EQ(CreateLogicalDescriptor(&notTerms, kAENOT, true, &notDisc), noErr);
    AEPutDesc(&terms, 0, &startsWithD);
    AEPutDesc(&terms, 0, &notDisc);
    AEDesc both;
    ASSERT_EQ(CreateLogicalDescriptor(&terms, kAEAND, true, &both), noErr);
    whose = Spec(cWindow, App(), formTest, both);
    ASSERT_EQ(AEResolve(&whose, kAEIDoMinimum, &token), noErr);
    // Untitled fails the prefix and Disc fails the negation, which leaves Draft.
    EXPECT_EQ(Nodes(token), (std::vector<Node*>{Window(2)}));
    AEDisposeToken(&token);
    AEDisposeDesc(&whose);

    // Nothing passing is no object; without a compare callback, no answer.
    whose = Spec(cWindow, App(), formTest, nameIs(kAEEquals, "None"));
    EXPECT_EQ(AEResolve(&whose, kAEIDoMinimum, &token), errAENoSuchObject);
    // The same specifier is resolved again, since resolving does not use it up; only the missing
    // callback changes the answer.
    ASSERT_EQ(AESetObjectCallbacks(nullptr, Count, DisposeToken, nullptr, nullptr, nullptr, ErrDesc), noErr);
    EXPECT_EQ(AEResolve(&whose, kAEIDoMinimum, &token), errAEEventNotHandled);
    AEDisposeDesc(&whose);
    for (AEDesc* d : {&startsWithD, &isDisc, &notDisc}) AEDisposeDesc(d);
}

TEST_F(ObjectModel, ARangeTakesTheElementsBetweenItsEndsInclusive) {
    // Names an end of the range relative to the container the range itself is in, here the
    // application, through a placeholder the resolver fills in.
    auto boundary = [](const char* name) {
        AEDesc current;
        AECreateDesc(typeCurrentContainer, nullptr, 0, &current);
        return Spec(cWindow, current, formName, Text(name));
    };
    struct Case {
        const char* from;
        const char* to;
        std::vector<size_t> windows;
    };
    // The second case gives its ends in reverse and still yields the windows in container order;
    // the third has the same window at both ends and yields it once.
    const Case cases[] = {{"Untitled", "Disc", {0, 1}}, {"Draft", "Disc", {1, 2}}, {"Disc", "Disc", {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " thru " + c.to);
        AEDesc start = boundary(c.from), stop = boundary(c.to), range;
        ASSERT_EQ(CreateRangeDescriptor(&start, &stop, true, &range), noErr);
        // The range took over both ends and the specifier takes over the range, so disposing of
        // the specifier releases them all.
        AEDesc spec = Spec(cWindow, App(), formRange, range);
        AEDesc token;
        ASSERT_EQ(AEResolve(&spec, kAEIDoMinimum, &token), noErr);
        std::vector<Node*> expected;
        for (size_t i : c.windows) expected.push_back(Window(i));
        EXPECT_EQ(Nodes(token), expected);
        AEDisposeToken(&token);
        AEDisposeDesc(&spec);
    }
    AEDesc start = boundary("Untitled"), stop = boundary("Gone"), range;
    ASSERT_EQ(CreateRangeDescriptor(&start, &stop, true, &range), noErr);
    AEDesc spec = Spec(cWindow, App(), formRange, range);
    AEDesc token;
    // An end that names no window makes the whole range fail with the error from the name lookup,
    // rather than being cut short.
    EXPECT_EQ(AEResolve(&spec, kAEIDoMinimum, &token), errAENoSuchObject);
    AEDisposeDesc(&spec);
}

TEST_F(ObjectModel, AccessorsAreFoundByClassWithWildcards) {
    OSLAccessorUPP accessor = nullptr;
    SRefCon refCon = -1;
    ASSERT_EQ(AEGetObjectAccessor(typeWildCard, typeWildCard, &accessor, &refCon, false), noErr);
    EXPECT_EQ(accessor, &Accessor);
    // Asking for an entry matches the exact pair of classes: the wildcard entry would serve a
    // resolve of this pair but is not returned for it.
    EXPECT_EQ(AEGetObjectAccessor(cWindow, typeNull, &accessor, &refCon, false), errAEAccessorNotFound);
    // The reference constant 7 tells this entry from the wildcard one, which was installed with 0.
    ASSERT_EQ(AEInstallObjectAccessor(cWindow, typeNull, Accessor, 7, false), noErr);
    ASSERT_EQ(AEGetObjectAccessor(cWindow, typeNull, &accessor, &refCon, false), noErr);
    EXPECT_EQ(refCon, 7);

    AEDesc app = App(), key = Long(1), token;
    // Runs a single step without a specifier. The key is not taken over, so it is disposed of
    // here.
    ASSERT_EQ(AECallObjectAccessor(cWindow, &app, typeNull, formAbsolutePosition, &key, &token), noErr);
    EXPECT_EQ(NodeOf(&token), Window(0));
    AEDisposeDesc(&token);
    AEDisposeDesc(&key);
}

} // namespace
