// Owns a controller for a scope: at scope end the controller kills what is
// left of its crew and deletes itself.
#pragma once

#include "src/foundation/threads/LXThreadController.h"

template <typename T = LXThreadController> class TXControllerAutoPtr {
public:
    explicit TXControllerAutoPtr(T* controller = nullptr) : fController(controller) {}
    ~TXControllerAutoPtr() {
        if (fController) fController->DeleteSelf();
    }
    TXControllerAutoPtr(const TXControllerAutoPtr&) = delete;
    TXControllerAutoPtr& operator=(const TXControllerAutoPtr&) = delete;

    T* get() const { return fController; }
    T* operator->() const { return fController; }
    // Gives the controller up without deleting it.
    T* release() {
        T* controller = fController;
        fController = nullptr;
        return controller;
    }

private:
    T* fController;
};
