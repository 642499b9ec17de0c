#!/usr/bin/python3
"""Writes platform/blue_noise.cpp: a 64 x 64 tile of blue noise thresholds (0 to 255), made
by void and cluster on the torus, seeded, so that the file can be made again as it stands.
Run from the top of the tree."""
import subprocess

import numpy as np

SIZE, SIGMA = 64, 1.5


def main():
    rng = np.random.default_rng(21)
    f = np.fft.fftfreq(SIZE) * SIZE
    d2 = np.minimum(np.abs(f), SIZE - np.abs(f))[:, None] ** 2 + np.minimum(np.abs(f), SIZE - np.abs(f))[None, :] ** 2
    kernel = np.fft.fft2(np.exp(-d2 / (2 * SIGMA**2)))

    def energy(pattern):
        return np.real(np.fft.ifft2(np.fft.fft2(pattern) * kernel))

    pattern = np.zeros((SIZE, SIZE))
    pattern.flat[rng.choice(SIZE * SIZE, SIZE * SIZE // 10, replace=False)] = 1
    while True:  # the initial pattern: the tightest cluster moved into the largest void
        e = energy(pattern)
        cluster = np.argmax(np.where(pattern == 1, e, -np.inf))
        pattern.flat[cluster] = 0
        e = energy(pattern)
        void = np.argmin(np.where(pattern == 0, e, np.inf))
        if void == cluster:
            pattern.flat[cluster] = 1
            break
        pattern.flat[void] = 1
    ones = int(pattern.sum())
    rank = np.zeros(SIZE * SIZE, np.int64)
    work = pattern.copy()
    for r in range(ones - 1, -1, -1):  # ranks of the initial ones, tightest cluster last
        cluster = np.argmax(np.where(work == 1, energy(work), -np.inf))
        work.flat[cluster] = 0
        rank[cluster] = r
    work = pattern.copy()
    for r in range(ones, SIZE * SIZE):  # then the rest, largest void first
        void = np.argmin(np.where(work == 0, energy(work), np.inf))
        work.flat[void] = 1
        rank[void] = r
    values = (rank * 256 // (SIZE * SIZE)).reshape(SIZE, SIZE)
    rows = ",\n".join("    " + ", ".join("%3d" % v for v in row[i : i + 16])
                      for row in values for i in range(0, SIZE, 16))
    with open("platform/blue_noise.cpp", "w") as out:
        out.write("// A 64 x 64 tile of blue noise thresholds, written by scripts/make-blue-noise.py.\n"
                  "#include \"platform/blue_noise.h\"\n\nnamespace quintorel {\n\n"
                  "const std::uint8_t kBlueNoise[64][64] = {\n" + rows + "};\n\n"
                  "}  // namespace quintorel\n")
    subprocess.run(["clang-format-14", "-i", "platform/blue_noise.cpp"], check=True)


if __name__ == "__main__":
    main()
