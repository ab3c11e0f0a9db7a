#!/usr/bin/env bash
# The real software-renderer window against another build of the game, A B A B: the game in a
# 1024x768 window on an Xvfb of its own with SDL_RENDER_DRIVER=software, on one core
# (taskset -c CORE), a level-1 hunt played by the autoplayer for 16 s. Prints, per run, the
# frames a second in the hunt (from the trace: frames between the hunt's scene line and the last
# line over their game time, which a window measures on the clock) and the CPU time of the whole
# process per frame, launch included.
#
#   bench/software-window.sh AFTER_PELAGOR BEFORE_PELAGOR [PAIRS=7] [CORE=5]
set -euo pipefail
after=$1 before=$2 pairs=${3:-7} core=${4:-5}
dir=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$dir"' EXIT
display=:$((200 + RANDOM % 500))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
printf 'wait 1.5\ntap 578 135\nwait 1\ntap 512 395\nwait 16\nquit\n' > "$dir/hunt.script"
for pair in $(seq "$pairs"); do
  for side in before after; do
    game=$before; [ "$side" = after ] && game=$after
    home="$dir/home-$side-$pair"; mkdir -p "$home"
    DISPLAY=$display SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software HOME=$home XDG_DATA_HOME=$home/data \
      XDG_CONFIG_HOME=$home/config /usr/bin/time -f "%U %S" -o "$dir/time" taskset -c "$core" "$game" --window 1024x768 \
      --autoplay --seed 7 --store "$home/store.db" --script "$dir/hunt.script" --trace "$dir/trace" 2>/dev/null
    python3 - "$side" "$pair" "$dir/trace" "$dir/time" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[3])]
user, system = map(float, open(sys.argv[4]).read().split())
hunt = next(l for l in lines if l["kind"] == "scene" and l["screen"] == "Screen1")
last = lines[-1]
print(sys.argv[1], sys.argv[2], "hunt_fps %.1f" % ((last["f"] - hunt["f"]) / (last["t"] - hunt["t"])),
      "cpu_ms_per_frame %.2f" % ((user + system) * 1000 / last["f"]))
PY
  done
done
