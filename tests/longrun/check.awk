# check.awk: checks the final generation's trader reports of one run for
# consistency, counts in particular, and prints a summary line.
#   awk -f check.awk [-v total=N -v trades=N] [-v over=N] REPORT
# Every record must hold a trade history of numTrades moves and numPay =
# numTrades + numRef; two traders' records of each other hold the same number
# of trades, and each record's sumPay is what its trades (scored from both
# histories with the payoff line's H, C, D, L) and its refusals (R) add up
# to; each trader's numTotPay and sumTotPay are its records' sums plus its
# wallflower payoffs (W), and its fit is sumTotPay / IMax. With total and
# trades given, every trader must have numTotPay = total and every record of
# another trader numTrades = trades; with over given, some trader's numTotPay
# must exceed it. Payoffs are meant to be whole numbers,
# so that the sums are exact in the program's floats.
function fail(msg) { print "check: " msg; bad = 1 }
function near(a, b, tol) { return a - b <= tol && b - a <= tol }
/^GMax=-?[0-9]+, IMax=-?[0-9]+$/ { split($0, g, /[=,]/); imax = g[4] + 0 }
/^H=/ {
  n = split($0, p, /[=,]/)
  H = p[2] + 0; C = p[4] + 0; D = p[6] + 0; L = p[8] + 0; R = p[10] + 0; W = p[12] + 0
}
/^\[[A-Za-z]+ [0-9]+\]:sumTotPay=/ {
  cur = substr($0, 1, index($0, "]"))
  split(substr($0, length(cur) + 2), h, /[=;]/)
  sumTot[cur] = h[2] + 0; numTot[cur] = h[4] + 0; numW[cur] = h[6] + 0; fit[cur] = h[8] + 0
  traders[cur] = 1; rec = ""
  next
}
cur != "" && match($0, /^ *[0-9]+ +\[[A-Za-z]+ [0-9]+\] /) {
  s = substr($0, RSTART, RLENGTH); other = substr(s, index(s, "["))
  sub(/ $/, "", other)
  split(substr($0, RLENGTH + 1), f, " ")
  rec = cur SUBSEP other
  sumPay[rec] = f[1] + 0; numPay[rec] = f[2] + 0; numRef[rec] = f[3] + 0
  colon = index(f[5], ":"); numTrades[rec] = substr(f[5], 1, colon - 1) + 0
  hist[rec] = substr(f[5], colon + 1)
  next
}
rec != "" && /^[cd]+$/ { hist[rec] = hist[rec] $0; next }
/^$/ { next }
{ rec = "" }
function pay(mine, his) {
  if (mine == "c") return his == "c" ? C : L
  return his == "c" ? H : D
}
END {
  if (imax <= 0) fail("no IMax in the report")
  for (t in traders) {
    if (t SUBSEP t in numPay == 0) fail(t " has no record of itself")
    recs = 0; sumP = 0; sumS = 0
    for (o in traders) {
      r = t SUBSEP o
      if (!(r in numPay)) { fail(t " has no record of " o); continue }
      ++recs
      if (length(hist[r]) != numTrades[r]) fail(t " about " o ": " length(hist[r]) " moves for numTrades " numTrades[r])
      if (numPay[r] != numTrades[r] + numRef[r]) fail(t " about " o ": numPay " numPay[r] " is not numTrades + numRef")
      if (numTrades[r] != numTrades[o SUBSEP t]) fail(t " and " o " disagree on their trades")
      if (trades != "" && o != t && numTrades[r] != trades) fail(t " about " o ": numTrades " numTrades[r] ", expected " trades)
      if (o == t && numPay[r] != 0) fail(t " has payoffs from itself")
      expect = numRef[r] * R
      mine = hist[o SUBSEP t]; his = hist[r]
      for (k = 1; k <= numTrades[r]; ++k) expect += pay(substr(mine, k, 1), substr(his, k, 1))
      if (!near(sumPay[r], expect, 0.005)) fail(t " about " o ": sumPay " sumPay[r] ", its trades and refusals give " expect)
      sumP += numPay[r]; sumS += sumPay[r]
      if (numTrades[r] > maxTrades) maxTrades = numTrades[r]
    }
    if (numTot[t] != sumP + numW[t]) fail(t ": numTotPay " numTot[t] " is not its records' " sumP " plus numW " numW[t])
    if (!near(sumTot[t], sumS + numW[t] * W, 0.005)) fail(t ": sumTotPay " sumTot[t] " is not its records' sum")
    if (!near(fit[t], sumTot[t] / imax, 0.006)) fail(t ": fit " fit[t] " is not sumTotPay / IMax")
    if (total != "" && numTot[t] != total) fail(t ": numTotPay " numTot[t] ", expected " total)
    if (minTot == "" || numTot[t] < minTot) minTot = numTot[t]
    if (numTot[t] > maxTot) maxTot = numTot[t]
    ++count
  }
  if (count == 0) fail("no trader reports")
  if (over != "" && maxTot <= over) fail("no trader's numTotPay exceeds " over)
  printf "%d traders; numTotPay %d to %d; at most %d trades with one partner\n", count, minTot, maxTot, maxTrades
  exit bad
}
