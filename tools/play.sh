#!/usr/bin/env bash
# Sets everything up, builds, and runs the game: in a window when there is a display;
# otherwise it says so and plays the headless autoplay demo, writing a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"

game=build/dev/pelagor
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi

echo "play: no display found (DISPLAY and WAYLAND_DISPLAY are unset); playing the headless autoplay demo instead."
demo=build/dev/demo
mkdir -p "$demo"
cat > "$demo/demo.script" <<'SCRIPT'
# Main menu -> gun selection -> the first gun -> level 1, played by the autoplayer.
wait 1.5
tap 578 135
wait 1
tap 512 395
wait 20
screenshot build/dev/demo/hunt.png
wait 20
state
screenshot build/dev/demo/result.png
SCRIPT
rm -f "$demo/progress.db"*
"$game" --headless --autoplay --seed 7 --store "$demo/progress.db" \
  --script "$demo/demo.script" --trace "$demo/trace.jsonl" "$@"
echo "play: demo finished; trace in $demo/trace.jsonl, screenshots in $demo/hunt.png and $demo/result.png"
