#!/usr/bin/env bash
# Checks the export table of .SA libraries: the module name and exactly the
# four plain names, with no decoration.
#   check_exports.sh OBJDUMP LIBRARY MODULE_NAME [LIBRARY MODULE_NAME ...]
set -uo pipefail
objdump=${1:?objdump}; shift
status=0
while [[ $# -ge 2 ]]; do
  lib=$1 module=$2; shift 2
  table=$("$objdump" -p "$lib") || { echo "FAIL: cannot read $lib"; status=1; continue; }
  name=$(sed -n 's/^Name[[:space:]]\+[0-9a-fA-F]\+[[:space:]]\+\(.*\)$/\1/p' <<<"$table" | head -1)
  names=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" |
          sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]\+\][[:space:]]\+\([^[:space:]]\+\).*$/\1/p' | sort | tr '\n' ' ')
  want="SA_Configure SA_Initialize SA_Process SA_Terminate "
  if [[ "$name" != "$module" ]]; then
    echo "FAIL: $(basename "$lib"): module name '$name', expected '$module'"; status=1
  fi
  if [[ "$names" != "$want" ]]; then
    echo "FAIL: $(basename "$lib"): exports '$names', expected '$want'"; status=1
  fi
  [[ $status -eq 0 ]] && echo "ok: $(basename "$lib") exports $names as $name"
done
exit $status
