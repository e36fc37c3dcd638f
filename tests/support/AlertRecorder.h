// Stands in for the user before alerts: keeps every alert the interaction
// policy answered, in the order shown.
#pragma once

#include "carbon/dialogs/InteractionPolicy.h"

#include <vector>

class AlertRecorder : public InteractionObserver {
public:
    void AlertAnswered(const AlertRequest& alert, SInt16) override { shown.push_back(alert); }
    std::vector<AlertRequest> shown;
};
