#!/usr/bin/env python3
"""A second model of the arena, written from the rules rather than from the C++,
in single precision emulated one operation at a time (each +, -, *, / is done
in double and rounded to single, which is exact rounding for these operations).

Usage: arena_model.py BALLS STEPS EVERY   prints the same report as quorvellan-trace.
"""
import math
import struct
import sys


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def bits(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


def from_bits(pattern):
    return struct.unpack("<f", struct.pack("<I", pattern))[0]


def div(a, b):
    if b == 0.0:
        if a == 0.0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return f32(a / b)


def add(a, b):
    return f32(a + b)


def sub(a, b):
    return f32(a - b)


def mul(a, b):
    return f32(a * b)


class Arena:
    def __init__(self, count):
        self.state = 1
        self.frame_counter = 0.0
        self.count = min(count, 500)
        self.paddle = [50.0] * 4
        k1, k2 = from_bits(0x3B200140), from_bits(0x38C00180)
        self.x, self.z, self.vx, self.vz = [], [], [], []
        for _ in range(max(self.count, 0)):
            r1, r2, r3, r4 = (self.draw() for _ in range(4))
            self.x.append(f32(r1 * k1 + 10.0))
            self.z.append(f32(r2 * k1 + 10.0))
            self.vx.append(f32(r3 * k2 - 1.5))
            self.vz.append(f32(r4 * k2 - 1.5))

    def draw(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF

    def steer(self):
        if self.count < 1:
            return
        for k in range(4):
            chosen, whole = None, 9999
            for i in range(self.count):
                x, z, vx, vz = self.x[i], self.z[i], self.vx[i], self.vz[i]
                if k == 0 and vx < 0 and 0 < x < 100 and 0 < z < 100:
                    t = div(-x, vx)
                elif k == 1 and vx > 0 and 0 < x < 100 and 0 < z < 100:
                    t = div(sub(100.0, x), vx)
                elif k == 2 and vz > 0 and 0 < x < 100 and 0 < z < 100:
                    t = div(sub(100.0, z), vz)
                elif k == 3 and vz < 0 and 0 < x < 100 and -5 < z < 100:
                    t = div(-z, vz)
                else:
                    continue
                if t < whole:
                    chosen, whole = i, int(t)
            if chosen is None:
                continue
            x, z, vx, vz = self.x[chosen], self.z[chosen], self.vx[chosen], self.vz[chosen]
            if k == 0:
                p = sub(z, mul(div(vz, vx), x))
            elif k == 1:
                p = add(z, mul(div(vz, vx), sub(100.0, x)))
            elif k == 2:
                p = add(x, mul(div(vx, vz), sub(100.0, z)))
            else:
                p = sub(x, mul(div(vx, vz), z))
            target = int(p)
            if target < 0:
                target = int(-p)
            if target > 100:
                target = int(sub(200.0, p))
            speed = div(sub(float(target), self.paddle[k]), float(whole))
            if speed > 10:
                speed = 10.0
            if speed < -10:
                speed = -10.0
            moved = add(self.paddle[k], speed)
            if 5 < moved < 95:
                self.paddle[k] = moved

    def step(self):
        self.steer()
        for i in range(self.count):
            self.x[i] = add(self.x[i], self.vx[i])
            self.z[i] = add(self.z[i], self.vz[i])
        p = self.paddle
        for i in range(self.count):
            if -2 < self.x[i] < 2 and p[0] - 5 <= self.z[i] <= p[0] + 5:
                self.vx[i], self.x[i] = -self.vx[i], 2.0
            if 98 < self.x[i] < 108 and p[1] - 5 <= self.z[i] <= p[1] + 5:
                self.vx[i], self.x[i] = -self.vx[i], 98.0
            if 98 < self.z[i] < 108 and p[2] - 5 <= self.x[i] <= p[2] + 5:
                self.vz[i], self.z[i] = -self.vz[i], 98.0
            if -2 < self.z[i] < 2 and p[3] - 5 <= self.x[i] <= p[3] + 5:
                self.vz[i], self.z[i] = -self.vz[i], 2.0
        self.frame_counter = add(self.frame_counter, 1.0)
        if self.frame_counter == 1000:
            for i in range(self.count):
                if self.x[i] < 0 or self.x[i] > 100 or self.z[i] < 0 or self.z[i] > 100:
                    self.x[i], self.z[i] = 50.0, 50.0
            self.frame_counter = 0.0

    def report(self, step, out):
        out.append("S %d %08x %08x %08x %08x %08x" % ((step, bits(self.frame_counter)) + tuple(map(bits, self.paddle))))
        for i in range(self.count):
            out.append("B %d %08x %08x %08x %08x" % (i, bits(self.x[i]), bits(self.z[i]), bits(self.vx[i]), bits(self.vz[i])))


def main():
    balls, steps, every = (int(a) for a in sys.argv[1:4])
    arena = Arena(balls)
    out = []
    arena.report(0, out)
    for step in range(1, steps + 1):
        arena.step()
        if step % every == 0:
            arena.report(step, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
