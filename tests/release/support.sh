# Shared by the release's tests (tests/release/*-test), sourced with the build's values file
# (release-tests.env) as its argument. The Wine tests run inside run-in-wine --unix, in a fresh
# prefix (WINEPREFIX) that is thrown away afterwards.
set -euo pipefail
export LC_ALL=C
# shellcheck source=/dev/null
source "$1"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Every test needs the release; without one there is nothing to test (exit 77: skipped).
if [ ! -f "$release/SHA256SUMS" ]; then
  echo "SKIPPED: no release in $release: scripts/release makes it"
  exit 77
fi

failures=0
refused() { ! "$@" >/dev/null 2>&1; }
pass() { echo "ok: $*"; }
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# check "what" command...: passes when the command succeeds.
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
# expect_equal "what" expected actual
expect_equal() {
  if [ "$2" = "$3" ]; then
    pass "$1"
  else
    fail "$1: expected [$2], got [$3]"
  fi
}
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

# Windows programs in the prefix; their output without carriage returns.
export WINEDEBUG=${WINEDEBUG:--all}
win() { wine "$@" 2>/dev/null | tr -d '\r'; }
windows_path() { winepath -w "$1" 2>/dev/null; }
drive=${WINEPREFIX:-}/drive_c

# msiexec, quiet, with a verbose log; its status (Wine passes on the low byte only).
msiexec_quiet() {
  local log=$1
  shift
  local status=0
  wine msiexec "$@" /qn /l*v "$(windows_path "$log")" >/dev/null 2>&1 || status=$?
  return "$status"
}
# The text of an installer's log (UTF-16 or 8-bit).
log_text() { tr -d '\000\r' <"$1"; }

# reg export of one key as UTF-8 text without its header line; nothing for a missing key.
export_key() {
  local file=$scratch/export.reg
  rm -f "$file"
  wine reg export "$1" "$(windows_path "$file")" /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16LE -t UTF-8 "$file" | tr -d '\r' | sed '1s/^\xEF\xBB\xBF//' | sed 1d
}

# The add-in's registration under ROOT (HKLM or HKCU): the trees of its layout (its class,
# programmatic identifier, type library and interface), as reg exports them.
registration() {
  local root=$1 key
  [ -n "${layout_trees:-}" ] || layout_trees=$(win "$layout" trees)
  while read -r key; do
    export_key "$root\\Software\\Classes\\$key"
  done <<<"$layout_trees"
}
# check_layout_rows "what" ROOT MODULE EXPORT_FILE: the class's rows of the layout, for the
# module at the Windows path MODULE, are each in EXPORT_FILE (as `registration` writes it).
check_layout_rows() {
  local rows missing
  rows=$(win "$layout" rows "$2" "$3" | sort)
  missing=$(comm -23 <(printf '%s\n' "$rows") \
    <(awk '/^\[/ { key = $0; next } NF { print key "|" $0 }' "$4" | sort))
  if [ -z "$rows" ]; then
    fail "$1: the layout gave no rows"
  elif [ -z "$missing" ]; then
    pass "$1 ($(wc -l <<<"$rows") rows)"
  else
    fail "$1: missing"
    printf '  %s\n' "$missing"
  fi
}

# What regsvr32 registers for the module at WINDOWS_PATH, as `registration` prints it, under
# ROOT (HKLM; HKCU for the per-user package's rows). One difference from a package is expected
# and taken out: Wine's RegisterTypeLib also records the loader's "has a disk image" bit (8) in
# the library's FLAGS, which Windows leaves out; the packages write the library's own flags,
# none (0).
self_registration() {
  local path=$1 root=$2 long
  wine regsvr32 /s "$path" >/dev/null 2>&1 || { echo "regsvr32 $path failed"; return 1; }
  long=HKEY_LOCAL_MACHINE
  [ "$root" = HKLM ] || long=HKEY_CURRENT_USER
  registration HKLM | sed "s|^\\[HKEY_LOCAL_MACHINE\\\\|[$long\\\\|" |
    FLAGS="[$long\\Software\\Classes\\TypeLib\\$library_id\\2.0\\FLAGS]" awk '
      flags && $0 == "@=\"8\"" { $0 = "@=\"0\"" } { flags = ($0 == ENVIRON["FLAGS"]); print }'
}
# check_same_registration "what" EXPECTED_FILE ACTUAL_FILE
check_same_registration() {
  if diff -u "$2" "$3" >"$scratch/registration.diff"; then
    pass "$1 ($(grep -c '^\[' "$3") keys)"
  else
    fail "$1:"
    cat "$scratch/registration.diff"
  fi
}

# The machine as a list of records, one per registry key with its values ("[HKLM:key]|value|..."
# as Wine keeps them in the prefix's registry files, which wineserver writes as it ends) and one
# per file and folder of drive C:, for comparing before and after. The first snapshot of a
# prefix comes after a Windows program has run in it: Wine sets up its devices in the first one.
snapshot() {
  local out=$1
  wineserver -k 2>/dev/null || :
  wineserver -w 2>/dev/null || :
  {
    registry_records HKLM "$WINEPREFIX/system.reg"
    registry_records HKCU "$WINEPREFIX/user.reg"
  } | sort >"$out.registry"
  (cd "$drive" && find . -mindepth 1 -printf '%P\n') | sort >"$out.files"
}
registry_records() {
  awk -v root="$1" '
    /^\[/ {
      if (key != "") print key
      sub(/\] [0-9]+$/, "]")
      key = "[" root ":" substr($0, 2)
      next
    }
    /^#/ || /^$/ { next }
    key != "" { key = key "|" $0 }
    END { if (key != "") print key }' "$2"
}

# What changed between two snapshots, leaving out what Wine changes by itself (the display
# driver's keys and dates of each session) and keys without values, which the installer keeps
# for its own bookkeeping. Prints "+ record" and "- record" lines.
changes() {
  local before=$1 after=$2 kind
  for kind in registry files; do
    diff <(settled "$before.$kind") <(settled "$after.$kind") | sed -n 's/^> /+ /p; s/^< /- /p' || :
  done
}
settled() {
  grep -v -e '^\[HKLM:System\\\\CurrentControlSet\\\\Control\\\\Video\\\\' \
    -e '^\[HKLM:System\\\\CurrentControlSet\\\\.*|"DriverDateData"=' \
    -e '^\[[^|]*\]$' -e '^windows/Installer$' "$1" || :
}
# Records of `after` that name any of our identifiers and were not in `before`.
traces() {
  local before=$1 after=$2 kind
  local patterns=("$class_id" "$library_id" "$interface_id" "$prog_id" "$product_code"
                  "$per_user_product_code" "$upgrade_code" "$per_user_upgrade_code"
                  "$(packed_guid "$product_code")" "$(packed_guid "$per_user_product_code")"
                  "$(packed_guid "$upgrade_code")" "$(packed_guid "$per_user_upgrade_code")"
                  "${module}" "${product_name}")
  for kind in registry files; do
    comm -13 "$before.$kind" "$after.$kind" | grep -i -F "${patterns[@]/#/-e}" || :
  done
}
# The installer's own form of a GUID in its registry keys: each part's hex digits reversed, the
# last two parts byte by byte.
packed_guid() {
  local hex=${1//[\{\}-]/} out="" i
  out+=$(rev <<<"${hex:0:8}")$(rev <<<"${hex:8:4}")$(rev <<<"${hex:12:4}")
  for ((i = 16; i < 32; i += 2)); do out+=${hex:i+1:1}${hex:i:1}; done
  printf '%s' "$out"
}

# Product entries of Add/Remove Programs named like ours: "code|name|publisher|version" lines.
products() {
  local base='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
  win reg query "$base" | grep -i '^HKEY_' | while read -r key; do
    local values name
    values=$(win reg query "$key")
    name=$(value_of DisplayName <<<"$values")
    [ "$name" = "$product_name" ] || continue
    printf '%s|%s|%s|%s\n' "${key##*\\}" "$name" "$(value_of Publisher <<<"$values")" \
      "$(value_of DisplayVersion <<<"$values")"
  done
}
# The data of value $1 in a reg query listing on stdin.
value_of() { awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }

# The add-in created by the probe: "class ...: ..." and "name ...: ..." lines.
probe() { win "$probe" || :; }

installed_file() { printf '%s' "$drive/Program Files/$product_name/$module"; }
