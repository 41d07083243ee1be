// Checks the generated files under <repo>/assets against the shapes that the program's readers expect.
// Run by generate.mjs after writing; can also be run alone: node check.mjs

import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const ASSETS = path.resolve(HERE, '..', '..', 'assets');
const WORD_CATEGORIES = new Set([
  'noun', 'verb', 'adjective', 'person', 'emotion', 'functionWord', 'folder', 'red', 'orange', 'teal', 'brown',
  'gray', 'white', 'rainbow', 'sunset', 'ocean', 'forest', 'candy',
]);

const problems = [];
function fail(message) {
  problems.push(message);
}
function read(rel) {
  return JSON.parse(fs.readFileSync(path.join(ASSETS, rel), 'utf8'));
}
const isInt = (v) => typeof v === 'number' && Number.isInteger(v) && v >= -2147483648 && v <= 2147483647;
const isTextList = (v) => Array.isArray(v) && v.every((t) => typeof t === 'string');
const pictureExists = (id) => fs.existsSync(path.join(ASSETS, 'images', 'tovaka', `${id}.png`));

const pictograms = read('data/tovaka_pictograms.json');
if (!Array.isArray(pictograms) || !pictograms.every(isInt)) fail('tovaka_pictograms.json: not an array of integers');
const withArtwork = new Set(pictograms);
for (const id of withArtwork) if (!pictureExists(id)) fail(`tovaka_pictograms.json: no picture for ${id}`);

// Pictures whose files are byte-identical count once: a word that merely copies another's picture adds no
// drawing. Below the floor, a change has lost own drawings or extras.
const MIN_DISTINCT_DRAWINGS = 2000;
const drawingHashes = new Set();
for (const id of withArtwork) {
  if (!pictureExists(id)) continue;
  const bytes = fs.readFileSync(path.join(ASSETS, 'images', 'tovaka', `${id}.png`));
  drawingHashes.add(crypto.createHash('sha256').update(bytes).digest('hex'));
}
if (drawingHashes.size < MIN_DISTINCT_DRAWINGS) {
  fail(`only ${drawingHashes.size} distinct drawings among the catalog pictures; at least ${MIN_DISTINCT_DRAWINGS} expected`);
}

const idMap = read('data/tovaka_id_map.json');
const knownOwnIds = new Set();
for (const [key, value] of Object.entries(idMap)) {
  if (!/^[0-9]+$/.test(key)) fail(`tovaka_id_map.json: key ${key} is not decimal digits`);
  if (!isInt(value)) fail(`tovaka_id_map.json: value of ${key} is not an integer`);
  knownOwnIds.add(value);
}

const catalogIds = new Set();
const idsWithWords = {};
for (const [file, wordKey] of [['data/words.json', 'word_hebrew'], ['data/words.ar.json', 'word'], ['data/words.en.json', 'word']]) {
  const list = read(file);
  if (!Array.isArray(list)) {
    fail(`${file}: not an array`);
    continue;
  }
  list.forEach((e, i) => {
    const where = `${file}[${i}]`;
    if (typeof e !== 'object' || e === null || Array.isArray(e)) return fail(`${where}: not an object`);
    const word = e[wordKey];
    if (typeof word !== 'string' || word.trim() === '' || word.length > 200) fail(`${where}: bad ${wordKey}`);
    if (typeof e.word_category !== 'string' || !WORD_CATEGORIES.has(e.word_category)) fail(`${where}: bad word_category`);
    if (!isInt(e.tovaka_id)) fail(`${where}: tovaka_id is not an integer`);
    if (e.image_path !== `assets/images/tovaka/${e.tovaka_id}.png`) fail(`${where}: image_path does not name its picture`);
    if (!withArtwork.has(e.tovaka_id)) fail(`${where}: ${e.tovaka_id} has no artwork`);
    if (!knownOwnIds.has(e.tovaka_id)) fail(`${where}: ${e.tovaka_id} is not in the id map`);
    if (!isTextList(e.tags) || !isTextList(e.categories)) fail(`${where}: tags or categories not a list of texts`);
    if ('arasaac_id' in e) fail(`${where}: carries an ARASAAC id`);
    catalogIds.add(e.tovaka_id);
    (idsWithWords[file] ??= new Set()).add(e.tovaka_id);
  });
}
for (const [file, ids] of Object.entries(idsWithWords)) {
  for (const id of withArtwork) if (!ids.has(id)) fail(`${file}: no word for picture ${id}`);
}
for (const id of withArtwork) if (!knownOwnIds.has(id)) fail(`tovaka_id_map.json: lacks own id ${id}`);

const concepts = read('data/tovaka_concepts.json');
if (concepts.schema_version !== 1) fail('tovaka_concepts.json: schema_version is not 1');
{
  const conceptIds = new Set();
  const artworkIds = new Set();
  for (const c of concepts.concepts) {
    if (typeof c.id !== 'string' || conceptIds.has(c.id)) fail(`tovaka_concepts.json: bad or repeated concept ${c.id}`);
    conceptIds.add(c.id);
    for (const img of c.images) {
      if (!isInt(img.tovaka_id) || artworkIds.has(img.tovaka_id)) fail(`tovaka_concepts.json: bad or repeated artwork ${img.tovaka_id}`);
      artworkIds.add(img.tovaka_id);
      if (typeof img.style !== 'string' || typeof img.depiction !== 'string') fail(`tovaka_concepts.json: ${img.tovaka_id} lacks style or depiction`);
      if ('priority' in img && img.priority !== null && !isInt(img.priority)) fail(`tovaka_concepts.json: priority of ${img.tovaka_id}`);
      if (!withArtwork.has(img.tovaka_id)) fail(`tovaka_concepts.json: ${img.tovaka_id} has no artwork`);
    }
  }
}

for (const file of ['data/word_overrides.json', 'data/word_replacements.json']) {
  if (!Array.isArray(read(file))) fail(`${file}: not an array`);
}

const nikud = read('data/nikud_dictionary.json');
for (const [word, forms] of Object.entries(nikud)) {
  if (word !== word.trim().replace(/[\u0591-\u05C7]/g, '').toLowerCase()) fail(`nikud_dictionary.json: key ${word} is not normalised`);
  for (const [category, pointed] of Object.entries(forms)) {
    if (!WORD_CATEGORIES.has(category)) fail(`nikud_dictionary.json: ${word} has category ${category}`);
    if (typeof pointed !== 'string' || !/[\u0591-\u05C7]/.test(pointed)) fail(`nikud_dictionary.json: ${word} has no points`);
    else if (pointed.replace(/[\u0591-\u05C7]/g, '').trim() !== word) fail(`nikud_dictionary.json: ${pointed} is not ${word}`);
  }
}

for (const font of [
  'Heebo-Regular.ttf', 'Heebo-Bold.ttf', 'NotoSansArabic-Regular.ttf', 'NotoSansArabic-Bold.ttf',
  'SuezOne-Regular.ttf', 'Lalezar-Regular.ttf',
]) {
  const bytes = fs.readFileSync(path.join(ASSETS, 'fonts', font));
  if (bytes.readUInt32BE(0) !== 0x00010000) fail(`fonts/${font}: not a TrueType font`);
}

if (problems.length > 0) {
  console.error(problems.slice(0, 50).join('\n'));
  console.error(`check: ${problems.length} problems`);
  process.exit(1);
}
console.log(`check: ${catalogIds.size} catalog pictures, ${drawingHashes.size} distinct drawings, all shapes as expected`);
