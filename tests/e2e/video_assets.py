"""What the video tests share: the asset records kavorctl prints, the
resources a document or an imported movie keeps in its AppleDouble partner,
and openbox managing the windows of a desktop case."""
import os
import struct
import subprocess

from kavor_e2e import PATIENCE, openbox_on


def parse_assets(text, fields):
    """The records kavorctl prints, one line an asset, in the fields' order."""
    assets = []
    for line in text.splitlines():
        line = line.strip()
        if not line.startswith("{"):
            continue
        record, rest = {}, line[1:-1]
        spots = sorted((rest.index(k + ": "), k) for k in fields if k + ": " in rest)
        for i, (at, key) in enumerate(spots):
            end = spots[i + 1][0] - 2 if i + 1 < len(spots) else len(rest)
            record[key] = rest[at + len(key) + 2:end]
        assets.append(record)
    return assets


def resource_fork(path):
    """The resource fork of the AppleDouble file beside a file."""
    folder, name = os.path.split(path)
    with open(os.path.join(folder, "._" + name), "rb") as f:
        data = f.read()
    count = struct.unpack(">H", data[24:26])[0]
    for i in range(count):
        entry, offset, length = struct.unpack(">III", data[26 + 12 * i:38 + 12 * i])
        if entry == 2:
            return data[offset:offset + length]
    raise AssertionError("no resource fork")


def resources(fork, kind):
    """The resources of a type in a resource fork, by id."""
    data_at, map_at = struct.unpack(">II", fork[0:8])
    type_list = map_at + struct.unpack(">H", fork[map_at + 24:map_at + 26])[0]
    found = {}
    for t in range(struct.unpack(">H", fork[type_list:type_list + 2])[0] + 1):
        at = type_list + 2 + 8 * t
        code, count, refs = struct.unpack(">4sHH", fork[at:at + 8])
        if code != kind:
            continue
        for r in range(count + 1):
            ref = type_list + refs + 12 * r
            rid, _, attrs_offset = struct.unpack(">hHI", fork[ref:ref + 8])
            start = data_at + (attrs_offset & 0xFFFFFF)
            length = struct.unpack(">I", fork[start:start + 4])[0]
            found[rid] = fork[start + 4:start + 4 + length]
    return found


def resource(fork, kind, wanted):
    found = resources(fork, kind)
    if wanted not in found:
        raise AssertionError("no %r %d" % (kind, wanted))
    return found[wanted]


def start_openbox(case):
    """Starts openbox on the case's X server, stopped at the case's end."""
    manager = openbox_on(case.env)

    def stop():
        manager.terminate()
        manager.wait(timeout=PATIENCE)
    case.addCleanup(stop)
