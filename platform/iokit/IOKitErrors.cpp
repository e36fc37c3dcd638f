/*
 * Folds errno values into the layer's status codes; several may share one code, as ENOENT, ENODEV
 * and ENXIO do for a missing device, and values not listed become a general I/O error.
 */
#include "iokit/IOKitErrors.h"

#include <cerrno>

IOReturn IOReturnFromErrno(int error) {
    switch (error) {
    case 0:
        return kIOReturnSuccess;
    case ENOMEM:
        return kIOReturnNoMemory;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return kIOReturnNoDevice;
    case EACCES:
        return kIOReturnNotPrivileged;
    case EPERM:
        return kIOReturnNotPermitted;
    case EBUSY:
        return kIOReturnExclusiveAccess;
    case EINVAL:
        return kIOReturnBadArgument;
    case ETIMEDOUT:
        return kIOReturnTimeout;
    case EOPNOTSUPP:
    case ENOTTY:
        return kIOReturnUnsupported;
    default:
        return kIOReturnIOError;
    }
}
