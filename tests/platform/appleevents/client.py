"""A client of the program's Apple-event socket, written from
platform/appleevents/ProtocolPage.md alone: the folder and its checks, the
message form, descriptors and replies."""
import os
import socket
import stat
import struct

MAGIC = b"KvAE"
VERSION = 1
EVENT, REPLY = 1, 2
DATA, LIST, RECORD = 0, 1, 2
NO_REPLY, QUEUE_REPLY, WAIT_REPLY = 1, 2, 3
NEVER_INTERACT = 0x10


class ProtocolError(Exception):
    pass


def code(text):
    """A four-character code as its four bytes."""
    data = text.encode("mac_roman")
    if len(data) != 4:
        raise ValueError("not a four-character code: %r" % text)
    return data


class Desc:
    """A descriptor: data, or a list or record of descriptors."""

    def __init__(self, type, data=b"", items=None, shape=None):
        self.type = code(type) if isinstance(type, str) else type
        self.data = data
        self.items = items
        if shape is None:
            shape = DATA if items is None else (LIST if self.type == b"list" else RECORD)
        self.shape = shape

    def __repr__(self):
        if self.shape == DATA:
            return "Desc(%r, %r)" % (self.type, self.data)
        return "Desc(%r, items=%r)" % (self.type, self.items)


def long_desc(value):
    return Desc("long", struct.pack(">i", value))


def type_desc(text):
    return Desc("type", code(text))


def enum_desc(text):
    return Desc("enum", code(text))


def list_desc(items):
    return Desc("list", items=[(None, item) for item in items])


def record_desc(type, pairs):
    return Desc(type, items=[(code(key), value) for key, value in pairs], shape=RECORD)


def encode_desc(desc):
    out = desc.type + bytes([desc.shape])
    if desc.shape == DATA:
        return out + struct.pack(">I", len(desc.data)) + desc.data
    out += struct.pack(">I", len(desc.items))
    for key, item in desc.items:
        if desc.shape == RECORD:
            out += key
        out += encode_desc(item)
    return out


def encode_params(params):
    out = struct.pack(">I", len(params))
    for key, desc in params:
        out += (code(key) if isinstance(key, str) else key) + encode_desc(desc)
    return out


def frame(body):
    return struct.pack(">I", len(body)) + body


def event_body(event_class, event_id, params=(), return_id=1, transaction_id=0,
               send_mode=WAIT_REPLY | NEVER_INTERACT, version=VERSION):
    body = MAGIC + struct.pack(">HH", version, EVENT)
    body += code(event_class) + code(event_id)
    body += struct.pack(">iiI", return_id, transaction_id, send_mode)
    return body + encode_params(list(params))


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if n > len(self.data) - self.at:
            raise ProtocolError("truncated")
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def desc(self):
        type = self.take(4)
        shape = self.take(1)[0]
        if shape == DATA:
            return Desc(type, self.take(self.u32()))
        if shape not in (LIST, RECORD):
            raise ProtocolError("unknown shape %d" % shape)
        items = []
        for _ in range(self.u32()):
            key = self.take(4) if shape == RECORD else None
            items.append((key, self.desc()))
        return Desc(type, items=items, shape=shape)


def decode_reply(body):
    r = Reader(body)
    if r.take(4) != MAGIC:
        raise ProtocolError("wrong magic")
    version, kind = struct.unpack(">HH", r.take(4))
    if version != VERSION or kind != REPLY:
        raise ProtocolError("not a version 1 reply")
    return_id = struct.unpack(">i", r.take(4))[0]
    params = {}
    for _ in range(r.u32()):
        key = r.take(4)
        params[key] = r.desc()
    if r.at != len(body):
        raise ProtocolError("bytes left over")
    return return_id, params


def default_folder():
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    if runtime.startswith("/"):
        return os.path.join(runtime, "kavor")
    temporary = os.environ.get("TMPDIR", "")
    return os.path.join(temporary if temporary.startswith("/") else "/tmp", "kavor-%d" % os.geteuid())


def check_folder(folder):
    st = os.lstat(folder)
    if not stat.S_ISDIR(st.st_mode):
        raise ProtocolError("%s is a link or not a folder" % folder)
    if st.st_uid != os.geteuid() or st.st_mode & 0o077:
        raise ProtocolError("%s is not this user's closed folder" % folder)


def peer_uid(sock):
    creds = sock.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
    return struct.unpack("3i", creds)[1]


class Connection:
    def __init__(self, folder=None, check=True):
        folder = folder or default_folder()
        if check:
            check_folder(folder)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(os.path.join(folder, "events"))
        if check and peer_uid(self.sock) != os.geteuid():
            self.sock.close()
            raise ProtocolError("the socket is served by another user")

    def close(self):
        self.sock.close()

    def send_bytes(self, data):
        self.sock.sendall(data)

    def end_sending(self):
        self.sock.shutdown(socket.SHUT_WR)

    def read_exactly(self, n):
        data = b""
        while len(data) < n:
            try:
                chunk = self.sock.recv(n - len(data))
            except ConnectionResetError:
                chunk = b""
            if not chunk:
                return None
            data += chunk
        return data

    def read_reply(self):
        """The next reply as (return id, {key: Desc}), or None when the
        program closed the connection first."""
        prefix = self.read_exactly(4)
        if prefix is None:
            return None
        length = struct.unpack(">I", prefix)[0]
        if length > 16 * 1024 * 1024:
            raise ProtocolError("reply longer than 16 MiB")
        body = self.read_exactly(length)
        if body is None:
            return None
        return decode_reply(body)

    def closed_by_peer(self):
        try:
            return self.sock.recv(1) == b""
        except ConnectionResetError:
            return True

    def send_event(self, event_class, event_id, params=(), **fields):
        self.send_bytes(frame(event_body(event_class, event_id, params, **fields)))
        return self.read_reply()


def error_number(params):
    errn = params.get(b"errn")
    return struct.unpack(">i", errn.data)[0] if errn else 0
