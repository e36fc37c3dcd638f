// A drawing environment of a pane: state set up before the pane draws and put
// back after. Environments form a chain; each owns the next one.
#pragma once

class CEnvirons {
public:
    CEnvirons() = default;
    virtual ~CEnvirons();
    CEnvirons(const CEnvirons&) = delete;
    CEnvirons& operator=(const CEnvirons&) = delete;

    // Restore, then the rest of the chain.
    virtual void Setup();
    // The rest of the chain, then PutBack.
    virtual void Teardown();
    // This environment's own state; nothing in the base.
    virtual void Restore() {}
    virtual void PutBack() {}
    // Adds the environment at the end of the chain, which takes it over.
    virtual void Append(CEnvirons* environs);

    CEnvirons* GetNext() const { return fNextEnvirons; }

protected:
    CEnvirons* fNextEnvirons = nullptr;
};
