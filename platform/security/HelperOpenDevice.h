// The helper's "open-device [-w] PATH" command: opens a device node with the
// helper's rights and passes the open descriptor back over the socket that
// is its standard output.
//
// Only a block device or a SCSI generic (sg) character device is opened,
// and never through a symbolic link, anywhere on the path. The reply is one
// message whose data ends with a 0 byte and a status byte: status 0 carries
// the descriptor as SCM_RIGHTS; any other status is the errno of the
// failure (EPERM for a node of another kind), with no descriptor.
#pragma once

// Runs the command with its words after "open-device"; answers the helper's
// exit status (0 when the descriptor went out).
int HelperOpenDevice(int argc, char* const* argv, int socket);

// Sends the reply: a status, and for status 0 the descriptor. False when
// the socket would not take it.
bool HelperSendDescriptor(int socket, int fd, int status);
