/*
 * Joins two sources into one registry: a listing holds the drives udev finds first and the
 * emulated recorders after them, while the change descriptor and the draining of reports are
 * passed straight through to udev alone.
 */
#include "iokit/SystemRegistrySource.h"

#include "iokit/EmulatedRecorders.h"
#include "iokit/UdevRegistrySource.h"

namespace {

class SystemRegistrySource : public IORegistrySource {
public:
    SystemRegistrySource() : fEmulated(EmulatedRecordersSettingsPath()) {}
    void CopyServices(std::vector<io_object_t>& services) override {
        fUdev.CopyServices(services);
        fEmulated.CopyServices(services);
    }
    int ChangeDescriptor() override { return fUdev.ChangeDescriptor(); }
    bool DrainChanges() override { return fUdev.DrainChanges(); }

private:
    UdevRegistrySource fUdev;
    EmulatedRecorders fEmulated;
};

} // namespace

std::shared_ptr<IORegistrySource> MakeSystemRegistrySource() {
    return std::make_shared<SystemRegistrySource>();
}
