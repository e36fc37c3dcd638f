"""What the fuzz folders' make_corpus.py scripts share: writing seed files
into a corpus folder, and resource forks in the classic layout."""
import os
import struct


def write_seed(folder, name, data):
    """Writes one seed file, making its folder when needed."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def write_seeds(folder, seeds):
    """seeds: (name, data) pairs or a dict of them."""
    for name, data in (seeds.items() if isinstance(seeds, dict) else seeds):
        write_seed(folder, name, data)


def resource_fork(resources):
    """resources: (type, id, data) in the classic fork layout, data at 256."""
    data = b""
    refs = {}
    for rtype, rid, payload in resources:
        refs.setdefault(rtype, []).append((rid, len(data)))
        data += struct.pack(">I", len(payload)) + payload
    types = list(refs)
    type_list = struct.pack(">h", len(types) - 1)
    ref_lists = b""
    first_ref = 2 + 8 * len(types)
    for rtype in types:
        type_list += rtype + struct.pack(">HH", len(refs[rtype]) - 1, first_ref + len(ref_lists))
        for rid, offset in refs[rtype]:
            ref_lists += struct.pack(">hhI", rid, -1, offset & 0xFFFFFF) + b"\0\0\0\0"
    map_body = type_list + ref_lists
    map_length = 28 + len(map_body)
    header = struct.pack(">IIII", 256, 256 + len(data), len(data), map_length)
    resource_map = header + b"\0" * 6 + b"\0\0" + struct.pack(">HH", 28, map_length) + map_body
    return header + b"\0" * 240 + data + resource_map
