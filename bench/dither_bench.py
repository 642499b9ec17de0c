#!/usr/bin/python3
"""Dithering against its peers on two clips: a photographic pan and a synthetic sky.

For each clip and each way of making it 8-bit (quintorel-cli with and without --dither, an
earlier quintorel-cli if given, ffmpeg's paletteuse in each of its dither modes on a palette
from palettegen) prints: butteraugli mean and worst over 8 frames, the worst frame's PSNR,
SSIM (ffmpeg's filter, all frames), flicker (the share of pixels whose output changes between
two frames although their source moved by less than 2 levels), the sky's bands (the mean
deviation of the 7x7-blurred output from the 7x7-blurred source along columns of plain sky)
and the creation time, wall and CPU (user and system, all threads and processes); then ours
without and with --dither (and the earlier one's --dither) taking turns, the medians and their
ratios to the nearest-colour creation. Not part of CI:
scripts/bench-dither.sh installs, builds and runs it.
"""
import argparse
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import time
import zlib
from concurrent.futures import ThreadPoolExecutor

import numpy as np

PAN_FRAMES, SKY_FRAMES, WIDTH, HEIGHT = 150, 60, 640, 480
BUTTERAUGLI_FRAMES = 8
PALETTEUSE_MODES = ["none", "bayer", "heckbert", "floyd_steinberg", "sierra2", "sierra2_4a"]


def run(command, **kwargs):
    return subprocess.run(command, check=True, **kwargs)


def write_bmp(path, rgb):
    """A 24-bit bottom-up BMP of an (h, w, 3) uint8 array."""
    h, w, _ = rgb.shape
    stride = (w * 3 + 3) // 4 * 4
    rows = np.zeros((h, stride), np.uint8)
    rows[:, : w * 3] = rgb[::-1, :, ::-1].reshape(h, w * 3)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + rows.size, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, rows.size, 2835, 2835, 0, 0))
        f.write(rows.tobytes())


def write_png(path, rgb):
    h, w, _ = rgb.shape
    raw = np.zeros((h, 1 + 3 * w), np.uint8)
    raw[:, 1:] = rgb.reshape(h, 3 * w)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw.tobytes(), 1)) + chunk(b"IEND", b""))


def make_pan(directory, photo):
    # A slow zoom and drift over the photograph, as a camera would pan over it.
    run(["ffmpeg", "-v", "error", "-y", "-loop", "1", "-i", photo, "-vf",
         "scale=1280:-2,zoompan=z='1.0+0.0015*in':x='iw/4+in*0.9':y='ih/4+in*0.3':d=1"
         ":s=640x480:fps=25", "-frames:v", str(PAN_FRAMES), os.path.join(directory, "f%03d.bmp")])


def make_sky(directory):
    # A sky from deep blue to pale near the horizon, a warm glow that drifts a little (so much
    # of the sky changes by less than a level from frame to frame), and a dark textured object
    # crossing the lower half.
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.float64)
    t = y / (HEIGHT - 1)
    base = np.stack([40 + 150 * t, 80 + 130 * t, 160 + 80 * t], axis=-1)
    rng = np.random.default_rng(21)
    texture = rng.integers(0, 40, (64, 64)).astype(np.float64)
    for n in range(SKY_FRAMES):
        cx, cy = 420 + 0.6 * n, 300 - 0.2 * n
        glow = np.exp(-(((x - cx) / 170) ** 2 + ((y - cy) / 120) ** 2))
        frame = base + glow[..., None] * np.array([90.0, 40.0, -60.0])
        ox, oy = int(20 + 9 * n), 330
        frame[oy : oy + 64, ox : ox + 64] = (texture[..., None] + np.array([20.0, 15.0, 10.0]))[
            : max(0, min(64, HEIGHT - oy)), : max(0, min(64, WIDTH - ox))]
        write_bmp(os.path.join(directory, "f%03d.bmp" % (n + 1)),
                  np.clip(np.rint(frame), 0, 255).astype(np.uint8))


def frames_of(source, pattern_input=False):
    command = ["ffmpeg", "-v", "error"]
    command += ["-i", source] if not pattern_input else ["-i", os.path.join(source, "f%03d.bmp")]
    command += ["-f", "rawvideo", "-pix_fmt", "rgb24", "-"]
    data = run(command, stdout=subprocess.PIPE).stdout
    return np.frombuffer(data, np.uint8).reshape(-1, HEIGHT, WIDTH, 3)


def box7(a):
    """7x7 box blur of (h, w) float, valid region only."""
    c = np.cumsum(np.cumsum(np.pad(a, ((1, 0), (1, 0))), axis=0), axis=1)
    return (c[7:, 7:] - c[:-7, 7:] - c[7:, :-7] + c[:-7, :-7]) / 49


def measure(name, clip, source, out, sample, work):
    src = source.astype(np.int16)
    got = out.astype(np.int16)
    mse = ((src - got).astype(np.float64) ** 2).reshape(len(src), -1).mean(axis=1)
    psnr = 10 * np.log10(255.0**2 / np.maximum(mse, 1e-10))
    still = (np.abs(np.diff(src, axis=0)).max(axis=-1) < 2)
    changed = (np.diff(got, axis=0) != 0).any(axis=-1)
    flicker = (still & changed).sum() / max(1, still.sum())
    bands = None
    if clip == "sky":
        # Columns of plain sky: left of the glow, right of it, above the object's path.
        rows = slice(0, 300)
        deviations = []
        for i in sample:
            for ch in range(3):
                d = box7(got[i, rows, :, ch].astype(np.float64)) - box7(
                    src[i, rows, :, ch].astype(np.float64))
                for column in (40, 120, 600):
                    deviations.append(np.abs(d[:, column - 3]).mean())
        bands = float(np.mean(deviations))
    png_dir = os.path.join(work, "png", clip, name)
    os.makedirs(png_dir, exist_ok=True)
    jobs = []
    for i in sample:
        a, b = os.path.join(png_dir, "src%03d.png" % i), os.path.join(png_dir, "out%03d.png" % i)
        write_png(a, source[i])
        write_png(b, out[i])
        jobs.append((a, b))

    def butteraugli(pair):
        return float(run(["butteraugli", *pair], stdout=subprocess.PIPE, text=True).stdout.split()[0])

    with ThreadPoolExecutor(2) as pool:
        scores = list(pool.map(butteraugli, jobs))
    return {"butteraugli": float(np.mean(scores)), "butteraugli_worst": float(np.max(scores)),
            "psnr_worst": float(psnr.min()), "flicker": float(flicker), "bands": bands}


def timed(make, directory, avi):
    """Wall and CPU seconds (user and system of every process it waited for) of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    make(directory, avi)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime


def ssim_of(avi, directory):
    text = run(["ffmpeg", "-v", "info", "-i", avi, "-i", os.path.join(directory, "f%03d.bmp"),
                "-lavfi", "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]ssim", "-f", "null",
                "-"], stderr=subprocess.PIPE, text=True).stderr
    line = [l for l in text.splitlines() if "SSIM" in l and "All:" in l][-1]
    return float(line.split("All:")[1].split()[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", default="/tmp/quintorel-bench-dither")
    parser.add_argument("--cli", required=True)
    parser.add_argument("--before-cli", help="an earlier quintorel-cli, for its rows")
    parser.add_argument("--photo", default="/usr/share/backgrounds/Dragonfly_by_Bolly.jpg")
    parser.add_argument("--repeat", type=int, default=3, help="timed runs of ours, median kept")
    parser.add_argument("--clips", default="pan,sky")
    parser.add_argument("--no-peers", action="store_true", help="only quintorel-cli's rows")
    parser.add_argument("--turns", type=int, default=9,
                        help="runs of ours without and with --dither (and the earlier one's) "
                             "taking turns, for the ratio")
    args = parser.parse_args()
    work = args.work
    os.makedirs(os.path.join(work, "out"), exist_ok=True)

    clips = {}
    for clip, frames in (("pan", PAN_FRAMES), ("sky", SKY_FRAMES)):
        if clip not in args.clips.split(","):
            continue
        directory = os.path.join(work, clip)
        if len([f for f in os.listdir(directory) if f.endswith(".bmp")] if os.path.isdir(directory) else []) != frames:
            shutil.rmtree(directory, ignore_errors=True)
            os.makedirs(directory)
            make_pan(directory, args.photo) if clip == "pan" else make_sky(directory)
        clips[clip] = directory

    def ours(cli, dither):
        return lambda d, o: run([cli, "-r", "25", *(["--dither"] if dither else []), "-o", o, d])

    def paletteuse(mode):
        def make(d, o):
            palette = o + ".png"
            run(["ffmpeg", "-v", "error", "-y", "-i", os.path.join(d, "f%03d.bmp"), "-vf",
                 "palettegen", palette])
            run(["ffmpeg", "-v", "error", "-y", "-i", os.path.join(d, "f%03d.bmp"), "-i", palette,
                 "-lavfi", "paletteuse=dither=" + mode, "-c:v", "rawvideo", "-pix_fmt", "pal8", o])
        return make

    def magick(mode):
        # Each frame remapped onto the palette ffmpeg's palettegen makes of the clip: ImageMagick
        # has no palette of its own for a sequence.
        def make(d, o):
            palette = o + ".png"
            run(["ffmpeg", "-v", "error", "-y", "-i", os.path.join(d, "f%03d.bmp"), "-vf",
                 "palettegen", palette])
            frames = o + ".d"
            shutil.rmtree(frames, ignore_errors=True)
            os.makedirs(frames)
            for name in sorted(f for f in os.listdir(d) if f.endswith(".bmp")):
                run(["convert", os.path.join(d, name), "-dither", mode, "-remap", palette,
                     "-type", "TrueColor", os.path.join(frames, name)])
            run(["ffmpeg", "-v", "error", "-y", "-i", os.path.join(frames, "f%03d.bmp"),
                 "-c:v", "rawvideo", "-pix_fmt", "bgr24", o])
        return make

    methods = [("quintorel-cli, nearest colour", "nearest", ours(args.cli, False), args.repeat),
               ("quintorel-cli --dither", "dither", ours(args.cli, True), args.repeat)]
    if args.before_cli:
        methods.insert(1, ("quintorel-cli --dither, before", "dither-before",
                           ours(args.before_cli, True), args.repeat))
    methods += [] if args.no_peers else [("ffmpeg paletteuse " + m, "ffmpeg-" + m, paletteuse(m), 1) for m in PALETTEUSE_MODES]

    # ImageMagick runs once a frame, some seconds each on a busy machine: on the short clip.
    magick_methods = [("ImageMagick -dither " + m, "magick-" + m, magick(m), 1)
                      for m in ("FloydSteinberg", "Riemersma")
                      if not args.no_peers and shutil.which("convert")]

    load = os.getloadavg()
    print("load average %.2f %.2f %.2f, %d cores" % (*load, os.cpu_count()))
    for clip, directory in clips.items():
        source = frames_of(directory, pattern_input=True)
        sample = [int(round(i)) for i in np.linspace(1, len(source) - 1, BUTTERAUGLI_FRAMES)]
        print("\n| %s, %d frames of %dx%d | butteraugli mean / worst | worst-frame PSNR | SSIM |"
              " flicker | bands | creation, wall / CPU |" % (clip, len(source), WIDTH, HEIGHT))
        print("|---|---|---|---|---|---|---|")
        for label, key, make, repeat in methods + (magick_methods if clip == "sky" else []):
            avi = os.path.join(work, "out", "%s-%s.avi" % (clip, key))
            times = [timed(make, directory, avi) for _ in range(repeat)]
            out = frames_of(avi)
            m = measure(key, clip, source, out, sample, work)
            print("| %s | %.2f / %.2f | %.1f dB | %.4f | %.1f %% | %s | %.2f s / %.2f s |" % (
                label, m["butteraugli"], m["butteraugli_worst"], m["psnr_worst"],
                ssim_of(avi, directory), 100 * m["flicker"],
                "%.3f" % m["bands"] if m["bands"] is not None else "",
                statistics.median(t[0] for t in times), statistics.median(t[1] for t in times)),
                flush=True)
        # Taking turns, so that a change in the machine's load weighs on all alike.
        contenders = [("nearest colour", ours(args.cli, False)), ("--dither", ours(args.cli, True))]
        if args.before_cli:
            contenders.append(("--dither before", ours(args.before_cli, True)))
        turns = [[] for _ in contenders]
        for _ in range(args.turns):
            for times, (_, make) in zip(turns, contenders):
                times.append(timed(make, directory, os.path.join(work, "out", "%s-turns.avi" % clip)))
        wall = [statistics.median(t[0] for t in times) for times in turns]
        cpu = [statistics.median(t[1] for t in times) for times in turns]
        print("\n%s, %d turns, wall / CPU: %s" % (clip, args.turns, "; ".join(
            "%s %.3f s / %.3f s%s" % (name, wall[i], cpu[i], "" if i == 0 else
                                      " (%.2f x / %.2f x)" % (wall[i] / wall[0], cpu[i] / cpu[0]))
            for i, (name, _) in enumerate(contenders))), flush=True)
    print("\nload average after: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    sys.exit(main())
