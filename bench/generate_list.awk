# A channel list like a real plan, but larger, for the benchmarks: awk -v n=ENTRIES [-v crlf=1]
#
# Channels cycle 1 to 256; first values lie from 216000 to 30000000 and second values from 0 to
# 30000000, three in four on the 125 grid and the rest arbitrary, so that the digit runs vary in
# length from line to line. The choices come from one fixed pseudo-random sequence (MINSTD,
# exact in awk's doubles), the same as bench/bench_support.cpp draws, so every run, on every
# machine, lists the same entries. Lines end with LF, or CR LF with crlf=1.
function next_random() {
  seed = (seed * 48271) % 2147483647
  return seed
}
function value(low, high) {
  if (next_random() % 4 != 0)
    return low + 125 * (next_random() % (int((high - low) / 125) + 1))
  return low + next_random() % (high - low + 1)
}
BEGIN {
  seed = 20261222
  line_end = crlf ? "\r\n" : "\n"
  for (i = 0; i < n; i++) {
    first = value(216000, 30000000)
    second = value(0, 30000000)
    printf "%d %d %d%s", i % 256 + 1, first, second, line_end
  }
}
