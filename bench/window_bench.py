#!/usr/bin/env python3
"""Drives the real window under X as a user would and measures it against quintorel-cli.

xdotool clicks the add button in a folder of frames, then the create button, and types the
clip's name into the save dialog. Meanwhile the window's main thread is sampled every few
milliseconds through /proc/PID/task/PID/syscall: waiting in its event loop (poll, ppoll or
epoll) or not. Work has ended when the worker thread ("quintorel-work") is gone and the main
thread has waited for a while; a window that does its work on the main thread is timed the
same way, to the moment its main thread went back to waiting.

Prints, per memory budget: the Add all time, the creation time, the longest stretch in which
the main thread did not wait while either ran, the peak RSS; and quintorel-cli's time on the
same folder and whether the clips are identical. The command line and the window take turns
for a few rounds; times are medians. Exits 1 when a target is missed.
"""

import argparse
import os
import subprocess
import sys
import threading
import time

WAITING_SYSCALLS = {7, 232, 271, 281, 441}  # poll, epoll_wait, ppoll, epoll_pwait, epoll_pwait2
WORKER_NAME = "quintorel-work"
IDLE_TO_END = 0.3  # seconds the main thread waits, with no worker, before work counts as ended
ADD_BUTTON = (156, 28)  # window coordinates of the add and create buttons' centres
CREATE_BUTTON = (268, 28)


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


class Sampler(threading.Thread):
    """Samples the main thread's state and whether a worker thread runs."""

    def __init__(self, pid, interval):
        super().__init__(daemon=True)
        self.pid = pid
        self.interval = interval
        self.samples = []  # (time, main thread waiting, worker present)
        self.stopping = False

    def worker_present(self):
        try:
            tasks = os.listdir(f"/proc/{self.pid}/task")
        except OSError:
            return False
        return any(read(f"/proc/{self.pid}/task/{t}/comm").strip() == WORKER_NAME for t in tasks)

    def run(self):
        while not self.stopping:
            fields = read(f"/proc/{self.pid}/task/{self.pid}/syscall").split()
            waiting = bool(fields) and fields[0].isdigit() and int(fields[0]) in WAITING_SYSCALLS
            self.samples.append((time.monotonic(), waiting, self.worker_present()))
            if os.environ.get("BENCH_TRACE"):
                print(f"{time.monotonic():.3f} {fields[0] if fields else '-'}", file=sys.stderr)
            time.sleep(self.interval)

    def wait_for_end(self, since, timeout):
        """When work begun after `since` ended: the last moment its worker thread was seen, or,
        for a window without one, the last moment its main thread was busy before it waited
        for IDLE_TO_END."""
        deadline = since + timeout
        while time.monotonic() < deadline:
            time.sleep(0.05)
            recent = [s for s in self.samples if s[0] >= since]
            if not recent:
                continue
            seen_worker = [t for t, _, worker in recent if worker]
            busy = [t for t, waiting, worker in recent if not waiting or worker]
            if not busy:
                continue
            last = seen_worker[-1] if seen_worker else busy[-1]
            if recent[-1][0] - busy[-1] >= IDLE_TO_END:
                return last
        raise TimeoutError("the work did not end in time")

    def longest_busy(self, start, end):
        longest, stretch_start = 0.0, None
        for t, waiting, _ in self.samples:
            if t < start or t > end:
                continue
            if not waiting and stretch_start is None:
                stretch_start = t
            elif waiting and stretch_start is not None:
                longest = max(longest, t - stretch_start)
                stretch_start = None
        if stretch_start is not None:
            longest = max(longest, end - stretch_start)
        return longest


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def find_window(name, timeout=30):
    out = subprocess.run(["timeout", str(timeout), "xdotool", "search", "--sync", "--onlyvisible",
                          "--name", name], capture_output=True, text=True).stdout.split()
    if not out:
        raise TimeoutError(f"no window named {name!r}")
    return out[0]


def click(window, at):
    xdotool("mousemove", "--window", window, str(at[0]), str(at[1]), "click", "1")


def peak_rss_mib(pid):
    for line in read(f"/proc/{pid}/status").splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    return float("nan")


def run_window(app, frames, clip, budget, timeout):
    env = dict(os.environ)
    env.pop("QUINTOREL_PICTURE_MEMORY_MIB", None)
    if budget is not None:
        env["QUINTOREL_PICTURE_MEMORY_MIB"] = str(budget)
    if os.path.exists(clip):
        os.remove(clip)
    process = subprocess.Popen([app], cwd=frames, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = find_window("Quintorel ver")
        time.sleep(1.0)  # let the window settle after it maps
        sampler = Sampler(process.pid, 0.002)
        sampler.start()
        time.sleep(0.2)

        add_start = time.monotonic()
        click(window, ADD_BUTTON)
        add_end = sampler.wait_for_end(add_start, timeout)

        click(window, CREATE_BUTTON)
        # The dialog takes the keyboard focus as it opens, in its file name field.
        find_window("名前を付けて保存")
        time.sleep(0.5)
        xdotool("type", "--delay", "5", clip)
        time.sleep(0.3)
        create_start = time.monotonic()
        xdotool("key", "Return")
        create_end = sampler.wait_for_end(create_start, timeout)
        sampler.stopping = True
        sampler.join()
        return {
            "add": add_end - add_start,
            "create": create_end - create_start,
            "busy": max(sampler.longest_busy(add_start, add_end),
                        sampler.longest_busy(create_start, create_end)),
            "rss": peak_rss_mib(process.pid),
        }
    finally:
        process.kill()
        process.wait()


def run_cli(cli, frames, clip):
    if os.path.exists(clip):
        os.remove(clip)
    start = time.monotonic()
    subprocess.run([cli, "-o", clip, frames], check=True)
    return time.monotonic() - start


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--frames", required=True)
    parser.add_argument("--out", required=True, help="a folder for the clips")
    parser.add_argument("--budgets", default="default,256",
                        help="picture memory budgets in MiB, 'default' for the window's own")
    parser.add_argument("--repeat", type=int, default=3,
                        help="rounds, each running the command line and every budget once")
    parser.add_argument("--timeout", type=float, default=600)
    args = parser.parse_args()

    # Writing and flushing a clip of a gigabyte or more varies from run to run on a shared
    # disk: the command line and the window take turns, and medians are compared.
    budgets = args.budgets.split(",")
    cli_clip = os.path.join(args.out, "cli.avi")
    cli_times = []
    runs = {b: [] for b in budgets}
    identical = {b: True for b in budgets}
    for round_ in range(args.repeat):
        cli_times.append(run_cli(args.cli, args.frames, cli_clip))
        print(f"round {round_ + 1}: quintorel-cli {cli_times[-1]:.2f} s")
        for budget_text in budgets:
            budget = None if budget_text == "default" else int(budget_text)
            clip = os.path.join(args.out, f"window-{budget_text}.avi")
            r = run_window(args.app, args.frames, clip, budget, args.timeout)
            same = subprocess.run(["cmp", "-s", clip, cli_clip]).returncode == 0
            identical[budget_text] = identical[budget_text] and same
            runs[budget_text].append(r)
            print(f"round {round_ + 1}: window, budget {budget_text}: Add all {r['add']:.2f} s, "
                  f"creation {r['create']:.2f} s, longest busy stretch {r['busy']:.3f} s, "
                  f"peak RSS {r['rss']:.0f} MiB, clip {'identical' if same else 'DIFFERENT'}")

    cli_time = median(cli_times)
    print(f"quintorel-cli: median {cli_time:.2f} s")
    ok = True
    for budget_text in budgets:
        rs = runs[budget_text]
        add = median([r["add"] for r in rs])
        create = median([r["create"] for r in rs])
        both = median([r["add"] + r["create"] for r in rs])
        busy = max(r["busy"] for r in rs)
        rss = max(r["rss"] for r in rs)
        print(f"window, budget {budget_text}: medians Add all {add:.2f} s, creation {create:.2f} s, "
              f"both {both:.2f} s = {both / cli_time:.2f} x the command line; longest busy "
              f"stretch {busy:.3f} s; peak RSS {rss:.0f} MiB; clips "
              f"{'identical' if identical[budget_text] else 'DIFFERENT'}")
        if busy > 0.5:
            ok = False
            print("  missed: the main thread was busy for more than 0.5 s")
        if both > 2 * cli_time:
            ok = False
            print("  missed: Add all and creation took more than twice the command line's time")
        if budget_text == "256" and rss > 512:
            ok = False
            print("  missed: more than 512 MiB with a budget of 256 MiB")
        if not identical[budget_text]:
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
