// Swaps what two paths of one file system name, at once where the kernel can
// (renameat2 with RENAME_EXCHANGE), else by three renames through a free
// name, undone when a step fails.
#pragma once

#include <atomic>
#include <string>

class FSPathExchange {
public:
    // 0, or the errno of the failure (both paths then name what they did).
    static int Exchange(const std::string& a, const std::string& b);
    // Testing aid: always take the three-rename road.
    static std::atomic<bool> sForceFallback;

private:
    static int ExchangeByRenames(const std::string& a, const std::string& b);
};
