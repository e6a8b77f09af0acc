#!/usr/bin/env bash
# Fails when a file includes a layer above its own (dependencies point one way:
# everything -> base; game -> ads, services/client, net, engine; net -> engine; services/client -> services/protocol, engine;
# services/server -> services/protocol).
set -u
cd "$(dirname "$0")/.."
status=0
check() { # folder, forbidden include prefixes...
  local dir=$1; shift
  [ -d "$dir" ] || return 0
  for bad in "$@"; do
    if hits=$(grep -rnE "#include[[:space:]]+[\"<]$bad" "$dir" --include='*.h' --include='*.cpp' 2>/dev/null); then
      echo "layering: $dir must not include $bad:"; echo "$hits"; status=1
    fi
  done
}
check base            engine/ net/ services/ ads/ game/ app/
check engine          net/ services/ ads/ game/ app/
check net             services/client services/server ads/ game/ app/
check services/protocol engine/ net/ services/client services/server ads/ game/
check services/server engine/ net/ services/client ads/ game/
check services/client services/server ads/ game/
check ads             net/ services/ game/
check game            app/ services/server
exit $status
