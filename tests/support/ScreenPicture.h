// Several windows' pictures, each at its place on the screen, on one white
// canvas that just holds them (a window and its drawer, say), made with
// ImageMagick's `convert`.
#pragma once

#include "carbon/HeadlessPresenter.h"
#include "carbon/windows/MacWindows.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

inline bool ComposeScreen(const std::vector<WindowRef>& windows, const std::filesystem::path& out) {
    Rect all{};
    std::vector<std::pair<Rect, std::filesystem::path>> parts;
    for (WindowRef w : windows) {
        Rect content{};
        GetWindowBounds(w, kWindowContentRgn, &content);
        std::filesystem::path part = out.string() + "." + std::to_string(parts.size()) + ".png";
        if (HeadlessPresenter::DumpWindowPNG(w, part.c_str()) != noErr) return false;
        all = parts.empty() ? content
                            : Rect{std::min(all.top, content.top), std::min(all.left, content.left),
                                   std::max(all.bottom, content.bottom), std::max(all.right, content.right)};
        parts.emplace_back(content, part);
    }
    std::string command = "convert -size " + std::to_string(all.right - all.left) + "x" +
                          std::to_string(all.bottom - all.top) + " xc:white";
    for (const auto& [content, part] : parts)
        command += " '" + part.string() + "' -geometry +" + std::to_string(content.left - all.left) + "+" +
                   std::to_string(content.top - all.top) + " -composite";
    command += " '" + out.string() + "'";
    bool made = std::system(command.c_str()) == 0;
    for (const auto& [content, part] : parts) std::filesystem::remove(part);
    return made;
}
