// A launcher standing in for pkexec in the tests of the privileged device
// opener: it notes its arguments in args.json beside itself and answers on
// its standard output as the file "mode" there says ("ok" passes the file
// "payload" as the opened device), without running the helper.
#pragma once

namespace kavortest {

inline constexpr const char* kAuthOpenLauncher = R"(#!/usr/bin/python3
import json, os, socket, sys
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, 'args.json'), 'w') as out:
    json.dump(sys.argv[1:], out)
mode = open(os.path.join(here, 'mode')).read().strip()
s = socket.socket(fileno=1)
if mode == 'ok':
    socket.send_fds(s, [b'\0\0'], [os.open(os.path.join(here, 'payload'), os.O_RDONLY)])
elif mode == 'fail':
    s.send(b'\0\x0d')
elif mode == 'misplaced':
    s.send(b'ab\0')
)";

} // namespace kavortest
