// The framework's error reporter.
#pragma once

class CError {
public:
    CError() = default;
    virtual ~CError() = default;
    CError(const CError&) = delete;
    CError& operator=(const CError&) = delete;

    // The program cannot show its own alerts: two beeps, the application's
    // Exit, then the process ends.
    [[noreturn]] virtual void MissingResources();
    // Shows item of string list listID as a note.
    virtual void PostAlert(short listID, short item);
};

// The error reporter; null when not built. Defined with the foundation, which
// reads it, so that the foundation links on its own.
extern CError* gError;
