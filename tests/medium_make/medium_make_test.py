#!/usr/bin/env python3
"""medium-make on a table of old and new game folders: what it makes of each change, what it
refuses (and that it then writes nothing), and the folder it replaces only when it holds a
medium. Usage: medium_make_test.py PROGRAM SPLASH [EMULATOR...]; the Windows build runs under
Wine, with paths relative to the case's folder."""
import json, os, shutil, struct, subprocess, sys, tempfile

program, splash, emulator = sys.argv[1], sys.argv[2], sys.argv[3:]
failures = []

BASE = ("// テスト用\r\nAPPTITLE 星の丘|1.02\r\nAPPNAME 星の丘\r\nINIFILE T.INI\r\n"
        "INISECTION T_SEC\r\nREADME ReadMe.txt\r\n")


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def game(root, files):
    """A game folder: {name: content}; a name ending in "/" is an empty folder."""
    os.makedirs(root, exist_ok=True)
    for name, data in files.items():
        if name.endswith("/"):
            os.makedirs(os.path.join(root, name), exist_ok=True)
        else:
            write(os.path.join(root, name), data)


OLD = {"GAME.EXE": "MZ old", "DATA/A.DAT": "a" * 100, "DATA/B.DAT": "b", "Data.pak": "pak",
       "GONE.TXT": "gone"}


def case(name, old, new, code, notes=(), args=(), base=BASE, check=None, medium=None,
         medium_path="medium"):
    return dict(name=name, old=old, new=new, code=code, notes=notes, args=list(args), base=base,
                check=check, medium=medium, medium_path=medium_path)


def changes(result):
    return {c["name"]: (c["key"], c["change"]) for c in result["changes"]}


long_name = "DATA/" + "L" * 66 + ".DAT"
CASES = [
    case("new, changed, deleted and the program", OLD,
         {**{k: v for k, v in OLD.items() if k != "GONE.TXT"}, "GAME.EXE": "MZ new",
          "DATA/B.DAT": "b2", "DATA/新しい 絵.DAT": "new"}, 0,
         check=lambda r: changes(r) == {
             "DATA\\B.DAT": ("COPYPAK_F", "changed"), "DATA\\新しい 絵.DAT": ("COPY1_F", "new"),
             "GAME.EXE": ("COPYEXE_F_NP", "changed"), "GONE.TXT": ("DELETE_1", "deleted")}),
    case("--exe names the program among two changed ones", OLD,
         {**OLD, "GAME.EXE": "MZ new", "CONFIG.EXE": "MZ config"}, 0, args=["--exe", "game.exe"],
         check=lambda r: changes(r)["GAME.EXE"][0] == "COPYEXE_F_NP"
         and changes(r)["CONFIG.EXE"][0] == "COPYPAK_F"),
    case("two changed programs and no --exe: plain pairs", {**OLD, "TOOL.EXE": "MZ t"},
         {**OLD, "GAME.EXE": "MZ new", "TOOL.EXE": "MZ t2"}, 0,
         check=lambda r: sorted(k for k, _ in changes(r).values()) == ["COPY1_F", "COPYPAK_F"]),
    case("names that differ only in case", OLD,
         {**{k: v for k, v in OLD.items() if k not in ("Data.pak", "DATA/B.DAT")},
          "DATA.PAK": "pak", "data/b.dat": "b3"}, 0,
         check=lambda r: changes(r) == {"data\\b.dat": ("COPYPAK_F", "changed")}),
    case("a folder the new game lacks stays: a warning", {**OLD, "OLDDIR/X.DAT": "x"}, OLD, 2,
         notes=["folder-stays"],
         check=lambda r: changes(r) == {"OLDDIR\\X.DAT": ("DELETE_1", "deleted")}),
    case("a change too large for the format", OLD,
         {**OLD, **{"DATA/N%02d.DAT" % i: "n" for i in range(11)}}, 1, notes=["too-many-changes"],
         check=lambda r: all("DATA\\N%02d.DAT" % i in r["notes"][0]["message"] for i in range(11))
         and "11 files to copy" in r["notes"][0]["message"]),
    case("ten deletions are too many", {**OLD, **{"D%d.DAT" % i: "d" for i in range(10)}}, OLD, 1,
         notes=["too-many-changes"]),
    case("a new file in a new folder", OLD, {**OLD, "NEWDIR/SUB/A.DAT": "a"}, 1,
         notes=["new-folder"], check=lambda r: "NEWDIR\\SUB\\A.DAT" in r["notes"][0]["message"]),
    case("an empty new folder", OLD, {**OLD, "EMPTY/": None, "GAME.EXE": "MZ 2"}, 1,
         notes=["new-folder"]),
    case("a name past the line limit", OLD, {**OLD, long_name: "l"}, 1, notes=["name-too-long"]),
    case("a name cp932 cannot hold", OLD, {**OLD, "DATA/café.DAT": "c"}, 1,
         notes=["name-not-cp932"]),
    case("an unchanged game", OLD, OLD, 1, notes=["no-change"]),
    case("BASE.ENV with a copy pair of its own", OLD, {**OLD, "GAME.EXE": "MZ 2"}, 1,
         notes=["base-env-pairs"], base=BASE + "COPY1_F X.DAT\r\nCOPY1_T X.DAT\r\n"),
    case("BASE.ENV in UTF-8 becomes cp932", OLD, {**OLD, "GAME.EXE": "MZ 2"}, 0,
         base=BASE.replace("\r\n", "\n")),
    # A device's name: the dry run sees the copy fail (under Wine the file cannot even be read).
    case("a file the updater cannot write fails the proof", OLD, {**OLD, "NUL.DAT": "t"}, 1,
         notes=[("proof-failed", "changed-while-making")]),
    case("MEDIUM not empty, without --force", OLD, {**OLD, "GAME.EXE": "MZ 2"}, 3,
         medium={"NOTES.TXT": "mine"}),
    case("--force replaces only a medium", OLD, {**OLD, "GAME.EXE": "MZ 2"}, 3,
         args=["--force"], medium={"NOTES.TXT": "mine"}),
    case("MEDIUM inside a game folder", OLD, {**OLD, "GAME.EXE": "MZ 2"}, 3,
         args=["--force"], medium_path="new/MEDIUM"),
    case("MEDIUM holding the game folders", OLD, {**OLD, "GAME.EXE": "MZ 2"}, 3,
         args=["--force"], medium_path="."),
    case("--force replaces a medium", OLD, {**OLD, "GAME.EXE": "MZ 2"}, 0, args=["--force"],
         medium={"updater.exe": "MZ", "OLD.TXT": "old medium"}),
]


def itw():
    payload = "星".encode("cp932")
    record = bytearray(134)
    struct.pack_into("<H", record, 4, len(payload))
    return bytes(record) + payload


def run(c, folder):
    game(os.path.join(folder, "old"), c["old"])
    game(os.path.join(folder, "new"), c["new"])
    write(os.path.join(folder, "prep/BASE.ENV"), c["base"].encode("cp932" if "\r\n" in c["base"] else "utf-8"))
    shutil.copy(splash, os.path.join(folder, "prep/update.bmp"))
    write(os.path.join(folder, "prep/update.itw"), itw())
    write(os.path.join(folder, "prep/ReadMe.txt"), "read me\r\n")
    write(os.path.join(folder, "prep/updater.exe"), "MZ")
    if c["medium"] is not None:
        game(os.path.join(folder, "medium"), c["medium"])
    before = sorted(os.listdir(os.path.join(folder, "medium"))) if c["medium"] else None
    command = emulator + [program, "old", "new", c["medium_path"], "--env", "prep/BASE.ENV", "--readme",
                          "prep/ReadMe.txt", "--updater", "prep/updater.exe", "--json"] + c["args"]
    done = subprocess.run(command, cwd=folder, capture_output=True)
    problems = []
    if done.returncode != c["code"]:
        problems.append("exit %d, expected %d" % (done.returncode, c["code"]))
    made = os.path.isdir(os.path.join(folder, "medium"))
    leftovers = [n for n in os.listdir(folder) if "~" in n]
    if leftovers:
        problems.append("left beside MEDIUM: %s" % leftovers)
    if c["code"] == 3:
        if c["medium_path"] != "medium" and sorted(os.listdir(folder)) != ["new", "old", "prep"]:
            problems.append("the folder changed: %s" % sorted(os.listdir(folder)))
        after = sorted(os.listdir(os.path.join(folder, "medium"))) if made else None
        if after != before:
            problems.append("MEDIUM changed: %s" % after)
    else:
        result = json.loads(done.stdout.decode())
        codes = [n["code"] for n in result["notes"]]
        for note in c["notes"]:
            if not set(note if isinstance(note, tuple) else (note,)) & set(codes):
                problems.append("no note %s in %s" % (note, codes))
        if c["code"] == 1 and made:
            problems.append("a medium was written after errors")
        if c["code"] != 1:
            if not result["written"] or result["proof"]["differences"] != 0:
                problems.append("not written, or not proven: %s" % result["proof"])
            names = sorted(os.listdir(os.path.join(folder, "medium")))
            if names != ["FILES", "ReadMe.txt", "UPDATE.PAK", "updater.exe"]:
                problems.append("medium holds %s" % names)
        if c["check"] and not c["check"](result):
            problems.append("unexpected result: %s" % json.dumps(result, ensure_ascii=False)[:1500])
    if problems:
        failures.append("%s: %s\n  stderr: %s" % (c["name"], "; ".join(problems),
                                                  done.stderr.decode(errors="replace")[-600:]))


for number, c in enumerate(CASES):
    folder = tempfile.mkdtemp(prefix="make%02d-" % number, dir=os.getcwd())
    try:
        run(c, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

for f in failures:
    print("FAIL", f)
print("%d of %d cases passed" % (len(CASES) - len(failures), len(CASES)))
sys.exit(1 if failures else 0)
