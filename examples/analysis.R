#!/usr/bin/env Rscript
# Reads a collected xch-sweep study and draws one figure of it, in base R.
#
#     Rscript analysis.R STUDY_DIR [OUTPUT.png [MEASURE]]
#
# Loads STUDY_DIR/results.csv (one row per run, generation and kind),
# summary.csv (one row per point, generation and kind, with means and 95 %
# confidence intervals) and measures.csv (the same in a long table, one row
# per point, generation, kind and measure), and draws three panels:
#   - the cooperation rate of every run's traders in the last generation, per
#     point (results.csv);
#   - the mean cooperation rate over the generations, per point, with its
#     confidence band (summary.csv);
#   - one network measure over the generations, per point (measures.csv;
#     MEASURE, default density where the study has it, else the first).
# Needs only R itself (Debian r-base-core).

args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 1) stop("usage: Rscript analysis.R STUDY_DIR [OUTPUT.png [MEASURE]]")
study <- args[1]
output <- if (length(args) >= 2) args[2] else file.path(study, "analysis-R.png")

read <- function(name) read.csv(file.path(study, name), stringsAsFactors = FALSE)
results <- read("results.csv")
summary <- read("summary.csv")
measures <- read("measures.csv")

# The grid's keys stand between `point` and `generation`; a point's label
# names its values, e.g. "RefusalPayoff=-1.6 BuyerQuota=2".
columns <- names(summary)
keys <- columns[seq_len(match("generation", columns) - 1)][-1]
points <- summary[!duplicated(summary$point), c("point", keys), drop = FALSE]
values <- apply(points[, keys, drop = FALSE], 1, function(v) paste(as.numeric(v), collapse = " "))
labels <- if (length(keys) > 0) {
  apply(points[, keys, drop = FALSE], 1,
        function(v) paste0(keys, "=", as.numeric(v), collapse = " "))
} else paste("point", points$point)
colours <- setNames(palette.colors(max(2, nrow(points)), "Tableau 10")[seq_len(nrow(points))],
                    points$point)

# A mean line with its confidence band (none for points that ran once).
band <- function(rows, colour) {
  ok <- !is.na(rows$ci_low) & !is.na(rows$ci_high)
  if (any(ok)) {
    polygon(c(rows$generation[ok], rev(rows$generation[ok])),
            c(rows$ci_low[ok], rev(rows$ci_high[ok])),
            col = adjustcolor(colour, alpha.f = 0.15), border = NA)
  }
  lines(rows$generation, rows$mean, col = colour, lwd = 2)
}

# Empty axes that fit every band of the rows.
frame <- function(rows, ylab, main) {
  plot(range(rows$generation), range(c(rows$mean, rows$ci_low, rows$ci_high), na.rm = TRUE),
       type = "n", xlab = "generation", ylab = ylab, main = main)
}

png(output, width = 1600, height = 500, res = 100)
par(mfrow = c(1, 3))

# Every run's cooperation rate in the last generation, all traders.
last <- results[results$kind == "all" & results$generation == max(results$generation), ]
last$coop_rate <- last$cooperations / last$moves
column <- match(last$point, points$point)
plot(column, last$coop_rate, col = colours[as.character(last$point)], pch = 19,
     xaxt = "n", xlim = c(0.5, nrow(points) + 0.5), xlab = paste(keys, collapse = " "),
     ylab = "cooperation rate, one dot per run",
     main = paste0("Generation ", max(results$generation), ", all traders"))
axis(1, at = seq_len(nrow(points)), labels = values)

# The mean cooperation rate with its 95 % confidence interval.
coop <- summary[summary$kind == "all", ]
coop <- data.frame(point = coop$point, generation = coop$generation, mean = coop$coop_rate_mean,
                   ci_low = coop$coop_rate_ci_low, ci_high = coop$coop_rate_ci_high)
frame(coop, "cooperation rate (mean, 95 % CI)", "Cooperation, all traders")
for (p in points$point) band(coop[coop$point == p, ], colours[as.character(p)])
legend("topleft", legend = labels, col = colours, lwd = 2, cex = 0.7, bty = "n")

# One measure of the long table, for all traders where it has them.
names <- unique(measures$measure)
measure <- if (length(args) >= 3) args[3] else if ("density" %in% names) "density" else names[1]
chosen <- measures[measures$measure == measure, ]
kind <- if ("all" %in% chosen$kind) "all" else chosen$kind[1]
chosen <- chosen[chosen$kind == kind, ]
frame(chosen, paste0(measure, " (mean, 95 % CI)"), paste0(measure, ", ", kind))
for (p in points$point) band(chosen[chosen$point == p, ], colours[as.character(p)])

invisible(dev.off())
cat(sprintf("%s: %d runs, %d points, measure %s\n", output, length(unique(results$run)),
            nrow(points), measure))
