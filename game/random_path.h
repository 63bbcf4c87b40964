// Quendalore, the random-path generator: its globals, the walk, the drawing of the grid and the
// main routine. Written as the compiled game program is: every number a double, the grid a
// BasicArray, everything shown or waited for goes through the runtime's public header.
// Needs: kestrum.h.
#pragma once

#include "kestrum.h"

namespace quendalore {

// Cell values of the grid.
inline constexpr double kStartMarker = -1.0;
inline constexpr double kTrail = 1.0;
inline constexpr double kOpenTrail = 2.0;  // trail of the walk in progress, not yet committed

// The game's globals. grid is indexed [x][y], first index fastest.
extern kestrum::BasicArray grid;
extern double gridWidth;
extern double gridHeight;
extern double stepCount;
extern double newCount;
extern double paintedCount;
extern double coverageReached;
// Where the last walk stands.
extern double currentX;
extern double currentY;
// When not empty, the back buffer is saved here as soon as the grid is drawn.
extern kestrum::BasicString screenshotPath;

// The turn a step takes: 0 straight on, 1 back, 2 left, 3 right. r is the step's random number
// from 0 to 100.
double chooseTurn(double r, double straightChance, double reverseChance, double leftChance);

double randomWalk(double straightChance, double reverseChance, double leftChance,
                  double allowBorder, double stopAtBorder, double stopOnTrail, double maxPainted,
                  double maxNew, double maxSteps);
double drawGrid(double showAll, double showBorder);
double commitTrail();
double checkCoverage(double percent);
double gameMain();

}  // namespace quendalore
