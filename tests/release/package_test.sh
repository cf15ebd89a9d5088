#!/bin/bash
# The release package: scripts/package from two copies of the source in two folders of
# different names gives the same zip byte for byte; its SHA256SUMS holds; the programs at the
# top are 32-bit and those in x64/ 64-bit. Then signing: a throw-away certificate signs every
# .exe, osslsigncode verify accepts them, and one altered byte fails the check; a missing or
# wrong key, a wrong password and a missing osslsigncode each end with a message, a non-zero
# exit and no zip. Prints PASS or FAIL and exits accordingly.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/package-test.XXXXXX")
[ -n "${KEEP_SCRATCH:-}" ] || trap 'rm -rf "$scratch"' EXIT
faults=0
fail() { echo "package_test: $*"; faults=$((faults + 1)); }

# The working tree's files as git sees them (changes and new files not yet committed included), with the commit's time.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct)
copy_source() {
  mkdir -p "$1"
  (cd "$here" && git ls-files -z --cached --others --exclude-standard | xargs -0 tar -cf - --no-recursion) | tar -xf - -C "$1"
}
first=$scratch/a/kit
second=$scratch/somewhere-else/update-kit-source
copy_source "$first"
copy_source "$second"
for tree in "$first" "$second"; do
  echo "package_test: packaging in $tree"
  (cd "$tree" && bash scripts/package </dev/null >"$tree.log" 2>&1) || { cat "$tree.log"; fail "scripts/package failed in $tree"; }
done
zip_a=$(ls "$first"/build/package/*.zip 2>/dev/null)
zip_b=$(ls "$second"/build/package/*.zip 2>/dev/null)
if [ -f "$zip_a" ] && [ -f "$zip_b" ]; then
  if cmp -s "$zip_a" "$zip_b"; then
    echo "package_test: the same $(stat -c %s "$zip_a") bytes from both folders ($(basename "$zip_a"))"
  else
    fail "the two packages differ"
    mkdir -p "$scratch/ua" "$scratch/ub"
    unzip -q "$zip_a" -d "$scratch/ua"; unzip -q "$zip_b" -d "$scratch/ub"
    diff -r "$scratch/ua" "$scratch/ub"
  fi
  unpacked=$scratch/unpacked
  mkdir -p "$unpacked" && unzip -q "$zip_a" -d "$unpacked"
  top=$(ls "$unpacked")
  (cd "$unpacked/$top" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold"
  listed=$(cut -c67- "$unpacked/$top/SHA256SUMS" | LC_ALL=C sort)
  present=$(cd "$unpacked/$top" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort)
  [ "$listed" = "$present" ] || fail "SHA256SUMS does not list every file"
  machine() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(); print("%04x" % struct.unpack_from("<H", d, struct.unpack_from("<I", d, 60)[0] + 4)[0])' "$1"; }
  for exe in updater.exe GLEANER.exe pak.exe medium-check.exe medium-make.exe; do
    [ "$(machine "$unpacked/$top/$exe")" = 014c ] || fail "$exe at the top is not 32-bit"
    [ "$(machine "$unpacked/$top/x64/$exe")" = 8664 ] || fail "x64/$exe is not 64-bit"
  done
  for tool in gleaner pak medium-check medium-make; do
    [ -x "$unpacked/$top/$tool" ] || fail "the Linux $tool is missing or not executable"
  done
  [ -f "$unpacked/$top/sample/UPDATE.ENV" ] || fail "the sample is missing"
else
  fail "no package written"
fi

# Signing, in the first tree (its build is there already).
keys=$scratch/keys
mkdir -p "$keys"
make_cert() {  # NAME: a self-signed code-signing certificate and its key
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Update kit test $1" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$keys/$1.key" -out "$keys/$1.pem" 2>/dev/null
}
make_cert signer && make_cert other
openssl pkcs12 -export -inkey "$keys/signer.key" -in "$keys/signer.pem" -out "$keys/signer.pfx" \
  -passout pass:s3cret 2>/dev/null
package() {  # ARGS...: runs scripts/package in the first tree; its output in $scratch/out
  rm -rf "$first/build/package"
  (cd "$first" && bash scripts/package "$@" </dev/null >"$scratch/out" 2>&1)
}
verify_signed() {  # what: every .exe of the package verifies against the signer's certificate
  local what=$1 dir=$scratch/signed-$1 exe
  rm -rf "$dir" && mkdir -p "$dir" && unzip -q "$first"/build/package/*.zip -d "$dir" ||
    { fail "$what: no package"; return; }
  for exe in "$dir"/*/*.exe "$dir"/*/x64/*.exe; do
    osslsigncode verify -CAfile "$keys/signer.pem" -in "$exe" >"$scratch/verify" 2>&1 ||
      { cat "$scratch/verify"; fail "$what: $(basename "$exe") does not verify"; }
  done
  (cd "$dir"/* && sha256sum --quiet -c SHA256SUMS) || fail "$what: SHA256SUMS does not hold"
  echo "package_test: $what: $(ls "$dir"/*/*.exe "$dir"/*/x64/*.exe | wc -l) programs verify"
}
if package --sign "$keys/signer.key" "$keys/signer.pem"; then
  verify_signed pem
  # One altered byte in the code: the check must fail.
  altered=$scratch/altered.exe
  cp "$scratch"/signed-pem/*/updater.exe "$altered"
  python3 - "$altered" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[0x600] ^= 0x01
open(path, "wb").write(data)
PY
  if osslsigncode verify -CAfile "$keys/signer.pem" -in "$altered" >/dev/null 2>&1; then
    fail "a program with one altered byte still verifies"
  fi
else
  cat "$scratch/out"; fail "--sign failed"
fi
if KIT_SIGN_PASSWORD=s3cret package --sign-pfx "$keys/signer.pfx"; then
  verify_signed pfx
else
  cat "$scratch/out"; fail "--sign-pfx failed"
fi

# Bad input: a message, a non-zero exit, no zip.
bad_case() {  # WHAT EXPECTED_TEXT ENV... -- ARGS...
  local what=$1 expected=$2
  shift 2
  local env_args=()
  while [ "$1" != -- ]; do env_args+=("$1"); shift; done
  shift
  rm -rf "$first/build/package"
  if (cd "$first" && env "${env_args[@]}" bash scripts/package "$@" </dev/null >"$scratch/out" 2>&1); then
    fail "$what: exit 0"
  fi
  grep -q -- "$expected" "$scratch/out" || { cat "$scratch/out"; fail "$what: no message \"$expected\""; }
  ! ls "$first"/build/package/*.zip >/dev/null 2>&1 || fail "$what: a zip was left"
  ! ls -d "$first"/build/package.* >/dev/null 2>&1 || fail "$what: a staging folder was left"
}
bad_case "missing key" "cannot read the key file" -- --sign "$keys/none.key" "$keys/signer.pem"
bad_case "missing certificate" "cannot read the certificate" -- --sign "$keys/signer.key" "$keys/none.pem"
bad_case "key of another certificate" "does not belong to the certificate" -- \
  --sign "$keys/other.key" "$keys/signer.pem"
bad_case "certificate that is no certificate" "is not a PEM certificate" -- \
  --sign "$keys/signer.key" "$keys/signer.key"
bad_case "wrong password" "wrong password" KIT_SIGN_PASSWORD=wrong -- --sign-pfx "$keys/signer.pfx"
bad_case "no password" "wrong password" -- --sign-pfx "$keys/signer.pfx"
bad_case "no osslsigncode" "osslsigncode is not installed" KIT_OSSLSIGNCODE=/nonexistent/osslsigncode -- \
  --sign "$keys/signer.key" "$keys/signer.pem"
bad_case "a signature that fails" "signing updater.exe failed" \
  KIT_OSSLSIGNCODE="$here/tests/release/failing-osslsigncode" -- --sign "$keys/signer.key" "$keys/signer.pem"
bad_case "unknown option" "usage" -- --sing "$keys/signer.key" "$keys/signer.pem"

if [ "$faults" = 0 ]; then echo PASS; else echo "FAIL ($faults)"; exit 1; fi
