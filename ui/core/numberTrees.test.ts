import { describe, expect, test } from 'vitest';
import {
  CountTree,
  countAtOrBelow,
  countBelow,
  countLowerLeft,
  distinctSorted,
  MaxTree,
  MinHeap,
  orderOf,
} from './numberTrees';
import { seededRandom } from './testing/scheduleFixtures';

describe('sorted lists', () => {
  const sorted = [1, 2, 2, 3];

  test.each([
    [0, 0, 0],
    [1, 0, 1],
    [2, 1, 3],
    [2.5, 3, 3],
    [3, 3, 4],
    [9, 4, 4],
  ])('%d has %d values below it and %d at or below it', (value, below, atOrBelow) => {
    expect(countBelow(sorted, value)).toBe(below);
    expect(countAtOrBelow(sorted, value)).toBe(atOrBelow);
  });

  test('distinct values, ascending, and the order of positions by value', () => {
    expect(distinctSorted([3, 1, 3, 2, -Infinity])).toEqual([-Infinity, 1, 2, 3]);
    expect(orderOf([30, 10, 20, 10])).toEqual([1, 3, 2, 0]);
  });
});

describe('CountTree', () => {
  test('sums what was added at positions up to one', () => {
    const tree = new CountTree(6);
    for (const position of [1, 3, 3, 6]) tree.add(position);
    expect([0, 1, 2, 3, 5, 6].map((p) => tree.sum(p))).toEqual([0, 1, 1, 3, 3, 4]);
  });
});

describe('MaxTree', () => {
  test('answers the largest value raised up to a position, and forgets all at a clear', () => {
    const tree = new MaxTree(8);
    tree.raise(2, 5);
    tree.raise(5, 3);
    tree.raise(7, 9);
    expect([1, 2, 4, 5, 6, 7, 8].map((p) => tree.max(p))).toEqual([0, 5, 5, 5, 5, 9, 9]);
    tree.clear();
    expect(tree.max(8)).toBe(0);
    tree.raise(4, 1);
    expect([3, 4].map((p) => tree.max(p))).toEqual([0, 1]);
  });
});

describe('MinHeap', () => {
  test('hands out payloads in order of their keys', () => {
    const random = seededRandom(3);
    const keys = Array.from({ length: 200 }, () => Math.floor(random() * 50));
    const heap = new MinHeap();
    keys.forEach((key, i) => heap.push(key, i));
    expect(heap.size).toBe(200);
    const popped: number[] = [];
    while (heap.size > 0) {
      const smallest = heap.peekKey();
      const i = heap.pop();
      expect(keys[i]).toBe(smallest);
      popped.push(smallest);
    }
    expect(popped).toEqual([...keys].sort((a, b) => a - b));
  });
});

describe('countLowerLeft', () => {
  /** The count of every query by looking at every point. */
  function direct(xs: number[], ys: number[], qxs: number[], qys: number[]): number[] {
    return qxs.map((qx, q) => xs.filter((x, p) => x < qx && (ys[p] as number) <= qys[q]!).length);
  }

  test('points (1, 1), (2, 5) and (3, 3) against three queries', () => {
    const counts = countLowerLeft([1, 2, 3], [1, 5, 3], [3, 4, 2], [4, 3, 9]);
    expect([...counts]).toEqual([1, 2, 1]);
  });

  test.each([1, 2, 3, 4, 5])('random points agree with a direct count, seed %i', (seed) => {
    const random = seededRandom(seed);
    const values = (n: number) => Array.from({ length: n }, () => Math.floor(random() * 20) - 5);
    const [xs, ys, qxs, qys] = [values(60), values(60), values(40), values(40)];
    expect([...countLowerLeft(xs, ys, qxs, qys)]).toEqual(direct(xs, ys, qxs, qys));
    // Orders handed in give the same counts as the orders found here.
    const pointOrder = orderOf(xs)
      .reverse()
      .sort((a, b) => xs[a]! - xs[b]!);
    const given = countLowerLeft(xs, ys, qxs, qys, pointOrder, orderOf(qxs), distinctSorted(ys));
    expect([...given]).toEqual(direct(xs, ys, qxs, qys));
  });
});
