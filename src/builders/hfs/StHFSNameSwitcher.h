// While ISO directory records of a hybrid are made, the tree carries ISO 9660
// with Joliet naming and ISO name order; the rest of the time an HFS builder's
// tree is in Mac-name order with Mac naming, which its layout and catalog
// rely on. This scope switches to the former and back.
#pragma once

class CHFSBuilder;

class StHFSNameSwitcher {
public:
    explicit StHFSNameSwitcher(CHFSBuilder& builder);
    ~StHFSNameSwitcher();
    StHFSNameSwitcher(const StHFSNameSwitcher&) = delete;
    StHFSNameSwitcher& operator=(const StHFSNameSwitcher&) = delete;

private:
    CHFSBuilder& fBuilder;
};
