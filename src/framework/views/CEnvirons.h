// A drawing environment of a pane: state set up before the pane draws and put
// back after, and drawing of its own behind and in front of the pane's.
// Environments form a chain; each owns the next one.
#pragma once

struct Rect;
class CPane;

class CEnvirons {
public:
    CEnvirons() = default;
    virtual ~CEnvirons();
    CEnvirons(const CEnvirons&) = delete;
    CEnvirons& operator=(const CEnvirons&) = delete;

    // This environment's own state and drawing; nothing in the base.
    virtual void Restore() {}
    virtual void PutBack() {}
    virtual void DrawBefore(CPane* /*pane*/, Rect* /*area*/) {}
    virtual void DrawAfter(CPane* /*pane*/, Rect* /*area*/) {}

    // Restore, then the rest of the chain.
    virtual void Setup();
    // The rest of the chain, then PutBack.
    virtual void Teardown();
    // DrawBefore, then the rest of the chain: the head draws at the bottom.
    virtual void Background(CPane* pane, Rect* area);
    // The rest of the chain, then DrawAfter: the head draws on top.
    virtual void Foreground(CPane* pane, Rect* area);
    // Adds the environment at the end of the chain, which takes it over.
    virtual void Append(CEnvirons* environs);

    CEnvirons* GetNext() const { return fNextEnvirons; }

protected:
    CEnvirons* fNextEnvirons = nullptr;
};
