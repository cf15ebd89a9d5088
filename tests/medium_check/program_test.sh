#!/bin/sh
# The medium-check program's command line and exit codes on a medium of plain files.
# Usage: program_test.sh PROGRAM [EMULATOR]; run in the folder that holds the splash
# pictures. With an emulator (Wine) the folders are given as Windows paths (Z:\...).
set -u
program=$1
emulator=${2:-}
failed=0
. "$(dirname "$0")/program_lib.sh"
medium=$(mktemp -d "$PWD/program-medium.XXXXXX")  # absolute, as Z:\ needs
out_file=$medium.out
trap 'rm -rf "$medium" "$medium.out" "$medium.sum"' EXIT
cp sound.bmp "$medium/update.bmp"
head -c 134 /dev/zero >"$medium/update.itw"
printf 'read me\r\n' >"$medium/ReadMe.txt"
printf 'MZ' >"$medium/updater.exe"
keys='INIFILE T.INI\nINISECTION T_SEC\nDELETE_1 OLD.DAT\n'
printf "APPTITLE Program|Test\nAPPNAME Test\n$keys" >"$medium/UPDATE.ENV"

expect 0 "Exit codes: 0 no findings; 1 errors; 2 warnings only" --help
expect 3 "no MEDIUM_FOLDER given"
folder=$(arg_path "$medium")
expect 3 "takes MEDIUM_FOLDER only" "$folder" extra
expect 3 "usage: medium-check MEDIUM_FOLDER [--game GAME_FOLDER" "$folder" extra
expect 3 "cannot enter the folder" "$(arg_path "$medium/none")"
expect 0 "  APPTITLE      Program Test  (line 1)" "$folder"
printf 'DELSAVE=1\n' >>"$medium/UPDATE.ENV"
expect 1 "UPDATE.ENV:6: error: \"DELSAVE=1\" is one token" "$folder"
printf 'APPTITLE Program|Test\nAPPNAME Test\nINIFILE T.INI\nINISECTION T_SEC\nDELSAVE 1\n' >"$medium/UPDATE.ENV"
expect 2 "DELSAVE is 1 but there is no SAVENAME" "$folder"
# --json (anywhere on the line): one JSON document with the findings' codes and the exit code.
printf 'APPTITLE Program Test\nAPPNAME Test\n%b' "$keys" >"$medium/UPDATE.ENV"
run --json "$folder" >"$out_file" 2>/dev/null
got=$?
python3 - "$out_file" "$got" <<'PY' || fail "--json"
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
codes = {(f["code"], f["severity"], f["line"]) for f in doc["findings"]}
assert ("value-cut-at-space", "warning", 1) in codes, codes
assert doc["exit_code"] == int(sys.argv[2]) == 2, (doc["exit_code"], sys.argv[2])
assert doc["settings"]["APPTITLE"] == {"value": "Program", "default": False, "line": 1}, doc["settings"]["APPTITLE"]
assert doc["settings"]["DELSAVE"]["default"] is True and doc["dry_run"] is None
assert doc["errors"] == 0 and doc["warnings"] == len(doc["findings"])
PY
# --write-sums: every copy source's line (a Japanese name as the pair writes it, in cp932),
# then the usual check, which finds the medium sound; worked out here with sha256sum.
star=$(printf '\220\257.DAT')  # 星.DAT in cp932; on the disk in UTF-8 under Wine
if [ -n "$emulator" ]; then star_file=星.DAT; else star_file=$star; fi
printf 'new data' >"$medium/NEW.DAT"
printf 'star' >"$medium/$star_file"
printf "APPTITLE Program|Test\nAPPNAME Test\n${keys}COPY1_F NEW.DAT\nCOPY1_T NEW.DAT\nCOPY2_F $star\nCOPY2_T STAR.DAT\n" \
  >"$medium/UPDATE.ENV"
expect 2 "warning: the medium has no UPDATE.SUM" "$folder"
sum() { printf '%s' "$1" | sha256sum | cut -c1-64; }
expect 0 "Wrote UPDATE.SUM (2 sources):" --write-sums "$folder"
grep -q "^  $(sum star) 4 星.DAT" "$out_file" || { fail "--write-sums printed no line for 星.DAT"; cat "$out_file"; }
grep -q "^0 errors, 0 warnings" "$out_file" || fail "--write-sums: the check after it is not sound"
want=$(printf '%s 8 NEW.DAT\r\n%s 4 %s\r\n' "$(sum 'new data')" "$(sum star)" "$star")
[ "$(sed 1d "$medium/UPDATE.SUM")" = "$want" ] || { fail "UPDATE.SUM"; cat -A "$medium/UPDATE.SUM"; }
printf 'new dbta' >"$medium/NEW.DAT"
expect 1 "UPDATE.SUM: error: COPY1_F \"NEW.DAT\" has other bytes than listed" "$folder"
# A source that cannot be read: named, nothing written, the old list as it was.
cp "$medium/UPDATE.SUM" "$medium.sum"
rm "$medium/NEW.DAT"
expect 1 "COPY1_F \"NEW.DAT\" is not on the medium or cannot be opened" --write-sums "$folder"
cmp -s "$medium/UPDATE.SUM" "$medium.sum" || fail "--write-sums changed UPDATE.SUM though a source is missing"
[ ! -e "$medium/UPDATE.SUM.tmp" ] || fail "--write-sums left UPDATE.SUM.tmp"
rm "$medium.sum" "$medium/$star_file"
expect 3 "--write-sums prints the list it writes" --write-sums --json "$folder"
printf "APPTITLE Program|Test\nAPPNAME Test\n$keys" >"$medium/UPDATE.ENV"
rm "$medium/UPDATE.SUM"
# A folder whose name cp932 cannot hold, and a Japanese name shown from the file; its sum list
# written there.
mkdir "$medium/Jürgen"
cp "$medium/update.bmp" "$medium/update.itw" "$medium/ReadMe.txt" "$medium/updater.exe" "$medium/Jürgen/"
printf 'new data' >"$medium/Jürgen/NEW.DAT"
printf "APPTITLE Program|Test\nAPPNAME \220\257\202\314\213\165\n${keys}COPY1_F NEW.DAT\nCOPY1_T NEW.DAT\n" \
  >"$medium/Jürgen/UPDATE.ENV"
expect 0 "Wrote UPDATE.SUM (1 source):" --write-sums "$(arg_path "$medium/Jürgen")"
[ -f "$medium/Jürgen/UPDATE.SUM" ] || fail "no UPDATE.SUM in Jürgen"
expect 0 "  APPNAME       星の丘  (line 2)" "$(arg_path "$medium/Jürgen")"
exit $failed
