/*
 * Keeps two process-wide lists, repeaters and idlers, and gives their members time in list order.
 * Starting appends a periodical unless it is already listed; stopping only blanks its slot, and
 * the next Devote pass over that list closes the gaps. The lists hold plain pointers, so the
 * destructor withdraws the object from both.
 */
#include "src/foundation/core/LPeriodical.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<LPeriodical*>& Repeaters() {
    // Built on first use, so a periodical may start during static initialization.
    static std::vector<LPeriodical*> sRepeaters;
    return sRepeaters;
}

std::vector<LPeriodical*>& Idlers() {
    static std::vector<LPeriodical*> sIdlers;
    return sIdlers;
}

void Add(std::vector<LPeriodical*>& list, LPeriodical* periodical) {
    if (std::find(list.begin(), list.end(), periodical) == list.end()) list.push_back(periodical);
}

void Remove(std::vector<LPeriodical*>& list, LPeriodical* periodical) {
    auto it = std::find(list.begin(), list.end(), periodical);
    if (it != list.end()) *it = nullptr; // compacted after the pass, so a pass may remove
}

bool Contains(const std::vector<LPeriodical*>& list, const LPeriodical* periodical) {
    return std::find(list.begin(), list.end(), periodical) != list.end();
}

// Gives each periodical its time; one that stops itself or another during
// the pass is skipped from then on.
void Devote(std::vector<LPeriodical*>& list, const EventRecord& event) {
    // Walked by index with the size read anew each time, because SpendTime may append and so move
    // the vector's storage; a periodical added during the pass gets its first turn in it.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]) list[i]->SpendTime(event);
    }
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

} // namespace

LPeriodical::~LPeriodical() {
    StopRepeating();
    StopIdling();
}

void LPeriodical::StartRepeating() {
    Add(Repeaters(), this);
}

void LPeriodical::StopRepeating() {
    Remove(Repeaters(), this);
}

bool LPeriodical::IsRepeating() const {
    return Contains(Repeaters(), this);
}

void LPeriodical::StartIdling() {
    Add(Idlers(), this);
}

void LPeriodical::StopIdling() {
    Remove(Idlers(), this);
}

bool LPeriodical::IsIdling() const {
    return Contains(Idlers(), this);
}

void LPeriodical::DevoteTimeToRepeaters(const EventRecord& event) {
    Devote(Repeaters(), event);
}

void LPeriodical::DevoteTimeToIdlers(const EventRecord& event) {
    Devote(Idlers(), event);
}
