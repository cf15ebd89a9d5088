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
trap 'rm -rf "$medium" "$medium.out"' EXIT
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
printf "APPTITLE Program|Test\nAPPNAME Test\n$keys" >"$medium/UPDATE.ENV"
# A folder whose name cp932 cannot hold, and a Japanese name shown from the file.
mkdir "$medium/Jürgen"
cp "$medium/update.bmp" "$medium/update.itw" "$medium/ReadMe.txt" "$medium/updater.exe" "$medium/Jürgen/"
printf "APPTITLE Program|Test\nAPPNAME \220\257\202\314\213\165\n$keys" >"$medium/Jürgen/UPDATE.ENV"
expect 0 "  APPNAME       星の丘  (line 2)" "$(arg_path "$medium/Jürgen")"
exit $failed
