#!/usr/bin/env bash
# Runs a command as a machine with only the given CPUs would: pinned to them, and with the system's
# list of online CPUs showing only them, so that thread pools sized from it (SwiftShader's in the
# browser, for one) start one worker per CPU there instead of one per CPU of the whole machine.
#
#   bash bench/cores.sh 2,3 node bench/web/page_bench.mjs --no-load 1 3 8 10
#
# Pinning alone (taskset) leaves such a pool at the machine's size: on a 15-core machine SwiftShader
# then runs 15 workers on two cores, which a two-core machine never does. The list is replaced in a
# mount namespace of the command's own (unshare -m, as root); where that is not allowed, the command
# runs pinned only, and a line says so.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 CPUS COMMAND [ARG...]   (CPUS as taskset -c takes them: 2,3 or 4-5)" >&2
  exit 2
fi
cpus="$1"
shift

# The CPUs as the kernel writes its list: ranges joined by commas, here one entry each.
list="$(taskset -c "$cpus" sh -c 'grep Cpus_allowed_list /proc/self/status' | awk '{print $2}')"

online="$(mktemp)"
trap 'rm -f "$online"' EXIT
echo "$list" >"$online"
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
  unshare -m sh -c 'mount --bind "$1" /sys/devices/system/cpu/online && shift && exec taskset -c "$@"' \
    sh "$online" "$cpus" "$@"
else
  echo "cores: not root, or no mount namespaces here: pinned to $list, but the machine's CPUs all show" >&2
  taskset -c "$cpus" "$@"
fi
