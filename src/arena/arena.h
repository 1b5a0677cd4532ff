// arena.h: the simulation. Up to 500 balls fly over the square 0..100 x 0..100
// (arena units, horizontal axes x and z) and four computer-steered paddles
// guard its sides. One process-wide record, theArena; every operation is one
// step of work on it, counted per frame, never per unit of time.
//
// Paddles (index = number of the light that follows it):
//   0 guards x = 0 and moves along z     1 guards x = 100 and moves along z
//   2 guards z = 100 and moves along x   3 guards z = 0 and moves along x
// Each covers its position - 5 ... its position + 5, ends included.
//
// All arithmetic is single precision and must give the same bits on every
// target: the arena trace tool compares it bit for bit.
#pragma once

#include <cstdint>

#include <windows.h>
#include <d3d.h>

inline constexpr int MaxBalls = 500;  // capacity of the ball arrays and cap on ballCount

struct Arena {
  std::int32_t ballCount;    // balls in play: entries 0 .. ballCount - 1; 0 or less means none
  std::int32_t staticView;   // non-zero: fixed camera; 0: camera follows ball 0 (not read here)
  float frameCounter;        // drawn frames since start-up or the last stray-ball recovery, 0..999
  float ballX[MaxBalls];     // positions along x
  float ballZ[MaxBalls];     // positions along z
  float ballVX[MaxBalls];    // velocities along x, units per step; never 0, only ever negated
  float ballVZ[MaxBalls];    // velocities along z, units per step; never 0, only ever negated
  float paddle[4];           // paddle centres along the side each guards; always inside (5, 95)
};

extern Arena theArena;

// [SECTION] Start-up
// Fills theArena: frame counter 0, ball count capped at MaxBalls, the view
// flag, the scene's fixed meshes, paddles at 50 and the balls from the random
// source. Returns S_OK.
HRESULT StartArena(std::int32_t ballCount, std::int32_t staticView);

// [SECTION] One step
// Places the paddle lights, steers the paddles, moves every ball and bounces
// the balls that paddles cover. `device` is only handed to SetPaddleLights.
// Returns S_OK.
HRESULT StepArena(IDirect3DDevice7* device);

// The paddle tests alone: every ball inside a band in front of a side and
// within that side's paddle's reach has its velocity component toward the side
// reversed and is put on the band's inner edge (2 or 98). StepArena runs them
// after the motion.
void BounceBallsOffPaddles();

// Moves each paddle toward where the ball that reaches its side first will
// cross it, at most 10 units per step, and only within (5, 95).
void SteerPaddles();

// Sets lights 0..3 to the coloured point lights that follow the paddles, from
// the paddle positions as they stand. The results of the calls are ignored.
void SetPaddleLights(IDirect3DDevice7* device, const Arena& arena);

// Counts one drawn frame; every 1000th brings the balls that left the square
// back to its centre, velocities unchanged.
void RecoverStrayBalls();
