"""Reads a built Windows program back and checks what a release needs: the application manifest
(execution level, supported systems, the common controls and DPI awareness where asked), the
version information in English and Japanese, no time stamp and no build folder in the file,
and, where asked, the run-from-swap header bits."""
import argparse
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "cmake"))
import pe_file  # noqa: E402

ASM1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
DPI = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
WINDOWS_7_TO_11 = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                   "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}

faults = []


def check(condition, text):
    if not condition:
        faults.append(text)


def one_resource(found, kind, what):
    items = [value for (k, name, _), value in found.items() if k == kind and name == 1]
    check(len(items) == 1, "%s: %d resources with id 1" % (what, len(items)))
    return items[0] if items else None


def check_manifest(xml, args):
    root = ET.fromstring(xml)
    levels = root.findall(".//%strustInfo//%srequestedExecutionLevel" % (ASM3, ASM3))
    check(len(levels) == 1, "manifest: %d execution levels" % len(levels))
    for level in levels:
        check(level.get("level") == args.level, "manifest: level %s" % level.get("level"))
        check(level.get("uiAccess") == "false", "manifest: uiAccess %s" % level.get("uiAccess"))
    systems = {e.get("Id") for e in root.findall(".//%ssupportedOS" % COMPAT)}
    check(systems == WINDOWS_7_TO_11, "manifest: supported systems %s" % sorted(systems))
    controls = [e for e in root.findall("%sdependency/%sdependentAssembly/%sassemblyIdentity"
                                        % (ASM1, ASM1, ASM1))
                if e.get("name") == "Microsoft.Windows.Common-Controls"]
    if args.common_controls:
        check(len(controls) == 1 and controls[0].get("version") == "6.0.0.0"
              and controls[0].get("publicKeyToken") == "6595b64144ccf1df",
              "manifest: no dependency on Common Controls 6")
        aware = root.findall(".//%sdpiAware" % DPI) + root.findall(".//%sdpiAwareness" % DPI)
        check([e.text for e in aware] == ["false"], "manifest: DPI awareness %s" % [e.text for e in aware])
    else:
        check(not controls, "manifest: a common-controls dependency it does not need")


def check_version(block, args):
    key, fixed, children = pe_file.version_info(block)
    check(key == "VS_VERSION_INFO", "version: key %r" % key)
    major, minor, patch = (int(x) for x in args.version.split("."))
    import struct
    signature, _, ms, ls, pms, pls = struct.unpack_from("<IIIIII", fixed, 0)
    check(signature == 0xFEEF04BD, "version: no fixed file information")
    want = (major << 16 | minor, patch << 16)
    check((ms, ls) == want and (pms, pls) == want, "version: fixed versions %x.%x %x.%x" % (ms, ls, pms, pls))
    tables = {}
    translations = b""
    for name, _, items in children:
        if name == "StringFileInfo":
            for table, _, strings in items:
                tables[table] = {k: v for k, v, _ in strings}
        elif name == "VarFileInfo":
            translations = b"".join(v for k, v, _ in items if k == "Translation")
    check(set(tables) == {"040904B0", "041104B0"}, "version: string tables %s" % sorted(tables))
    check(translations == bytes.fromhex("0904b004" "1104b004"), "version: translations %s" % translations.hex())
    for table, strings in tables.items():
        for field in ("FileDescription", "ProductName"):
            check(strings.get(field), "version %s: no %s" % (table, field))
        check(strings.get("FileVersion") == args.version, "version %s: FileVersion %r" % (table, strings.get("FileVersion")))
        check(strings.get("ProductVersion") == args.version, "version %s: ProductVersion %r" % (table, strings.get("ProductVersion")))
        check(strings.get("OriginalFilename") == args.file_name, "version %s: OriginalFilename %r" % (table, strings.get("OriginalFilename")))
    japanese = tables.get("041104B0", {})
    check(any(ord(c) > 0x3000 for c in japanese.get("FileDescription", "") + japanese.get("ProductName", "")),
          "version 041104B0: no Japanese text")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--file-name", required=True)
    parser.add_argument("--level", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--common-controls", action="store_true")
    parser.add_argument("--run-from-swap", action="store_true")
    parser.add_argument("--no-path", action="append", default=[])
    args = parser.parse_args()
    data = open(args.program, "rb").read()
    headers = pe_file.Headers(data)
    found = pe_file.resources(data, headers)
    manifest = one_resource(found, pe_file.RT_MANIFEST, "manifest")
    if manifest is not None:
        check_manifest(manifest, args)
    version = one_resource(found, pe_file.RT_VERSION, "version")
    if version is not None:
        check_version(version, args)
    swap = pe_file.REMOVABLE_RUN_FROM_SWAP | pe_file.NET_RUN_FROM_SWAP
    if args.run_from_swap:
        check(headers.characteristics & swap == swap, "header: characteristics 0x%04x" % headers.characteristics)
    check(headers.time_stamp == 0, "header: time stamp 0x%08x" % headers.time_stamp)
    if headers.checksum:
        check(headers.checksum == pe_file.checksum(data, headers.checksum_offset), "header: wrong checksum")
    for path in args.no_path:
        check(path.encode() not in data, "the build folder %s is in the file" % path)
    for fault in faults:
        print("%s: %s" % (args.file_name, fault))
    if not faults:
        print("%s: manifest (%s), version %s, %s" % (args.file_name, args.level, args.version,
              "run from swap" if args.run_from_swap else "header"))
    return 1 if faults else 0


sys.exit(main())
