// One undoable action. The application keeps the last one for Undo; its name
// is an entry of string list 130.
#pragma once

class CTask {
public:
    explicit CTask(short nameIndex = 0) : fNameIndex(nameIndex) {}
    virtual ~CTask() = default;
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    virtual void Do() {}
    virtual void Undo() {}
    virtual void Redo() { Do(); }

    short GetNameIndex() const { return fNameIndex; }

private:
    short fNameIndex;
};
