// The file of a document as a script sees it: element 1 of class 'file' of
// the document, made for one event. Its name reads and, when set, renames
// the document; it is never a stationery pad. The document and its file must
// outlive it.
#pragma once

#include "src/framework/scripting/CAppleEventObject.h"

class CDocument;
class CFile;
struct FSSpec;

class CFileElement : public CAppleEventObject {
public:
    CFileElement(CFile* file, CDocument* document);
    ~CFileElement() override;

    // 'pspd' is false; other properties are the generic ones.
    void DoPropertyGetDataEvent(DescType property, const AEDesc* requestedType, AEDesc* result) override;
    // 'pnam' renames the document; nothing else is settable (-1708).
    void DoPropertySetDataEvent(DescType property, const AEDesc* data) override;
    CAppleEventObject* GetContainer() override;
    DescType GetClassID() override;
    DescType GetDefaultType() override;
    TCFString GetElementName() override;
    void AccessObject(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType keyForm,
                      const AEDesc* keyData, AEDesc* token, long refCon) override;
    // Another file element of the same file.
    bool EqualObject(CAppleEventObject* other) override;

    // Nothing here.
    virtual void Preflight(FSSpec* spec);

    CFile* GetFile() const { return fFile; }

private:
    CDocument* fDocument;
    CFile* fFile;
};
