// One undoable action. The application keeps the last one for Undo; its name
// is an entry of string list 130 (0: none).
#pragma once

class CTask {
public:
    explicit CTask(short nameIndex = 0) : fNameIndex(nameIndex) {}
    virtual ~CTask() = default;
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    void ITask(short nameIndex) {
        fNameIndex = nameIndex;
        fUndone = false;
    }

    virtual short GetNameIndex() const { return fNameIndex; }
    virtual void Do() {}
    // A task that only flips between its two states needs nothing more.
    virtual void Undo() { fUndone = !fUndone; }
    virtual void Redo() { Undo(); }
    virtual bool IsUndone() const { return fUndone; }

protected:
    short fNameIndex;
    bool fUndone = false;
};
