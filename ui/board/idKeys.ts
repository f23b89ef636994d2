// The board's tracks are drawn keyed by their ids. A document written by hand can hold two
// records with one id, and a keyed list refuses equal keys, so a repeated id is keyed by its
// position.

/** The key of each record: its id, or for a later record with an id seen before, its index. */
export function idKeys(records: readonly { readonly id: string }[]): (string | number)[] {
  const seen = new Set<string>();
  return records.map((record, index) => {
    if (seen.has(record.id)) return index;
    seen.add(record.id);
    return record.id;
  });
}
