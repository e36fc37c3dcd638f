#!/usr/bin/env python3
"""Walks a UDF bridge image from its anchors to every file, written from
ECMA-167 and UDF 1.02 apart from the program: every descriptor tag's
checksum, CRC (CRC-CCITT from 0) and location is checked, and a summary of
the layout and of every file and folder is printed as JSON. Exits 1 with the
faults found."""
import binascii
import json
import struct
import sys

SECTOR = 2048


class Walker:
    def __init__(self, data):
        self.data = data
        self.faults = []
        self.part = 0
        self.entries = {}

    def sector(self, n):
        return self.data[n * SECTOR:(n + 1) * SECTOR]

    def fault(self, text):
        self.faults.append(text)

    def tag(self, at, ident, location, what):
        """Checks the tag of the descriptor at byte offset at."""
        t = self.data[at:at + 16]
        if len(t) < 16:
            self.fault("%s: past the end" % what)
            return False
        tid, ver, csum, _, serial, crc, crclen, loc = struct.unpack("<HHBBHHHI", t)
        if tid != ident:
            self.fault("%s: tag %d, expected %d" % (what, tid, ident))
            return False
        if csum != (sum(t[0:4]) + sum(t[5:16])) & 0xFF:
            self.fault("%s: tag checksum" % what)
        body = self.data[at + 16:at + 16 + crclen]
        if crc != binascii.crc_hqx(body, 0):
            self.fault("%s: CRC" % what)
        if loc != location:
            self.fault("%s: tag location %d, expected %d" % (what, loc, location))
        if ver != 2:
            self.fault("%s: descriptor version %d" % (what, ver))
        return True

    def dchars(self, raw):
        if not raw:
            return "", 0
        cid = raw[0]
        if cid == 8:
            return raw[1:].decode("latin-1"), 8
        if cid == 16:
            return raw[1:].decode("utf-16-be"), 16
        self.fault("compression id %d" % cid)
        return "", cid

    def dstring(self, field):
        n = field[-1]
        return self.dchars(field[:n])[0] if n else ""

    def ads(self, raw):
        out = []
        for i in range(0, len(raw), 8):
            length, pos = struct.unpack_from("<II", raw, i)
            out.append([length & 0x3FFFFFFF, pos])
        return out

    def read_extents(self, ads, length):
        out = b""
        for extent, block in ads:
            at = (self.part + block) * SECTOR
            out += self.data[at:at + extent]
        return out[:length]

    def attributes(self, ea, block, what):
        """The extended attributes of a file entry, checked."""
        info = {}
        if not ea:
            return info
        tid = struct.unpack_from("<H", ea, 0)[0]
        if tid != 262:
            self.fault(what + ": no attribute header")
            return info
        self.check_inline(ea[:24], 262, block, what + " attribute header")
        impl, app = struct.unpack_from("<II", ea, 16)
        info["impl_location"], info["app_location"] = impl, app
        at = 24
        names = []
        while at + 12 <= len(ea):
            atype, sub, alen = struct.unpack_from("<IB3xI", ea, at)
            if alen == 0:
                self.fault(what + ": empty attribute")
                break
            if atype in (5, 6):
                info["times_type"] = atype
            if atype == 2048:
                ident = ea[at + 17:at + 40].split(b"\0")[0].decode("latin-1")
                names.append(ident)
                if struct.unpack_from("<H", ea, at + 48)[0] != sum(ea[at:at + 48]) & 0xFFFF:
                    self.fault("%s: %s header checksum" % (what, ident))
                if ident == "*UDF Mac FinderInfo" and alen == 96:
                    info["finder_rsrc"] = list(struct.unpack_from("<II", ea, at + 88))
                if ident == "*UDF DVD CGMS Info":
                    info["cgms"] = ea[at + 50]
            at += alen
        info["names"] = names
        return info

    def check_inline(self, blob, ident, location, what):
        tid, ver, csum, _, serial, crc, crclen, loc = struct.unpack_from("<HHBBHHHI", blob, 0)
        if csum != (sum(blob[0:4]) + sum(blob[5:16])) & 0xFF:
            self.fault("%s: tag checksum" % what)
        if crc != binascii.crc_hqx(blob[16:16 + crclen], 0):
            self.fault("%s: CRC" % what)
        if loc != location:
            self.fault("%s: tag location %d, expected %d" % (what, loc, location))

    def file_entry(self, block, what):
        at = (self.part + block) * SECTOR
        if not self.tag(at, 261, block, what + " file entry"):
            return None
        fe = self.data[at:at + SECTOR]
        ftype = fe[27]
        strategy, = struct.unpack_from("<H", fe, 20)
        flags, = struct.unpack_from("<H", fe, 34)
        perms, links = struct.unpack_from("<IH", fe, 44)
        length, recorded = struct.unpack_from("<QQ", fe, 56)
        ea_len, ea_block = struct.unpack_from("<II", fe, 112)
        unique, lea, lad = struct.unpack_from("<QII", fe, 160)
        ea = fe[176:176 + lea]
        return {
            "type": ftype, "strategy": strategy, "icb_flags": flags, "perms": perms, "links": links,
            "length": length, "recorded": recorded, "unique": unique, "ea_length": lea,
            "ea_icb": [ea_len, ea_block], "ads": self.ads(fe[176 + lea:176 + lea + lad]),
            "attributes": self.attributes(ea, block, what),
        }

    def resource_fork(self, entry, path):
        ea_len, ea_block = entry["ea_icb"]
        if not ea_len:
            return
        afe = self.file_entry(ea_block, path + " attribute file")
        if not afe:
            return
        entry["attribute_file"] = {"type": afe["type"], "links": afe["links"], "length": afe["length"],
                                   "unique": afe["unique"]}
        start = afe["ads"][0][1] if afe["ads"] else 0
        at = (self.part + start) * SECTOR
        self.tag(at, 262, start, path + " attribute file header")
        app, = struct.unpack_from("<I", self.data, at + 20)
        entry["attribute_file"]["app_location"] = app
        body = self.read_extents(afe["ads"], afe["length"])
        offset = 24
        while offset + 48 <= len(body):
            atype, sub, alen, iulen = struct.unpack_from("<IB3xII", body, offset)
            if alen == 0:
                break
            ident = body[offset + 17:offset + 40].split(b"\0")[0].decode("latin-1")
            if struct.unpack_from("<H", body, offset + 48)[0] != sum(body[offset:offset + 48]) & 0xFFFF:
                self.fault(path + ": " + ident + " header checksum")
            if ident == "*UDF Mac ResourceFork":
                entry["resource"] = body[offset + 50:offset + 48 + iulen].hex()
            offset += alen

    def directory(self, entry, path, out):
        body = self.read_extents(entry["ads"], entry["length"])
        base = entry["ads"][0][1] if entry["ads"] else 0
        at = 0
        names = []
        while at < len(body):
            block = base + at // SECTOR
            absolute = (self.part + base) * SECTOR + at
            if not self.tag(absolute, 257, block, path + " identifier"):
                break
            chars, lfi = body[at + 18], body[at + 19]
            icb_len, icb_block = struct.unpack_from("<II", body, at + 20)
            liu, = struct.unpack_from("<H", body, at + 36)
            raw = body[at + 38 + liu:at + 38 + liu + lfi]
            at += (38 + liu + lfi + 3) // 4 * 4
            if chars & 0x08:
                continue
            name, cid = self.dchars(raw)
            names.append(name)
            child = self.file_entry(icb_block, path + "/" + name)
            if not child:
                continue
            child["compression"] = cid
            child["hidden"] = bool(chars & 0x01)
            child["identifier_bytes"] = lfi
            child["icb_block"] = icb_block
            full = path + "/" + name
            out[full] = child
            if chars & 0x02:
                self.directory(child, full, out)
            else:
                self.resource_fork(child, full)
        entry["names"] = names


def walk(path):
    data = open(path, "rb").read()
    w = Walker(data)
    n = len(data) // SECTOR
    summary = {"sectors": n}
    if n % 16:
        w.fault("sector count %d is not a multiple of 16" % n)
    if any(data[:16 * SECTOR]):
        w.fault("system area not empty")
    iso = []
    s = 16
    while s < 32 and data[s * SECTOR + 1:s * SECTOR + 6] == b"CD001":
        iso.append(data[s * SECTOR])
        s += 1
    summary["iso_descriptors"] = iso
    vrs = {}
    for s in range(16, 32):
        ident = data[s * SECTOR + 1:s * SECTOR + 6].decode("latin-1")
        if ident in ("BEA01", "NSR02", "TEA01"):
            vrs[ident] = s
    summary["structures"] = vrs
    anchors = []
    for s in (256, n - 1):
        if w.tag(s * SECTOR, 2, s, "anchor at %d" % s):
            anchors.append(s)
    summary["anchors"] = anchors
    main_len, main_loc, res_len, res_loc = struct.unpack_from("<IIII", data, 256 * SECTOR + 16)
    summary["sequences"] = [main_loc, res_loc]
    pd = lvd = None
    for start, length in ((main_loc, main_len), (res_loc, res_len)):
        order = []
        for s in range(start, start + length // SECTOR):
            tid = struct.unpack_from("<H", data, s * SECTOR)[0]
            if tid == 0:
                continue
            w.tag(s * SECTOR, tid, s, "sequence descriptor at %d" % s)
            order.append(tid)
            if tid == 5:
                pd = s
            if tid == 6:
                lvd = s
            if tid == 8:
                break
        summary.setdefault("sequence_tags", order)
    if pd is None or lvd is None:
        w.fault("no partition or logical volume descriptor")
        return summary, w
    w.part, plen = struct.unpack_from("<II", data, pd * SECTOR + 188)
    summary["partition"] = [w.part, plen]
    pv = 32 * SECTOR
    summary["volume_id"] = w.dstring(data[pv + 24:pv + 56])
    lv = lvd * SECTOR
    ilen, iloc = struct.unpack_from("<II", data, lv + 432)
    summary["integrity"] = iloc
    if w.tag(iloc * SECTOR, 9, iloc, "integrity"):
        nextid, = struct.unpack_from("<Q", data, iloc * SECTOR + 40)
        files, dirs = struct.unpack_from("<II", data, iloc * SECTOR + 120)
        summary["next_unique_id"] = nextid
        summary["counts"] = [files, dirs]
    fsd_len, fsd_block = struct.unpack_from("<II", data, lv + 248)
    fsd = (w.part + fsd_block) * SECTOR
    w.tag(fsd, 256, fsd_block, "file set")
    w.tag(fsd + SECTOR, 8, fsd_block + 1, "file set terminator")
    _, root_block = struct.unpack_from("<II", data, fsd + 400)
    root = w.file_entry(root_block, "root")
    tree = {}
    if root:
        tree["/"] = root
        w.directory(root, "", tree)
    summary["tree"] = tree
    return summary, w


if __name__ == "__main__":
    summary, walker = walk(sys.argv[1])
    summary["faults"] = walker.faults
    # Further arguments are expressions over the summary s, printed one a
    # line as JSON; without them the whole summary is.
    if len(sys.argv) > 2:
        for expression in sys.argv[2:]:
            print(json.dumps(eval(expression, {"s": summary})))
    else:
        json.dump(summary, sys.stdout, indent=1)
    sys.exit(1 if walker.faults else 0)
