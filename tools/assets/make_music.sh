#!/usr/bin/env bash
# Makes the background music, "DapplewickBG_sound 896.mp3": a calm, seamless 24-second loop
# of soft pads, a plucked marimba-like arpeggio, a round bass and the wash of the sea.
#
#   make_music.sh OUTPUT.mp3
#
# The loop is seamless by construction: every layer is rendered 6 s longer than the loop,
# and the overhang (the ring-out of the last notes, the tail of the sea noise) is mixed back
# onto the start. The sea noise fades out over the overhang and in over the first 6 s, so
# the two halves cross-fade. Chords change every 6 s at 80 beats a minute (8 bars of 4/4).
# lame keeps 44.1 kHz (left alone, -V 7 drops to 32 kHz and the decoded loop comes out a
# few hundred samples short), and its LAME header lets the decoder trim the encoder delay
# and padding, so the file decodes to exactly 24 s.
set -euo pipefail

out=${1:?usage: make_music.sh OUTPUT.mp3}
SOX=${SOX:-sox}
LAME=${LAME:-lame}

work=$(mktemp -d "${TMPDIR:-/tmp}/pelagor-music.XXXXXX")
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

RATE=44100
LOOP=24       # seconds
OVER=6        # overhang folded back onto the start
TOTAL=$((LOOP + OVER))
BEAT=0.75

# tone FILE START LENGTH PAN(0..1, 0 = left) GAIN SYNTH-ARGS...: one stereo note.
tone() {
  local f=$1 start=$2 len=$3 pan=$4 gain=$5
  shift 5
  local l r
  l=$(awk -v p="$pan" 'BEGIN { printf "%.3f", cos(p * 1.5707963) }')
  r=$(awk -v p="$pan" 'BEGIN { printf "%.3f", sin(p * 1.5707963) }')
  "$SOX" -R -V1 -n -r "$RATE" -c 1 -p synth "$len" "$@" gain "$gain" |
    "$SOX" -R -V1 -p -c 2 -b 16 "$f" remix "1v$l" "1v$r" pad "$start"
}
# beat N -> seconds
at() { awk -v b="$1" -v s="$BEAT" 'BEGIN { printf "%.3f", b * s }'; }

# Four chords, two bars (8 beats) each: Cmaj7, Am7, Fmaj7, Gsus.
pads=("C3 G3 B3 E4" "A2 E3 G3 C4" "F2 C3 E3 A3" "G2 D3 G3 A3")
bass=(C2 A1 F1 G1)
# Arpeggio notes per chord, one per half-beat slot that plays (see the rhythm below).
arps=("E4 G4 B4 C5 G4 E5 D5 B4" "C4 E4 A4 G4 C5 E5 A4 G4" "A3 C4 F4 E4 A4 C5 E5 C5" "D4 G4 A4 D5 B4 G4 A4 D5")
# Half-beat slots (0..15 over two bars) on which the arpeggio plays.
rhythm=(0 3 4 6 8 11 12 14)

n=0
for c in 0 1 2 3; do
  base=$((c * 8))
  # Pad: soft sine and triangle tones with a slow swell in and out.
  k=0
  for p in ${pads[$c]}; do
    pan=$(awk -v k="$k" 'BEGIN { printf "%.2f", 0.2 + 0.2 * k }')
    tone "$work/pad$c$k.wav" "$(at "$base")" 7.2 "$pan" -15 \
      sine "$p" synth 7.2 triangle mix "$p" fade h 2.0 7.2 3.0 tremolo 0.33 20
    k=$((k + 1))
  done
  # Bass: a round low note on each bar's first beat.
  for bar in 0 1; do
    tone "$work/bass$c$bar.wav" "$(at $((base + bar * 4)))" 2.8 0.5 -10 \
      sine "${bass[$c]}" fade q 0.02 2.8 2.2
  done
  # Arpeggio: plucks with a soft triangle body, alternating left and right.
  i=0
  for note in ${arps[$c]}; do
    slot=${rhythm[$i]}
    start=$(awk -v b="$base" -v s="$slot" -v d="$BEAT" 'BEGIN { printf "%.3f", (b + s / 2) * d }')
    pan=$(awk -v i="$i" 'BEGIN { printf "%.2f", (i % 2) ? 0.72 : 0.28 }')
    tone "$work/arp$(printf %02d $n).wav" "$start" 1.6 "$pan" -8 \
      pluck "$note" synth 1.6 triangle mix "$note" fade q 0.004 1.6 1.5 lowpass 3200
    i=$((i + 1))
    n=$((n + 1))
  done
done

# The sea: two bands of slowly breathing noise, one per side, breathing out of step.
"$SOX" -R -V1 -n -r "$RATE" -c 1 -b 16 "$work/seaL.wav" synth "$TOTAL" brownnoise lowpass 500 \
  tremolo 0.1667 70 gain -36
"$SOX" -R -V1 -n -r "$RATE" -c 1 -b 16 "$work/seaR.wav" synth $((TOTAL + 3)) brownnoise lowpass 520 \
  tremolo 0.1667 70 gain -36 trim 3
"$SOX" -R -V1 -M "$work/seaL.wav" "$work/seaR.wav" "$work/sea.wav" fade h "$OVER" "$TOTAL" "$OVER"

# sox -m divides every input by the number of inputs; each group is brought back to full
# scale and the groups are then balanced by hand.
"$SOX" -R -V1 -m "$work"/pad*.wav "$work/pads.wav" chorus 0.7 0.9 55 0.4 0.25 2 -t gain -n -1
"$SOX" -R -V1 -m "$work"/bass*.wav "$work"/arp*.wav "$work/notes.wav" gain -n -1
"$SOX" -R -V1 "$work/notes.wav" "$work/notesr.wav" reverb 50 50 80 100 10 gain -n -1
"$SOX" -R -V1 "$work/sea.wav" "$work/sean.wav" gain -n -1
"$SOX" -R -V1 -m -v 0.45 "$work/pads.wav" -v 0.8 "$work/notesr.wav" -v 0.22 "$work/sean.wav" \
  "$work/full.wav" pad 0 "$TOTAL" trim 0 "$TOTAL"

# Fold the overhang back onto the start.
"$SOX" -R -V1 "$work/full.wav" "$work/body.wav" trim 0 "$LOOP"
"$SOX" -R -V1 "$work/full.wav" "$work/tail.wav" trim "$LOOP" "$OVER"
"$SOX" -R -V1 -m "$work/body.wav" "$work/tail.wav" "$work/loop.wav" trim 0 "$LOOP"
"$SOX" -R -V1 "$work/loop.wav" "$work/final.wav" gain -n -4

"$LAME" --quiet --noreplaygain -m j -V 7 --resample 44.1 -q 2 "$work/final.wav" "$out"
