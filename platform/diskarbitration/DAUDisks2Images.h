// Disc images attached through the desktop's volume manager, udisks2, as an
// unprivileged user may: the image is handed over as an open descriptor
// (Manager.LoopSetup, read-only unless asked), its volume mounted (Filesystem.Mount) and
// the device deleted again (Loop.Delete). udisks2's own policy decides what
// the user may do; a refusal is kAuthorizationRefused.
#pragma once

#include "base/MacTypes.h"

#include <memory>
#include <string>

struct _GDBusConnection;

class DAUDisks2Images {
public:
    static constexpr OSStatus kAuthorizationRefused = -60006;

    // Null when udisks2 does not answer on the system bus.
    static std::unique_ptr<DAUDisks2Images> Connect();
    ~DAUDisks2Images();
    DAUDisks2Images(const DAUDisks2Images&) = delete;
    DAUDisks2Images& operator=(const DAUDisks2Images&) = delete;

    // file is an open descriptor of the image; device gets "/dev/loopN".
    // udisks2 takes no block size: its devices keep the kernel's 512 bytes.
    OSStatus Attach(int file, UInt64 offset, UInt64 size, std::string& device, std::string& errorText,
                    bool readOnly = true);
    OSStatus Mount(const std::string& device, std::string& mountPoint, std::string& errorText);
    OSStatus Unmount(const std::string& device, std::string& errorText);
    OSStatus Delete(const std::string& device, std::string& errorText);

    // Attach, then Mount; a volume that cannot be mounted leaves nothing
    // attached.
    OSStatus AttachAndMount(int file, UInt64 offset, UInt64 size, std::string& device,
                            std::string& mountPoint, std::string& errorText, bool readOnly = true);
    // Unmount when mounted, then Delete; an unmount that fails keeps the
    // device.
    OSStatus Eject(const std::string& device, bool mounted, std::string& errorText);

private:
    explicit DAUDisks2Images(_GDBusConnection* bus) : fBus(bus) {}
    OSStatus Call(const std::string& path, const char* interface, const char* method, void* arguments, int fd,
                  void** reply, std::string& errorText);

    _GDBusConnection* fBus;
};
