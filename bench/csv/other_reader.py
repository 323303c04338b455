#!/usr/bin/python3
"""Times Python's csv module on a file, for comparison with the CSV reader's benchmark.

    FULGARA_CSV_BENCH_FILE=/tmp/bench.csv build/bench/csv/fulgara_csv_bench \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
    /usr/bin/python3 bench/csv/other_reader.py /tmp/bench.csv

Like the benchmark, it reads once before timing, then reports the median of 5 reads.
"""
import csv
import os
import statistics
import sys
import time


def read(path):
    with open(path, newline='') as f:
        return list(csv.reader(f))


def main():
    path = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    size = os.path.getsize(path)
    rows = read(path)
    times = []
    for _ in range(runs):
        del rows
        start = time.perf_counter()
        rows = read(path)
        times.append(time.perf_counter() - start)
    median = statistics.median(times)
    print(f"Python csv: {len(rows)} rows, median {median * 1000:.1f} ms, {size / 1e6 / median:.1f} MB/s"
          f" (runs: {', '.join(f'{t * 1000:.0f}' for t in times)} ms)")


if __name__ == '__main__':
    main()
