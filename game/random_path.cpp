// Quendalore's main routine and its walk. The direction of each step is chosen in extended
// precision (long double, the x87 64-bit mantissa on x86-64) against double parameters: the
// game's paths depend on it at exact boundaries such as r = 80, which goes straight on here
// and would turn in plain double arithmetic.
// Needs: kestrum.h (arrays, random numbers, remainder, debug output, fonts, frame, waits).
#include "random_path.h"

#include <cstdint>

namespace quendalore {

kestrum::BasicArray grid;
double gridWidth = 0.0;
double gridHeight = 0.0;
double stepCount = 0.0;
double newCount = 0.0;
double paintedCount = 0.0;
double coverageReached = 0.0;
double currentX = 0.0;
double currentY = 0.0;
kestrum::BasicString screenshotPath;

namespace {

// Truncates both coordinates to int32 and passes them to elementAt, so a position outside the 30 x
// 30 grid raises error 9 instead of touching memory.
double& cell(double x, double y) {
  return kestrum::elementAt(grid, static_cast<int32_t>(x), static_cast<int32_t>(y));
}

}  // namespace

// Splits q = r / 100 into consecutive bands: straight, then reverse, then left, with right taking
// the rest. With gameMain's 0.8, 0.0, 0.1: r = 85 gives rest 0.05, below 0.1, so left (2). r = 95
// gives rest 0.15, so right (3).
double chooseTurn(double r, double straightChance, double reverseChance, double leftChance) {
  long double q = static_cast<long double>(r) / 100.0L;
  if (q < straightChance) return 0.0;
  long double rest = q - straightChance;
  if (rest < reverseChance) return 1.0;
  if (rest - reverseChance < leftChance) return 2.0;
  return 3.0;
}

// Turns the walk's open trail into committed trail. Only committed cells stop a walk with
// stopOnTrail, so a walk can cross its own path without ending.
double commitTrail() {
  for (double x = 0; x <= gridWidth - 1; ++x) {
    for (double y = 0; y <= gridHeight - 1; ++y) {
      if (cell(x, y) == kOpenTrail) cell(x, y) = kTrail;
    }
  }
  return 0.0;
}

double checkCoverage(double percent) {
  double count = 0;
  for (double x = 0; x <= gridWidth - 1; ++x) {
    for (double y = 0; y <= gridHeight - 1; ++y) {
      if (cell(x, y) == kTrail) count = count + 1;
    }
  }
  // The percentage of committed cells; for example, 450 of 900 cells is 50.
  if (count * 100 / (gridHeight * gridWidth) >= percent) coverageReached = 0;
  return 0.0;
}

double randomWalk(double straightChance, double reverseChance, double leftChance,
                  double allowBorder, double stopAtBorder, double stopOnTrail, double maxPainted,
                  double maxNew, double maxSteps) {
  double w = gridWidth;
  double h = gridHeight;
  paintedCount = 0;
  newCount = 0;
  stepCount = 0;
  double x = -1;
  double y = -1;
  // Counts committed cells toward paintedCount, so maxPainted includes earlier walks. When several
  // start markers exist, the one scanned last (x outer, y inner) wins.
  for (double sx = 0; sx <= w - 1; ++sx) {
    for (double sy = 0; sy <= h - 1; ++sy) {
      if (cell(sx, sy) == kTrail) paintedCount = paintedCount + 1;
      if (cell(sx, sy) == kStartMarker) {
        x = sx;
        y = sy;
      }
    }
  }
  // No marker was found, so the start is random. Without allowBorder it is moved one cell inward
  // off any edge.
  if (x == -1 && y == -1) {
    x = kestrum::randomInteger(w - 1);
    y = kestrum::randomInteger(h - 1);
    if (allowBorder == 0) {
      if (x == 0) x = 1;
      if (x == w - 1) x = w - 2;
      if (y == 0) y = 1;
      if (y == h - 1) y = h - 2;
    }
  }

  kestrum::BasicString line("bounds=");
  line.append(kestrum::numberToText(kestrum::dimensionSize(grid, 0)));
  line.append(", ");
  line.append(kestrum::numberToText(kestrum::dimensionSize(grid, 1)));
  line.append("\n");
  kestrum::debugPrint(line);
  line.assign("current_x=");
  line.append(kestrum::numberToText(x));
  line.append("; current_y=");
  line.append(kestrum::numberToText(y));
  line.append("\n");
  kestrum::debugPrint(line);

  // The start cell, including a start marker, is committed at once rather than left as open trail.
  if (cell(x, y) != kTrail) {
    cell(x, y) = kTrail;
    paintedCount = paintedCount + 1;
    newCount = newCount + 1;
  }
  // Every walk starts heading toward +x.
  double dx = 1;
  double dy = 0;
  bool finished = false;
  while (!finished) {
    double r = kestrum::randomInteger(100);
    stepCount = stepCount + 1;
    double turn = chooseTurn(r, straightChance, reverseChance, leftChance);
    double ndx = dx;
    double ndy = dy;
    if (turn == 1) {
      ndx = -dx;
      ndy = -dy;
    } else if (turn == 2) {
      // Left maps (dx, dy) to (dy, -dx); from (1, 0) that is (0, -1).
      ndx = dy;
      ndy = -dx;
    } else if (turn == 3) {
      ndx = -dy;
      ndy = dx;
    }
    double nx = x + ndx;
    double ny = y + ndy;
    bool valid = nx >= 0 && nx <= w - 1 && ny >= 0 && ny <= h - 1;
    // Without allowBorder the edge cells are refused too. A refused step keeps the old position
    // and heading, but it still counts toward maxSteps.
    if (allowBorder == 0) valid = valid && nx > 0 && nx < w - 1 && ny > 0 && ny < h - 1;
    if (valid) {
      dx = ndx;
      dy = ndy;
      x = nx;
      y = ny;
      // Revisiting open trail adds nothing to the counts. Only committed trail can end the walk
      // here.
      if (cell(x, y) == kTrail) {
        if (stopOnTrail == 1) {
          commitTrail();
          break;
        }
      } else {
        cell(x, y) = kOpenTrail;
        paintedCount = paintedCount + 1;
        newCount = newCount + 1;
      }
    }
    // remainder is 0 only at index 0 or at w - 1 / h - 1, that is, on an edge. This check runs
    // even after a refused step.
    if (stopAtBorder == 1 &&
        (kestrum::remainder(x, w - 1) == 0 || kestrum::remainder(y, h - 1) == 0)) {
      commitTrail();
      break;
    }
    // These limits only set finished, so several can fire in one step. A repeated commitTrail
    // finds no open trail left.
    if (paintedCount >= maxPainted) {
      commitTrail();
      finished = true;
    }
    if (newCount >= maxNew) {
      commitTrail();
      finished = true;
    }
    if (stepCount >= maxSteps) {
      commitTrail();
      finished = true;
    }
  }
  currentX = x;
  currentY = y;
  return 0.0;
}

double drawGrid(double showAll, double showBorder) {
  for (double x = 0; x <= gridWidth - 1; ++x) {
    for (double y = 0; y <= gridHeight - 1; ++y) {
      double value = cell(x, y);
      if (showBorder == 1) {
        // Edge cells are drawn once per edge they lie on, so corners are drawn twice. Cells are
        // spaced 10 pixels apart.
        if (x == 0) kestrum::drawNumber(value, x * 10, y * 10);
        if (x == gridWidth - 1) kestrum::drawNumber(value, x * 10, y * 10);
        if (y == 0) kestrum::drawNumber(value, x * 10, y * 10);
        if (y == gridHeight - 1) kestrum::drawNumber(value, x * 10, y * 10);
      }
      if (showAll == 1 || value == kTrail) kestrum::drawNumber(value, x * 10, y * 10);
    }
  }
  return 0.0;
}

double gameMain() {
  gridWidth = 30;
  gridHeight = 30;
  kestrum::dimension(grid, gridWidth, gridHeight);
  // The first marker sits on the top edge. With allowBorder 0, the walk can only leave it by
  // turning right to (26, 1).
  cell(26, 0) = kStartMarker;
  randomWalk(0.8, 0.0, 0.1, 0, 0, 0, 1000, 1000, 1000);
  cell(26, gridHeight - 1) = kStartMarker;
  // By now the first marker is committed trail, so the scan finds only this marker. stopOnTrail 1
  // ends the walk where it meets the first path.
  randomWalk(0.8, 0.0, 0.1, 0, 0, 1, 1000, 1000, 1000);
  drawGrid(0, 1);
  // The back buffer holds the grid now; presenting it may leave the buffer undefined.
  if (screenshotPath.length > 0) kestrum::saveScreen(screenshotPath);
  kestrum::presentFrame();
  kestrum::waitForKey();
  return 0.0;
}

}  // namespace quendalore
