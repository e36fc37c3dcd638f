/*
 * Gives the base behaviour: a rescan empties the list, and the item strings are empty.
 */
#include "src/recording/devices/CDeviceProvider.h"

#include "src/foundation/text/TCFString.h"

void CDeviceProvider::Rescan() {
    // Backwards, so no deletion shifts an item still to come.
    for (long i = GetNumItems(); i >= 1; --i)
        DeleteItem(i);
}

void CDeviceProvider::GetItemStrings(long, unsigned char* name, unsigned char* second, unsigned char* third) {
    name[0] = second[0] = third[0] = 0;
}

void CDeviceProvider::GetPrompt(unsigned char* prompt) {
    TCFString(kStrings, kGenericPromptItem).PString(prompt, 255);
}
