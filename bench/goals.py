"""Prints the goals of a goals table as ratios measured in one run of scripts/bench.

Usage: goals.py GOALS_TXT RESULTS_DIR, where RESULTS_DIR holds one Google Benchmark JSON file per
benchmark executable (<target>.json). With repetitions, the ratio is taken per repetition and
printed as its median with the lowest and highest.
"""

import json
import statistics
import sys
from pathlib import Path

NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def read_goals(path):
    for line in Path(path).read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            yield [field.strip() for field in line.split("|")]


def runs_of(results, name):
    """The per-repetition runs of benchmark `name`, in repetition order."""
    runs = [r for r in results if r.get("run_name") == name and r.get("run_type") == "iteration"]
    return sorted(runs, key=lambda r: r.get("repetition_index", 0))


def time_of(run, clock):
    return run[f"{clock}_time"] * NANOSECONDS[run.get("time_unit", "ns")]


def ratios(results, benchmark, baseline, clock):
    measured = runs_of(results, benchmark)
    if baseline.startswith(":"):
        return [run[baseline[1:]] for run in measured if baseline[1:] in run]
    base = runs_of(results, baseline)
    return [time_of(a, clock) / time_of(b, clock) for a, b in zip(measured, base)]


def main(goals_path, results_dir):
    width = max(len(goal[0]) for goal in read_goals(goals_path))
    for what, target, benchmark, baseline, limit, *clock in read_goals(goals_path):
        path = Path(results_dir) / f"{target}.json"
        if not path.exists():
            continue  # not run this time
        try:
            results = json.loads(path.read_text()).get("benchmarks", [])
        except json.JSONDecodeError:
            results = []  # a benchmark that crashed may leave its results cut short
        failed = [r["name"] for r in results if r.get("error_occurred")]
        values = ratios(results, benchmark, baseline, clock[0] if clock else "real")
        if failed or not values:
            print(f"{what:<{width}}  not measured ({', '.join(failed) or 'no runs'})")
            continue
        median = statistics.median(values)
        verdict = "met" if median <= float(limit) else "MISSED"
        spread = f" ({min(values):.3f}-{max(values):.3f}, n={len(values)})" if len(values) > 1 else ""
        print(f"{what:<{width}}  {median:.3f}x{spread}  goal <= {limit}x  {verdict}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
