"""Reading the headers and resources of a PE file (a Windows .exe), for the build's post-link
step and the tests that read the built programs back. Only what those need."""
import struct

RT_VERSION = 16
RT_MANIFEST = 24
REMOVABLE_RUN_FROM_SWAP = 0x0400
NET_RUN_FROM_SWAP = 0x0800


class Headers:
    """Offsets and fields of the COFF and optional headers."""

    def __init__(self, data):
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        coff = pe + 4
        (self.machine, self.section_count, self.time_stamp, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, coff)
        self.characteristics_offset = coff + 18
        self.time_stamp_offset = coff + 4
        optional = coff + 20
        self.magic = struct.unpack_from("<H", data, optional)[0]
        if self.magic not in (0x10B, 0x20B):
            raise ValueError("unknown optional header")
        self.checksum_offset = optional + 64
        self.checksum = struct.unpack_from("<I", data, self.checksum_offset)[0]
        directories = optional + (96 if self.magic == 0x10B else 112)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i)
                            for i in range(struct.unpack_from("<I", data, directories - 4)[0])]
        sections = optional + optional_size
        self.sections = []
        for i in range(self.section_count):
            name, vsize, rva, raw_size, raw_at = struct.unpack_from("<8sIIII", data, sections + 40 * i)
            self.sections.append((name.rstrip(b"\0"), rva, max(vsize, raw_size), raw_at))

    def offset(self, rva):
        for _, start, size, raw_at in self.sections:
            if start <= rva < start + size:
                return raw_at + rva - start
        raise ValueError("RVA 0x%x is in no section" % rva)


def checksum(data, checksum_offset):
    """The PE image checksum, as the loader and the signing tools compute it."""
    total = 0
    padded = data + b"\0" * (len(data) % 2)
    for i in range(0, len(padded), 2):
        if checksum_offset <= i < checksum_offset + 4:
            continue
        total += padded[i] | padded[i + 1] << 8
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def resources(data, headers=None):
    """Every resource as {(type, name, language): bytes}; numeric types and names only."""
    headers = headers or Headers(data)
    rva, size = headers.directories[2] if len(headers.directories) > 2 else (0, 0)
    found = {}
    if not rva:
        return found
    root = headers.offset(rva)

    def entries(at):
        named, numbered = struct.unpack_from("<HH", data, root + at + 12)
        for i in range(named + numbered):
            ident, target = struct.unpack_from("<II", data, root + at + 16 + 8 * i)
            yield ident, target

    for kind, kind_at in entries(0):
        for name, name_at in entries(kind_at & 0x7FFFFFFF):
            for language, leaf in entries(name_at & 0x7FFFFFFF):
                data_rva, data_size = struct.unpack_from("<II", data, root + leaf)
                at = headers.offset(data_rva)
                found[(kind, name, language)] = data[at:at + data_size]
    return found


def version_info(block):
    """A VS_VERSIONINFO tree as (key, value, children); string values decoded, others as bytes."""
    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        end = at + length
        key_at = at + 6
        key_end = key_at
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[key_at:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        if kind == 1:  # text: the length counts UTF-16 units, the terminator included
            value = block[value_at:value_at + 2 * value_length].decode("utf-16-le").rstrip("\0")
            value_end = value_at + 2 * value_length
        else:
            value = block[value_at:value_at + value_length]
            value_end = value_at + value_length
        children = []
        child = (value_end + 3) & ~3
        while child < end:
            item, child_end = node(child)
            children.append(item)
            child = (child_end + 3) & ~3
        return (key, value, children), end

    return node(0)[0]
