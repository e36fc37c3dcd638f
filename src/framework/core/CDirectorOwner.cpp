#include "src/framework/core/CDirectorOwner.h"

#include "src/framework/core/CDirector.h"

#include <algorithm>
#include <vector>

namespace {

constexpr short kDirectorsBlockSize = 3;

// The walkers of suspend and resume.
void Director_Suspend(void* director) {
    static_cast<CDirector*>(director)->Suspend();
}

void Director_Resume(void* director) {
    static_cast<CDirector*>(director)->Resume();
}

} // namespace

CDirectorOwner::CDirectorOwner(CBureaucrat* owner) : CBureaucrat(owner) {}

// The list is taken out before its directors go: a director's window that
// goes activates the next window, whose director would otherwise be brought
// to the front of the list being walked, and one would be skipped and never
// deleted. What the going directors tell the owner finds no list.
CDirectorOwner::~CDirectorOwner() {
    CPtrArray_CDirector* directors = fDirectors;
    fDirectors = nullptr;
    if (directors) directors->DisposeAll();
}

long CDirectorOwner::CountDirectors() const {
    return fDirectors ? fDirectors->GetNumItems() : 0;
}

void CDirectorOwner::AddDirector(CDirector* director) {
    if (!fDirectors) fDirectors = new CPtrArray_CDirector(kDirectorsBlockSize);
    fDirectors->Add(director);
}

void CDirectorOwner::RemoveDirector(CDirector* director) {
    if (!fDirectors) return;
    fDirectors->Remove(director);
    if (fDirectors->IsEmpty()) {
        delete fDirectors;
        fDirectors = nullptr;
    }
}

void CDirectorOwner::ActivateDirector(CDirector* director) {
    if (fDirectors) fDirectors->BringFront(director);
    fActive = true;
}

void CDirectorOwner::DeactivateDirector(CDirector*) {
    fActive = false;
}

void CDirectorOwner::Suspend() {
    if (fDirectors) fDirectors->DoForEach(Director_Suspend);
}

void CDirectorOwner::Resume() {
    if (fDirectors) fDirectors->DoForEach(Director_Resume);
}

bool CDirectorOwner::Quit() {
    return Close(true);
}

// A director that closes leaves the list through its destructor. One that
// agrees and stays (a clipboard only hides its window) is not asked again, or
// the loop would never end.
bool CDirectorOwner::Close(bool quitting) {
    std::vector<CDirector*> stayed;
    while (CDirector* director = FirstDirectorNotIn(stayed)) {
        if (!director->Close(quitting)) return false;
        if (fDirectors && fDirectors->Includes(director)) stayed.push_back(director);
    }
    return true;
}

CDirector* CDirectorOwner::FirstDirectorNotIn(const std::vector<CDirector*>& skipped) const {
    for (long index = 1; index <= CountDirectors(); ++index) {
        CDirector* director = fDirectors->NthItem(index);
        if (std::find(skipped.begin(), skipped.end(), director) == skipped.end()) return director;
    }
    return nullptr;
}
