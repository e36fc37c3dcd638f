// Finds the MP3 files of a tree whose names lack the ".mp3" suffix, so that
// players that go by the suffix see them.
#pragma once

#include "src/builders/iso/CISODirVisitor.h"

#include <utility>
#include <vector>

class CMP3NameChecker : public CISODirVisitor {
public:
    using Entry = std::pair<CISODir*, long>;

    explicit CMP3NameChecker(std::vector<Entry>& misnamed) : fMisnamed(misnamed) {}
    ~CMP3NameChecker() override;

    using CISODirVisitor::Visit;
    void Visit(CISODir& dir, long index, tISONode& node) override;

private:
    std::vector<Entry>& fMisnamed;
};
