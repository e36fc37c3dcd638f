// Opening a device the user may not open directly, and running a tool. The
// device is opened by the program's privileged helper ("open-device", run
// through the system's authorising launcher), which passes the descriptor
// back over a socket pair. Neither function goes through a shell: every
// argument reaches the tool as one argument, whatever characters it holds.
#pragma once

// flags 0 reads, 2 reads and writes; any other value gives -1 without
// starting anything. An open descriptor, -1 (errno as the failing call left
// it), or minus the helper's status when it reported a failure.
int authopen(const char* path, int flags);

// One descriptor passed over a UNIX-domain socket: the messages' data end
// with a 0 byte and a status byte; status 0 carries the descriptor. The
// descriptor, minus a non-zero status, or -1.
int recv_fd(int socket);

// Runs the tool at path with the arguments (a null-ended list, may be null)
// and waits: its wait status; 1 for a null path, 127 when no process could
// be started, -1 when waiting failed, -50 for more than 98 arguments.
int ExecuteCmd(char* path, char** arguments);
