// Searches over numbers that the overlap rules build on: binary searches of sorted lists, a tree
// of counts and a tree of maxima over positions (Fenwick trees), a binary min-heap, and the
// counting of points below and left of queries that the first of them makes cheap. Nothing here
// knows of blocks; no value handed in may be NaN.

/** How many of the sorted values are at or below the value: [1, 2, 2, 3] and 2 → 3. */
export function countAtOrBelow(sorted: readonly number[], value: number): number {
  let low = 0;
  let high = sorted.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if ((sorted[middle] as number) <= value) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** How many of the sorted values are below the value: [1, 2, 2, 3] and 2 → 1. */
export function countBelow(sorted: readonly number[], value: number): number {
  let low = 0;
  let high = sorted.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if ((sorted[middle] as number) < value) low = middle + 1;
    else high = middle;
  }
  return low;
}

export const ascending = (a: number, b: number) => a - b;

/** The values sorted, each once: [3, 1, 3, 2] → [1, 2, 3]. */
export function distinctSorted(values: readonly number[]): number[] {
  const sorted = values.slice().sort(ascending);
  return sorted.filter((value, i) => i === 0 || value !== sorted[i - 1]);
}

/** The positions of the values, in order of their values: [30, 10, 20] → [1, 2, 0]. */
export function orderOf(values: readonly number[]): number[] {
  return values.map((_, i) => i).sort((a, b) => (values[a] as number) - (values[b] as number));
}

/** A tree of counts over positions 1…size, for prefix sums in logarithmic time. */
export class CountTree {
  private readonly counts: Int32Array;

  constructor(size: number) {
    this.counts = new Int32Array(size + 1);
  }

  add(position: number): void {
    for (let i = position; i < this.counts.length; i += i & -i) this.counts[i]! += 1;
  }

  /** How many were added at positions 1…position. */
  sum(position: number): number {
    let total = 0;
    for (let i = position; i > 0; i -= i & -i) total += this.counts[i]!;
    return total;
  }
}

/** A tree of maxima over positions 1…size that can be emptied again position by position. */
export class MaxTree {
  private readonly maxima: Int32Array;
  private readonly touched: number[] = [];

  constructor(size: number) {
    this.maxima = new Int32Array(size + 1);
  }

  raise(position: number, value: number): void {
    for (let i = position; i < this.maxima.length; i += i & -i) {
      if (this.maxima[i]! < value) {
        if (this.maxima[i] === 0) this.touched.push(i);
        this.maxima[i] = value;
      }
    }
  }

  /** The largest value raised at positions 1…position, 0 when none. */
  max(position: number): number {
    let best = 0;
    for (let i = position; i > 0; i -= i & -i) best = Math.max(best, this.maxima[i]!);
    return best;
  }

  clear(): void {
    for (const i of this.touched) this.maxima[i] = 0;
    this.touched.length = 0;
  }
}

/** A binary min-heap of numbers with a payload. */
export class MinHeap {
  private readonly keys: number[] = [];
  private readonly values: number[] = [];

  get size(): number {
    return this.keys.length;
  }

  peekKey(): number {
    return this.keys[0] as number;
  }

  push(key: number, value: number): void {
    const keys = this.keys;
    const values = this.values;
    let i = keys.length;
    keys.push(key);
    values.push(value);
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if ((keys[parent] as number) <= key) break;
      keys[i] = keys[parent] as number;
      values[i] = values[parent] as number;
      i = parent;
    }
    keys[i] = key;
    values[i] = value;
  }

  /** Takes out the payload of the smallest key. */
  pop(): number {
    const keys = this.keys;
    const values = this.values;
    const top = values[0] as number;
    const lastKey = keys.pop() as number;
    const lastValue = values.pop() as number;
    const n = keys.length;
    if (n > 0) {
      let i = 0;
      for (;;) {
        let child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && (keys[child + 1] as number) < (keys[child] as number)) child++;
        if ((keys[child] as number) >= lastKey) break;
        keys[i] = keys[child] as number;
        values[i] = values[child] as number;
        i = child;
      }
      keys[i] = lastKey;
      values[i] = lastValue;
    }
    return top;
  }
}

/**
 * For each query (X, Y), how many points (x, y) have x < X and y ≤ Y: the points are added in
 * order of x while the queries are answered in order of X. A caller that holds the orders (or
 * the distinct sorted ys) already hands them in: `pointOrder` is `orderOf(xs)` or any order of
 * ascending x, `queryOrder` likewise for `queryXs`, `levels` is `distinctSorted(ys)`.
 * Points (1, 1), (2, 5) and the query (3, 4) → [1].
 */
export function countLowerLeft(
  xs: readonly number[],
  ys: readonly number[],
  queryXs: readonly number[],
  queryYs: readonly number[],
  pointOrder: readonly number[] = orderOf(xs),
  queryOrder: readonly number[] = orderOf(queryXs),
  levels: readonly number[] = distinctSorted(ys),
): Int32Array {
  const tree = new CountTree(levels.length);
  const answers = new Int32Array(queryXs.length);
  let added = 0;
  for (const q of queryOrder) {
    const limit = queryXs[q] as number;
    while (added < pointOrder.length && (xs[pointOrder[added] as number] as number) < limit) {
      const p = pointOrder[added++] as number;
      tree.add(countBelow(levels, ys[p] as number) + 1);
    }
    answers[q] = tree.sum(countAtOrBelow(levels, queryYs[q] as number));
  }
  return answers;
}
