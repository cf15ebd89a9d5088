"""Post-link step: sets IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP and IMAGE_FILE_NET_RUN_FROM_SWAP in
a PE file's header, so Windows loads the whole program into the swap file when it is started
from a CD, a USB stick or a network share, and a pulled medium cannot end it on a page not yet
read. Keeps the image checksum right when the linker wrote one."""
import struct
import sys

import pe_file

path = sys.argv[1]
data = bytearray(open(path, "rb").read())
headers = pe_file.Headers(data)
flags = headers.characteristics | pe_file.REMOVABLE_RUN_FROM_SWAP | pe_file.NET_RUN_FROM_SWAP
struct.pack_into("<H", data, headers.characteristics_offset, flags)
if headers.checksum:
    struct.pack_into("<I", data, headers.checksum_offset,
                     pe_file.checksum(bytes(data), headers.checksum_offset))
open(path, "wb").write(data)
