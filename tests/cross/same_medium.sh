#!/bin/bash
# Makes one medium from the same two game folders with the Linux medium-make and with
# medium-make.exe under Wine, and checks that both write the same bytes: the copy sources, and
# UPDATE.PAK with UPDATE.ENV and the sum list, whose SHA-256 comes from libcrypto on Linux and
# from BCrypt on Windows. The folders hold Japanese names, a space, names in other letter
# cases and files of several 64 KiB pieces. Prints PASS or FAIL and exits accordingly.
# `same_medium.sh win32` runs the 32-bit medium-make.exe instead of the 64-bit one.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
linux_tool=$here/build/native/medium_make/medium-make
preset=${1:-win64}
windows_tool=$here/build/$preset/medium_make/medium-make.exe
wine_run=$here/scripts/wine-run
[ "$preset" != win32 ] || wine_run=$here/scripts/wine-run32

# Alone, this script makes its own Wine session (scripts/test runs it inside its own).
. "$here/scripts/lib.sh"
own_wine_session "$0" "$@"

fail() { echo "same_medium: $*"; echo "FAIL"; exit 1; }
for tool in "$linux_tool" "$windows_tool"; do [ -f "$tool" ] || fail "missing $tool (build it first)"; done
splash=$here/build/native/tests/medium_check/sound.bmp
[ -f "$splash" ] || fail "missing $splash (build the native tests first)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/same-medium.XXXXXX")
[ -n "${KEEP_SCRATCH:-}" ] || trap 'rm -rf "$scratch"; [ "$KIT_WINE_SESSION" != own ] || /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT

python3 - "$scratch" "$splash" <<'PY' || fail "could not make the folders"
import os, shutil, struct, sys
root, splash = sys.argv[1], sys.argv[2]
def put(rel, data):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
big = bytes((i * 7 + i // 251) & 0xFF for i in range(3 * 65536 + 17))
old = {"GAME.EXE": "MZ 1.00", "データ/表示 用.DAT": "old", "データ/BIG.BIN": big,
       "Music.pak": "music", "消える.TXT": "gone", "EMPTY.DAT": ""}
new = {"GAME.EXE": "MZ 1.01", "データ/表示 用.DAT": "new", "データ/BIG.BIN": big[::-1],
       "MUSIC.PAK": "music 2", "データ/新しい.DAT": "fresh", "EMPTY.DAT": "", "ＡＢＣ.txt": ""}
for rel, data in old.items(): put("old/" + rel, data)
for rel, data in new.items(): put("new/" + rel, data)
put("prep/BASE.ENV", "// 同じメディア\r\nAPPTITLE 星の丘|1.01\r\nAPPNAME 星の丘\r\nINIFILE S.INI\r\n"
    "INISECTION S_SEC\r\n")
shutil.copy(splash, os.path.join(root, "prep/update.bmp"))
record = bytearray(134); struct.pack_into("<H", record, 4, 3)
put("prep/update.itw", bytes(record) + "星".encode("cp932") + b"!")
put("prep/ReadMe.txt", "読んでね\r\n".encode("cp932"))
put("prep/updater.exe", "MZ")
PY

cd "$scratch" || fail "no scratch folder"
args=(old new MEDIUM --env prep/BASE.ENV --updater prep/updater.exe --json)
"$linux_tool" "${args[@]/MEDIUM/linux}" </dev/null >linux.json 2>linux.err
linux_rc=$?
timeout 300 "$wine_run" "$windows_tool" "${args[@]/MEDIUM/windows}" </dev/null >windows.json 2>windows.err
windows_rc=$?
status=0
[ "$linux_rc" = 0 ] || { echo "same_medium: Linux medium-make exited $linux_rc"; cat linux.err linux.json; status=1; }
[ "$windows_rc" = 0 ] || { echo "same_medium: medium-make.exe exited $windows_rc"; cat windows.err windows.json; status=1; }
if [ "$status" = 0 ]; then
  listing() { (cd "$1" && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum); }
  if diff <(listing linux) <(listing windows); then
    echo "same_medium: media identical ($(listing linux | wc -l) files; UPDATE.PAK $(stat -c %s linux/UPDATE.PAK) bytes)"
  else
    echo "same_medium: the media differ (Linux <, Windows >)"
    status=1
  fi
  sed 's/"medium": "[^"]*"//' linux.json >linux.summary
  sed 's/"medium": "[^"]*"//' windows.json | tr -d '\r' >windows.summary
  if cmp -s linux.summary windows.summary; then
    echo "same_medium: JSON summaries identical apart from the medium's name"
  else
    echo "same_medium: JSON summaries differ:"
    diff linux.summary windows.summary | head -20
    status=1
  fi
fi
[ "$status" = 0 ] && echo "PASS" || echo "FAIL"
exit "$status"
