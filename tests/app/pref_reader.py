#!/usr/bin/env python3
"""Reads the preferences Kavor leaves in its preferences folder, by the
published layouts alone: the AppleDouble partner ("._NAME") that holds the
preferences file's resource fork, the classic resource fork inside it, and
the XML property lists of the named values.

Usage: pref_reader.py PREFFOLDER

Prints every resource of the preferences file (type, id, size), the main
settings record's version and reserved ranges in hexadecimal, and every named
value with the Python type plistlib gives it. Exits 1, with the reason on
stderr, when there is no preferences file or its main record ('PREF' 129) is
not 174 bytes of version 3.
"""

import os
import plistlib
import struct
import sys

APPLEDOUBLE_MAGIC = 0x00051607
RESOURCE_FORK_ENTRY = 2
FINDER_INFO_ENTRY = 9
MAIN_RECORD = (b"PREF", 129)
MAIN_RECORD_SIZE = 174
# Label, offset and size of each range the program keeps without reading.
RESERVED_RANGES = [("38", 38, 2), ("44-135", 44, 92), ("136-138", 136, 3), ("141-143", 141, 3),
                   ("145-157", 145, 13), ("161", 161, 1)]


class Malformed(Exception):
    pass


def appledouble_entries(data):
    if len(data) < 26:
        raise Malformed("too short for an AppleDouble header")
    magic, _version = struct.unpack_from(">II", data, 0)
    if magic != APPLEDOUBLE_MAGIC:
        raise Malformed("not an AppleDouble file")
    (count,) = struct.unpack_from(">H", data, 24)
    entries = {}
    for index in range(count):
        entry_id, offset, length = struct.unpack_from(">III", data, 26 + 12 * index)
        if offset + length > len(data):
            raise Malformed("entry %d runs past the end" % entry_id)
        entries[entry_id] = data[offset:offset + length]
    return entries


def resources(fork):
    """{(type, id): bytes} of a classic resource fork."""
    if len(fork) < 16:
        raise Malformed("resource fork too short")
    data_offset, map_offset, data_length, map_length = struct.unpack_from(">IIII", fork, 0)
    if map_offset + map_length > len(fork) or data_offset + data_length > len(fork):
        raise Malformed("resource map or data past the end")
    type_list_offset, _name_list_offset = struct.unpack_from(">HH", fork, map_offset + 24)
    type_list = map_offset + type_list_offset
    (type_count,) = struct.unpack_from(">H", fork, type_list)
    found = {}
    if type_count == 0xFFFF:
        return found
    for type_index in range(type_count + 1):
        res_type, count, ref_offset = struct.unpack_from(">4sHH", fork, type_list + 2 + 8 * type_index)
        for ref_index in range(count + 1):
            ref = type_list + ref_offset + 12 * ref_index
            res_id, _name, attrs_and_offset = struct.unpack_from(">hhI", fork, ref)
            at = data_offset + (attrs_and_offset & 0xFFFFFF)
            (length,) = struct.unpack_from(">I", fork, at)
            if at + 4 + length > data_offset + data_length:
                raise Malformed("resource %s %d runs past the data" % (res_type, res_id))
            found[(res_type, res_id)] = fork[at + 4:at + 4 + length]
    return found


def preferences_file(folder):
    """The name, Finder info and resources of the file whose resource fork
    holds the main settings record."""
    for name in sorted(os.listdir(folder)):
        if not name.startswith("._"):
            continue
        with open(os.path.join(folder, name), "rb") as partner:
            entries = appledouble_entries(partner.read())
        fork = entries.get(RESOURCE_FORK_ENTRY)
        if not fork:
            continue
        found = resources(fork)
        if MAIN_RECORD in found:
            return name[2:], entries.get(FINDER_INFO_ENTRY, b""), found
    raise Malformed("no preferences file with 'PREF' 129 in %s" % folder)


def describe(value):
    if isinstance(value, bytes):
        return "bytes %s" % value.hex()
    return "%s %r" % (type(value).__name__, value)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: pref_reader.py PREFFOLDER\n")
        return 2
    folder = argv[1]
    try:
        name, finder_info, found = preferences_file(folder)
        record = found[MAIN_RECORD]
        if len(record) != MAIN_RECORD_SIZE:
            raise Malformed("'PREF' 129 is %d bytes, not %d" % (len(record), MAIN_RECORD_SIZE))
        (version,) = struct.unpack_from(">h", record, 0)
        if version != 3:
            raise Malformed("'PREF' 129 has version %d, not 3" % version)
    except (Malformed, struct.error, OSError) as error:
        sys.stderr.write("pref_reader: %s\n" % error)
        return 1
    print("file %s" % name)
    if len(finder_info) >= 8:
        print("type %s creator %s" % (finder_info[0:4].decode("mac_roman"), finder_info[4:8].decode("mac_roman")))
    for (res_type, res_id), data in sorted(found.items()):
        print("resource %s %d: %d bytes" % (res_type.decode("mac_roman"), res_id, len(data)))
    print("version %d" % version)
    for label, offset, size in RESERVED_RANGES:
        print("reserved %s: %s" % (label, record[offset:offset + size].hex()))
    for plist_name in sorted(n for n in os.listdir(folder) if n.endswith(".plist")):
        with open(os.path.join(folder, plist_name), "rb") as plist_file:
            values = plistlib.load(plist_file)
        print("plist %s" % plist_name)
        for key in sorted(values):
            print("  %s: %s" % (key, describe(values[key])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
