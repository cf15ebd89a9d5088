"""Every kind of finding the tools have is in the README's table of codes: the codes of
medium-check's findings, medium-make's notes, pak test's faults and the dry run's step outcomes, read from the
sources, each written as `code` in the README. Prints the missing ones; exit 1 when any."""
import glob
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
readme = open(os.path.join(root, "README.md"), encoding="utf-8").read()


def source(pattern):
    return "".join(open(f, encoding="utf-8").read() for f in sorted(glob.glob(os.path.join(root, pattern))))


codes = set(re.findall(r'add_finding\(\s*[^,]+,\s*"([a-z0-9-]+)"', source("medium_check/*.cpp")))
codes |= set(re.findall(r'add_note\(\s*[^,]+,\s*"([a-z0-9-]+)"', source("medium_make/*.cpp")))
pak = source("pak/pak_check.cpp")
codes |= set(re.findall(r'\bfault\(\s*"([a-z-]+)"', pak))
codes |= set(re.findall(r'\bfault\([^;]*\?\s*"([a-z-]+)"\s*:\s*"([a-z-]+)"', pak)[0])
outcomes = re.search(r"outcome_code\(DryOutcome outcome\) \{.*?codes\[\] = \{(.*?)\};", source("medium_check/dry_run_command.cpp"), re.S)
codes |= set(re.findall(r'"([a-z-]+)"', outcomes.group(1)))
missing = sorted(code for code in codes if "`%s`" % code not in readme)
for code in missing:
    print("not in the README's table of codes: %s" % code)
print("%d codes, %d missing" % (len(codes), len(missing)))
sys.exit(1 if missing or len(codes) < 80 else 0)
