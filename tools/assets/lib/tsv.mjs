import fs from 'node:fs';

// Reads a tab-separated file with a header row. Lines starting with "#" and blank lines are skipped.
export function readTsv(file) {
  const lines = fs.readFileSync(file, 'utf8').split('\n').map((l) => l.replace(/\r$/, ''));
  const rows = [];
  let header = null;
  for (const line of lines) {
    if (line.trim() === '' || line.startsWith('#')) continue;
    const cells = line.split('\t');
    if (!header) {
      header = cells.map((c) => c.trim());
      continue;
    }
    const row = {};
    header.forEach((name, i) => {
      row[name] = (cells[i] ?? '').trim();
    });
    rows.push(row);
  }
  return rows;
}
