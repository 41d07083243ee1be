// Generates the built-in catalog under <repo>/assets from the pinned npm packages and the data in this folder.
// Usage: npm ci && node generate.mjs [--skip-images]
// Deterministic: the same inputs, ids.tsv and tool versions give byte-identical output.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync, execFile } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

import { readTsv } from './lib/tsv.mjs';
import { pickShortWord, tokens } from './lib/words.mjs';
import { composeDrawing } from './lib/compose.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const REPO = path.resolve(HERE, '..', '..');
const ASSETS = path.join(REPO, 'assets');
const DATA_OUT = path.join(ASSETS, 'data');
const IMAGES_OUT = path.join(ASSETS, 'images', 'tovaka');
const FONTS_OUT = path.join(ASSETS, 'fonts');
const NM = path.join(HERE, 'node_modules');
const require = createRequire(import.meta.url);

const IMAGE_SIZE = 256;
const FIRST_ID = 100001;
const skipImages = process.argv.includes('--skip-images');

// ---------------------------------------------------------------------------------------------------------------
// Sources

const openmoji = require('openmoji/data/openmoji.json');
const openmojiByHex = new Map(openmoji.map((e) => [e.hexcode, e]));

function loadCldr(lang) {
  const base = require(`cldr-annotations-full/annotations/${lang}/annotations.json`).annotations.annotations;
  const derived = require(`cldr-annotations-derived-full/annotationsDerived/${lang}/annotations.json`)
    .annotationsDerived.annotations;
  const out = new Map();
  for (const table of [base, derived]) {
    for (const [key, value] of Object.entries(table)) {
      if (!value.tts || !value.default) continue;
      out.set(stripVs(key), { name: value.tts[0], keywords: value.default });
    }
  }
  return out;
}
const LANGS = ['he', 'ar', 'en'];
const cldr = Object.fromEntries(LANGS.map((l) => [l, loadCldr(l)]));

const emojibase = require('emojibase-data/en/data.json');
const emojibaseGroups = require('emojibase-data/meta/groups.json');
const emojibaseByHex = new Map();
for (const e of emojibase) emojibaseByHex.set(hexKey(e.hexcode), e);

const coreRows = [
  ...readTsv(path.join(HERE, 'data', 'core-vocab.tsv')),
  ...readTsv(path.join(HERE, 'data', 'core-extra.tsv')),
];
const extrasRows = readTsv(path.join(HERE, 'data', 'extras-words.tsv'));
const fixRows = readTsv(path.join(HERE, 'data', 'word-fixes.tsv'));
const aliasRows = readTsv(path.join(HERE, 'data', 'hebrew-aliases.tsv'));
const topicRows = readTsv(path.join(HERE, 'data', 'topics.tsv'));
const nikudRows = readTsv(path.join(HERE, 'data', 'nikud.tsv'));
const legacyRows = readTsv(path.join(HERE, 'data', 'legacy-ids.tsv'));
const sampleRows = readTsv(path.join(HERE, 'data', 'sample-pictures.tsv'));

// ---------------------------------------------------------------------------------------------------------------
// Helpers

function stripVs(text) {
  return text.replace(/\uFE0F/g, '');
}

function hexOf(emoji) {
  return [...emoji].map((c) => c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')).join('-');
}

// Hexcode without variation selectors: the key that OpenMoji, CLDR and emojibase share.
function hexKey(hex) {
  return hex
    .split('-')
    .filter((p) => p !== 'FE0F')
    .join('-');
}

function emojiOfHex(hex) {
  return String.fromCodePoint(...hex.split('-').map((h) => parseInt(h, 16)));
}

const openmojiByKey = new Map();
for (const e of openmoji) if (!e.skintone) openmojiByKey.set(hexKey(e.hexcode), e);

function die(message) {
  console.error(`generate: ${message}`);
  process.exit(1);
}

function unique(list) {
  const seen = new Set();
  const out = [];
  for (const item of list) {
    const v = item.trim();
    if (v === '' || seen.has(v)) continue;
    seen.add(v);
    out.push(v);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Topics (the "categories" member: localized topic words for search)

const topics = new Map(topicRows.map((r) => [r.topic, r]));
function topicWords(topic, lang) {
  const row = topics.get(topic);
  if (!row) die(`unknown topic ${topic}`);
  return [row[lang]];
}

const SUBGROUP_TOPIC = {
  'face-smiling': 'feelings', 'face-affection': 'feelings', 'face-tongue': 'feelings', 'face-hand': 'feelings',
  'face-neutral-skeptical': 'feelings', 'face-sleepy': 'feelings', 'face-unwell': 'health', 'face-hat': 'feelings',
  'face-glasses': 'feelings', 'face-concerned': 'feelings', 'face-negative': 'feelings', 'face-costume': 'games',
  'cat-face': 'feelings', 'monkey-face': 'feelings', heart: 'feelings', emotion: 'feelings',
  'hand-fingers-open': 'body', 'hand-fingers-partial': 'body', 'hand-single-finger': 'body',
  'hand-fingers-closed': 'body', hands: 'body', 'hand-prop': 'body', 'body-parts': 'body',
  person: 'people', 'person-gesture': 'people', 'person-role': 'jobs', 'person-fantasy': 'games',
  'person-activity': 'actions', 'person-sport': 'sports', 'person-resting': 'actions', family: 'family',
  'person-symbol': 'people',
  'animal-mammal': 'animals', 'animal-bird': 'animals', 'animal-amphibian': 'animals', 'animal-reptile': 'animals',
  'animal-marine': 'animals', 'animal-bug': 'animals', 'plant-flower': 'plants', 'plant-other': 'plants',
  'food-fruit': 'fruit', 'food-vegetable': 'vegetables', 'food-prepared': 'food', 'food-asian': 'food',
  'food-sweet': 'food', drink: 'drinks', dishware: 'home',
  'place-map': 'places', 'place-geographic': 'nature', 'place-building': 'places', 'place-religious': 'places',
  'place-other': 'places', 'transport-ground': 'transport', 'transport-water': 'transport',
  'transport-air': 'transport', hotel: 'places', time: 'time', 'sky-weather': 'weather',
  event: 'celebrations', 'award-medal': 'sports', sport: 'sports', game: 'games', 'arts-crafts': 'school',
  clothing: 'clothes', sound: 'music', music: 'music', 'musical-instrument': 'music', phone: 'technology',
  computer: 'technology', 'light-video': 'technology', 'book-paper': 'school', money: 'money', mail: 'things',
  writing: 'school', office: 'school', lock: 'things', tool: 'tools', science: 'school', medical: 'health',
  household: 'home', 'other-object': 'things',
  'transport-sign': 'signs', warning: 'signs', arrow: 'signs', religion: 'signs', 'av-symbol': 'signs',
  gender: 'signs', math: 'numbers', punctuation: 'signs', currency: 'money', 'other-symbol': 'signs',
  keycap: 'numbers', alphanum: 'signs', geometric: 'shapes',
};

const SUBGROUP_CATEGORY = {
  person: 'person', 'person-role': 'person', 'person-fantasy': 'person', family: 'person', 'person-symbol': 'person',
  'person-activity': 'verb', 'person-sport': 'verb', 'person-resting': 'verb', 'person-gesture': 'verb',
  'hand-fingers-open': 'functionWord', 'hand-fingers-partial': 'functionWord', 'hand-single-finger': 'functionWord',
  'hand-fingers-closed': 'functionWord', hands: 'functionWord',
  'transport-sign': 'functionWord', warning: 'functionWord', arrow: 'functionWord', religion: 'noun',
  'av-symbol': 'functionWord', gender: 'functionWord', math: 'functionWord', punctuation: 'functionWord',
  'other-symbol': 'functionWord', keycap: 'functionWord', alphanum: 'functionWord', geometric: 'adjective',
};
function categoryOfSubgroup(group, subgroup) {
  if (group === 'smileys-emotion') return subgroup === 'face-costume' ? 'noun' : 'emotion';
  return SUBGROUP_CATEGORY[subgroup] ?? 'noun';
}

// Where emojibase knows the emoji, its group decides; OpenMoji's own extras keep OpenMoji's.
function groupOf(om) {
  const eb = emojibaseByHex.get(hexKey(om.hexcode));
  if (eb && eb.group !== undefined && eb.subgroup !== undefined) {
    return {
      group: emojibaseGroups.groups[String(eb.group)],
      subgroup: emojibaseGroups.subgroups[String(eb.subgroup)],
    };
  }
  return { group: om.group, subgroup: om.subgroups };
}

// ---------------------------------------------------------------------------------------------------------------
// Which OpenMoji pictures join the catalog

const DROP_SUBGROUPS = new Set(['zodiac', 'brand', 'skin-tone', 'hair-style', 'country-flag', 'subdivision-flag', 'flag']);
const KEEP_ALPHANUM = new Set(['1F198', '1F197', '1F195', '1F193', '2139']);
const KEEP_AV = new Set(['25B6', '23F8', '23F9', '23FA', '1F501', '1F500', '23E9', '23EA']);
const DROP_HEX = new Set([
  // real people
  'E183', 'E188',
  // marks and signs with no everyday meaning
  '00A9', '00AE', '2122', '303D', '27B0', '27BF', '269C', '1F531', '1F530', '2733', '2734', '3030', '1F4B1',
  '1F4B2', '269B', '1F52F', '0023-20E3', '002A-20E3',
  '25FC', '25FB', '25FE', '25FD', '25AA', '25AB', '1F536', '1F537', '1F538', '1F539', '1F4A0', '1F518', '1F533',
  '1F532', '1F519', '1F51A', '1F51B', '1F51C', '1F51D',
]);

function keepUnicodeEmoji(om) {
  if (om.skintone) return false;
  if (om.group.startsWith('extras')) return false;
  if (om.group === 'flags' || om.group === 'component') return false;
  const key = hexKey(om.hexcode);
  if (DROP_HEX.has(key)) return false;
  if (DROP_SUBGROUPS.has(om.subgroups)) return false;
  if (key.includes('27A1')) return false; // mirrored "facing right" copies
  if (om.subgroups === 'alphanum' && !KEEP_ALPHANUM.has(key)) return false;
  if (om.subgroups === 'av-symbol' && !KEEP_AV.has(key)) return false;
  return LANGS.every((l) => cldr[l].has(stripVs(om.emoji)));
}

// ---------------------------------------------------------------------------------------------------------------
// Word choice for an emoji

const fixes = new Map();
for (const r of fixRows) fixes.set(hexKey(r.hex), r);

// English names of faces and people put the salient word first ("grinning face", "person running").
const ACTOR_FIRST_GROUPS = new Set(['smileys-emotion', 'people-body']);

// CLDR's Hebrew names of people carry both genders ("סטודנט/ית") and now and then vowel points.
function cleanWord(lang, text) {
  let t = text.replace(/: /g, ' ').replace(/\s+/g, ' ').trim();
  if (lang === 'he') t = t.replace(/[\u0591-\u05C7]/g, '').replace(/\/\S*/g, '');
  return t.trim();
}

function comparable(text) {
  return text.toLowerCase().replace(/[\u0591-\u05C7\u064B-\u0652\u0670\u0640]/g, '').trim();
}

// Words already taken in each language; a later picture whose short word is taken keeps its CLDR name.
const takenWords = { he: new Set(), ar: new Set(), en: new Set() };

function emojiWords(om) {
  const key = stripVs(om.emoji);
  const actorFirst = ACTOR_FIRST_GROUPS.has(groupOf(om).group);
  const fix = fixes.get(hexKey(om.hexcode));
  const out = {};
  for (const lang of LANGS) {
    const ann = cldr[lang].get(key);
    const word = fix && fix[lang] ? fix[lang] : pickShortWord(lang, ann.name, ann.keywords, lang !== 'en' || actorFirst);
    out[lang] = { word: cleanWord(lang, word), name: cleanWord(lang, ann.name), keywords: ann.keywords };
  }
  const eb = emojibaseByHex.get(hexKey(om.hexcode));
  out.en.extraTags = eb && eb.tags ? eb.tags : [];
  return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Catalog items in id order: core words, then OpenMoji pictures, then OpenMoji extras

const POS_CATEGORY = {
  noun: 'noun', verb: 'verb', adjective: 'adjective', pronoun: 'person', social: 'functionWord',
  question: 'functionWord', preposition: 'functionWord', conjunction: 'functionWord',
  determiner: 'functionWord', negation: 'functionWord', number: 'functionWord', adverb: 'functionWord',
};
const CORE_TOPIC = {
  people: 'people', core: 'core', describe: 'describing', feelings: 'feelings', place: 'places', numbers: 'numbers',
  colors: 'colors', time: 'time', body: 'body', food: 'food', drink: 'drinks', places: 'places',
  vehicles: 'transport', things: 'things', clothes: 'clothes', animals: 'animals', nature: 'nature',
};

function coreCategory(row) {
  if (row.pos === 'noun' && row.topic === 'people') return 'person';
  if (row.pos === 'adjective' && row.topic === 'feelings') return 'emotion';
  if (row.pos === 'adverb' && row.topic === 'describe') return 'adjective';
  const c = POS_CATEGORY[row.pos];
  if (!c) die(`core word ${row.key}: unknown part of speech ${row.pos}`);
  return c;
}

// "look / see" → word "look", tag "see"; a question mark stays only in the tags so that a typed "מה" matches.
function splitCoreWord(text) {
  const parts = text.split('/').map((p) => p.trim()).filter((p) => p !== '');
  const word = parts[0].replace(/[?؟]$/u, '').trim();
  return { word, tags: unique([...parts.slice(1), ...(parts[0] !== word ? [parts[0]] : [])]) };
}

// Our own drawings, composed with their OpenMoji parts (lib/compose.mjs) into a scratch folder.
const composedDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tovaka-assets-'));
process.on('exit', () => fs.rmSync(composedDir, { recursive: true, force: true }));
const customDrawings = new Map();

function customDrawing(name, where) {
  if (customDrawings.has(name)) return customDrawings.get(name);
  const source = path.join(HERE, 'custom', `${name}.svg`);
  if (!fs.existsSync(source)) die(`${where}: missing drawing custom/${name}.svg`);
  const readPart = (hex) => {
    const om = openmojiByKey.get(hexKey(hex ?? ''));
    if (!om) die(`custom/${name}.svg: OpenMoji has no picture ${hex}`);
    return { hexcode: om.hexcode, svg: fs.readFileSync(path.join(NM, 'openmoji', 'color', 'svg', `${om.hexcode}.svg`), 'utf8') };
  };
  let composed;
  try {
    composed = composeDrawing(fs.readFileSync(source, 'utf8'), readPart, `custom/${name}.svg`);
  } catch (error) {
    die(error.message);
  }
  let file = source;
  if (composed.parts.length > 0) {
    file = path.join(composedDir, `${name}.svg`);
    fs.writeFileSync(file, composed.svg);
  }
  const drawing = { name, file, parts: composed.parts.map((hex) => openmojiByKey.get(hexKey(hex))) };
  customDrawings.set(name, drawing);
  return drawing;
}

function pictureOfCore(row) {
  if (row.emoji.startsWith('custom:')) {
    return { kind: 'custom', ...customDrawing(row.emoji.slice('custom:'.length), `core word ${row.key}`) };
  }
  if (!row.emoji) die(`core word ${row.key}: no picture`);
  const om = openmojiByKey.get(hexKey(hexOf(row.emoji)));
  if (!om) die(`core word ${row.key}: OpenMoji has no picture for ${row.emoji} (${hexOf(row.emoji)})`);
  return { kind: 'openmoji', hex: om.hexcode, om };
}

function englishForms(text) {
  return text
    .toLowerCase()
    .split('/')
    .map((p) => p.replace(/\(.*\)/, '').replace(/[?]/g, '').trim())
    .filter((p) => p !== '');
}

// A core word takes over its emoji when the picture fits and the emoji's own English words name it too;
// otherwise the emoji stays a pictogram of its own and the core word gets a copy of the picture.
function coreNamesEmoji(row, om) {
  if (row.fit !== 'good') return false;
  const w = emojiWords(om);
  const words = new Set([
    w.en.word.toLowerCase(),
    ...tokens(w.en.name),
    ...w.en.keywords.map((k) => k.toLowerCase()),
    ...w.en.extraTags.map((k) => k.toLowerCase()),
  ]);
  return englishForms(row.en).some((f) => words.has(f));
}

const items = [];
const claimedEmoji = new Set();

for (const row of coreRows) {
  const picture = pictureOfCore(row);
  const item = { key: `core:${row.key}`, kind: 'core', row, picture, category: coreCategory(row) };
  if (picture.kind === 'openmoji' && !claimedEmoji.has(hexKey(picture.hex)) && coreNamesEmoji(row, picture.om)) {
    claimedEmoji.add(hexKey(picture.hex));
    item.emoji = picture.om;
  }
  items.push(item);
}

const extrasByHex = new Map(extrasRows.map((r) => [hexKey(r.hex), r]));
const emojiItems = [];
// openmoji.json lists the Unicode emoji in their order and OpenMoji's extras after them.
for (const om of openmoji) {
  const key = hexKey(om.hexcode);
  if (om.skintone) continue;
  if (extrasByHex.has(key)) {
    if (DROP_HEX.has(key)) die(`extras-words.tsv lists a dropped picture ${om.hexcode}`);
    emojiItems.push({ key: `emoji:${key}`, kind: 'extra', om, row: extrasByHex.get(key) });
    continue;
  }
  if (!keepUnicodeEmoji(om)) continue;
  const { group, subgroup } = groupOf(om);
  const item = { key: `emoji:${key}`, kind: 'emoji', om, group, subgroup };
  if (claimedEmoji.has(key)) {
    // Its words join the core word that took it over.
    items.find((i) => i.emoji === om).groupInfo = { group, subgroup };
    continue;
  }
  emojiItems.push(item);
}
for (const key of extrasByHex.keys()) {
  if (!openmojiByKey.has(key)) die(`extras-words.tsv: OpenMoji has no picture ${key}`);
}
// Unicode emoji first, then the extras, each in OpenMoji's order.
items.push(...emojiItems.filter((i) => i.kind === 'emoji'), ...emojiItems.filter((i) => i.kind === 'extra'));

// ---------------------------------------------------------------------------------------------------------------
// Stable ids: tools/assets/ids.tsv remembers every key that ever had an id; new keys get the next free number.

const idsFile = path.join(HERE, 'ids.tsv');
const registry = new Map();
if (fs.existsSync(idsFile)) {
  for (const r of readTsv(idsFile)) registry.set(r.key, Number(r.id));
}
let nextId = Math.max(FIRST_ID - 1, ...registry.values()) + 1;
for (const item of items) {
  if (!registry.has(item.key)) registry.set(item.key, nextId++);
  item.id = registry.get(item.key);
}
{
  const seen = new Map();
  for (const item of items) {
    if (seen.has(item.id)) die(`id ${item.id} given to ${seen.get(item.id)} and ${item.key}`);
    seen.set(item.id, item.key);
  }
}
const idByKey = new Map(items.map((i) => [i.key, i.id]));
const itemByEmojiKey = new Map();
for (const item of items) {
  const om = item.kind === 'core' ? item.emoji : item.om;
  if (om) itemByEmojiKey.set(hexKey(om.hexcode), item);
}

// ---------------------------------------------------------------------------------------------------------------
// Word entries

function imagePath(id) {
  return `assets/images/tovaka/${id}.png`;
}

const catalogs = { he: [], ar: [], en: [] };

function pushEntry(lang, item, word, category, tags, categories) {
  const entry = {};
  if (lang === 'he') entry.word_hebrew = word;
  else entry.word = word;
  entry.word_category = category;
  entry.tovaka_id = item.id;
  entry.image_path = imagePath(item.id);
  entry.tags = unique(tags.filter((t) => t.trim() !== word));
  entry.categories = unique(categories);
  catalogs[lang].push(entry);
}

function otherLanguageWords(words, lang) {
  return LANGS.filter((l) => l !== lang).flatMap((l) => words[l]);
}

for (const item of items) {
  if (item.kind === 'core') {
    const row = item.row;
    const forms = {
      he: splitCoreWord(row.he),
      ar: splitCoreWord(row.ar),
      en: splitCoreWord(row.en),
    };
    const fem = { he: row.he_f ? splitCoreWord(row.he_f).word : '', ar: row.ar_f ? splitCoreWord(row.ar_f).word : '' };
    const emojiTags = { he: [], ar: [], en: [] };
    const topicList = [CORE_TOPIC[row.topic] ?? die(`core word ${row.key}: unknown topic ${row.topic}`)];
    if (item.emoji) {
      const w = emojiWords(item.emoji);
      for (const lang of LANGS) emojiTags[lang] = [w[lang].name, ...w[lang].keywords];
      emojiTags.en.push(...w.en.extraTags);
      if (item.groupInfo) {
        const t = SUBGROUP_TOPIC[item.groupInfo.subgroup];
        if (t && t !== topicList[0]) topicList.push(t);
      }
    }
    for (const lang of LANGS) {
      takenWords[lang].add(comparable(forms[lang].word));
      if (fem[lang]) takenWords[lang].add(comparable(fem[lang]));
    }
    const translations = {
      he: [forms.he.word, fem.he].filter(Boolean),
      ar: [forms.ar.word, fem.ar].filter(Boolean),
      en: [forms.en.word, ...forms.en.tags],
    };
    for (const lang of LANGS) {
      const categories = topicList.flatMap((t) => topicWords(t, lang));
      const own = [...forms[lang].tags, ...emojiTags[lang]];
      const tags = lang === 'he' ? [fem.he, ...own] : [fem[lang] ?? '', ...own, ...otherLanguageWords(translations, lang)];
      pushEntry(lang, item, forms[lang].word, item.category, tags, categories);
      if (fem[lang]) {
        const femTags = lang === 'he' ? [forms.he.word, ...own] : [forms[lang].word, ...own, ...otherLanguageWords(translations, lang)];
        pushEntry(lang, item, fem[lang], item.category, femTags, categories);
      }
    }
    continue;
  }
  if (item.kind === 'emoji') {
    const w = emojiWords(item.om);
    const fixed = fixes.get(hexKey(item.om.hexcode)) ?? {};
    // A man's or woman's version of a person picture, a family or couple, and a role ("firefighter", whose
    // Hebrew head word alone means "fighter") keep the whole name.
    const key = hexKey(item.om.hexcode);
    if (/-200D-264[02]$/.test(key) || /^1F46[89]-200D-/.test(key) || item.subgroup === 'person-role') {
      for (const lang of LANGS) if (!fixed[lang]) w[lang].word = w[lang].name;
    }
    for (const lang of LANGS) {
      if (!fixed[lang] && takenWords[lang].has(comparable(w[lang].word))) w[lang].word = w[lang].name;
      takenWords[lang].add(comparable(w[lang].word));
    }
    const topic = SUBGROUP_TOPIC[item.subgroup] ?? die(`no topic for subgroup ${item.subgroup}`);
    const category = categoryOfSubgroup(item.group, item.subgroup);
    const fix = fixes.get(hexKey(item.om.hexcode));
    item.category = fix && fix.category ? fix.category : category;
    const translations = Object.fromEntries(LANGS.map((l) => [l, [w[l].word]]));
    for (const lang of LANGS) {
      const own = [w[lang].name, ...w[lang].keywords, ...(lang === 'en' ? w.en.extraTags : [])];
      const tags = lang === 'he' ? own : [...own, ...otherLanguageWords(translations, lang)];
      pushEntry(lang, item, w[lang].word, item.category, tags, topicWords(topic, lang));
    }
    continue;
  }
  // OpenMoji's extras have no CLDR words; extras-words.tsv gives them.
  const row = item.row;
  item.category = row.category;
  const words = {
    he: row.he.split('|').map((s) => s.trim()),
    ar: row.ar.split('|').map((s) => s.trim()),
    en: row.en.split('|').map((s) => s.trim()),
  };
  const translations = Object.fromEntries(LANGS.map((l) => [l, [words[l][0]]]));
  for (const lang of LANGS) {
    const own = [...words[lang].slice(1), ...(lang === 'en' ? [item.om.annotation] : [])];
    const tags = lang === 'he' ? own : [...own, ...otherLanguageWords(translations, lang)];
    pushEntry(lang, item, words[lang][0], row.category, tags, topicWords(row.topic, lang));
  }
}

// Further Hebrew words for pictures that already have an entry: the words that the present-form table of the
// lookup points to, and common spellings.
for (const r of aliasRows) {
  const id = idByKey.get(r.key);
  if (!id) die(`hebrew-aliases.tsv: unknown key ${r.key}`);
  const item = items.find((i) => i.id === id);
  const base = catalogs.he.find((e) => e.tovaka_id === id);
  pushEntry('he', item, r.he, r.category || base.word_category, [base.word_hebrew, ...base.tags], base.categories);
}

// ---------------------------------------------------------------------------------------------------------------
// Concepts: the person, man and woman drawings of one action or role. The resolver shows the one that fits the
// user's gender. Words that name a gender themselves (man, woman, boy, girl) are not grouped.

function genderTriples() {
  const triples = [];
  for (const item of items) {
    const om = item.kind === 'core' ? item.emoji : item.om;
    if (!om) continue;
    const key = hexKey(om.hexcode);
    let man = null;
    let woman = null;
    if (key.startsWith('1F9D1-200D-')) {
      const rest = key.slice('1F9D1'.length);
      man = `1F468${rest}`;
      woman = `1F469${rest}`;
    } else if (!key.includes('200D')) {
      man = `${key}-200D-2642`;
      woman = `${key}-200D-2640`;
    }
    if (!man) continue;
    const manItem = itemByEmojiKey.get(man);
    const womanItem = itemByEmojiKey.get(woman);
    if (!manItem || !womanItem) continue;
    triples.push({ id: `people-${key.toLowerCase()}`, person: item, man: manItem, woman: womanItem });
  }
  return triples;
}

const concepts = genderTriples().map((t) => ({
  id: t.id,
  images: [
    { tovaka_id: t.person.id, style: 'realistic', depiction: 'ungendered', priority: 1 },
    { tovaka_id: t.man.id, style: 'realistic', depiction: 'male', priority: 0 },
    { tovaka_id: t.woman.id, style: 'realistic', depiction: 'female', priority: 0 },
  ],
}));

// ---------------------------------------------------------------------------------------------------------------
// Vowel points

const WORD_CLASSES = ['noun', 'verb', 'adjective', 'person', 'emotion', 'functionWord'];
const NIKUD_MARKS = /[\u0591-\u05C7]/g;
function normalizeHebrew(text) {
  return text.trim().replace(NIKUD_MARKS, '').toLowerCase();
}

const nikud = {};
const unpointed = new Set();
for (const r of nikudRows) {
  if (r.pointed === '-') {
    unpointed.add(normalizeHebrew(r.word));
    continue;
  }
  r.pointed = r.pointed.normalize('NFC');
  const plain = r.pointed.replace(NIKUD_MARKS, '');
  if (plain !== r.word) die(`nikud.tsv: "${r.pointed}" is not a pointed form of "${r.word}"`);
  if (!NIKUD_MARKS.test(r.pointed)) die(`nikud.tsv: "${r.pointed}" has no points`);
  NIKUD_MARKS.lastIndex = 0;
  if (r.word.includes('\u05BE')) die(`nikud.tsv: "${r.word}" has a maqaf`);
  const key = normalizeHebrew(r.word);
  nikud[key] ??= {};
  // A homograph names its categories; any other word gets the same points in every word class.
  const classes = r.categories ? r.categories.split(',').map((c) => c.trim()) : WORD_CLASSES;
  for (const c of classes) {
    if (!WORD_CLASSES.includes(c)) die(`nikud.tsv: unknown category ${c}`);
    if (nikud[key][c] && nikud[key][c] !== r.pointed) die(`nikud.tsv: two pointings of "${r.word}" as ${c}`);
    nikud[key][c] = r.pointed;
  }
}
const nikudSorted = Object.fromEntries(
  Object.keys(nikud)
    .sort()
    .map((k) => [k, Object.fromEntries(WORD_CLASSES.filter((c) => nikud[k][c]).map((c) => [c, nikud[k][c]]))]),
);
{
  const missing = unique(
    catalogs.he
      .filter((e) => items.find((i) => i.id === e.tovaka_id).kind === 'core')
      .map((e) => e.word_hebrew)
      .filter((w) => !nikud[normalizeHebrew(w)] && !unpointed.has(normalizeHebrew(w))),
  );
  if (missing.length > 0) die(`nikud.tsv lacks core words: ${missing.join(', ')}`);
}

// ---------------------------------------------------------------------------------------------------------------
// Id map: every own id maps from itself, so that a loaded map knows it. The own ids start above every ARASAAC
// id, so a picture id from older data never lands on an unrelated picture of ours. The ARASAAC ids that older
// databases were moved to by the schema upgrade map to our picture of the same word.

const idMapEntries = [];
for (const r of legacyRows) {
  const id = idByKey.get(r.key);
  if (!id) die(`legacy-ids.tsv: unknown key ${r.key}`);
  if (Number(r.arasaac) >= FIRST_ID) die(`legacy-ids.tsv: ${r.arasaac} collides with the own ids`);
  idMapEntries.push([Number(r.arasaac), id]);
}
idMapEntries.sort((a, b) => a[0] - b[0]);
// The own ids last, so that the reverse lookup of an own id gives the id itself.
const allIds = items.map((i) => i.id).sort((a, b) => a - b);
for (const id of allIds) idMapEntries.push([id, id]);

// ---------------------------------------------------------------------------------------------------------------
// Output

function writeFile(file, text) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, text);
}

// One entry a line: small diffs, still valid JSON.
function jsonLines(array) {
  return `[\n${array.map((e) => JSON.stringify(e)).join(',\n')}\n]\n`;
}

writeFile(path.join(DATA_OUT, 'words.json'), jsonLines(catalogs.he));
writeFile(path.join(DATA_OUT, 'words.ar.json'), jsonLines(catalogs.ar));
writeFile(path.join(DATA_OUT, 'words.en.json'), jsonLines(catalogs.en));
writeFile(
  path.join(DATA_OUT, 'tovaka_id_map.json'),
  `{\n${idMapEntries.map(([a, t]) => `${JSON.stringify(String(a))}: ${t}`).join(',\n')}\n}\n`,
);
writeFile(
  path.join(DATA_OUT, 'tovaka_concepts.json'),
  `{\n"schema_version": 1,\n"concepts": ${jsonLines(concepts).trimEnd()}\n}\n`,
);
writeFile(path.join(DATA_OUT, 'tovaka_pictograms.json'), `${JSON.stringify(allIds)}\n`);
writeFile(path.join(DATA_OUT, 'word_overrides.json'), '[]\n');
writeFile(path.join(DATA_OUT, 'word_replacements.json'), '[]\n');
writeFile(
  path.join(DATA_OUT, 'nikud_dictionary.json'),
  `{\n${Object.entries(nikudSorted).map(([k, v]) => `${JSON.stringify(k)}: ${JSON.stringify(v)}`).join(',\n')}\n}\n`,
);

{
  const lines = ['id\tkey'];
  for (const [key, id] of [...registry.entries()].sort((a, b) => a[1] - b[1])) lines.push(`${id}\t${key}`);
  writeFile(idsFile, `${lines.join('\n')}\n`);
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures

function svgOf(item) {
  if (item.kind === 'core' && item.picture.kind === 'custom') return item.picture.file;
  const om = item.kind === 'core' ? item.picture.om : item.om;
  return path.join(NM, 'openmoji', 'color', 'svg', `${om.hexcode}.svg`);
}

function sampleSvg(r) {
  if (r.source.startsWith('custom:')) return customDrawing(r.source.slice(7), 'sample-pictures.tsv').file;
  const om = openmojiByKey.get(hexKey(r.source));
  if (!om) die(`sample-pictures.tsv: no picture ${r.source}`);
  return path.join(NM, 'openmoji', 'color', 'svg', `${om.hexcode}.svg`);
}

function run(cmd, args) {
  return new Promise((resolve, reject) => {
    execFile(cmd, args, (error, stdout, stderr) => {
      if (error) {
        error.stderr = stderr;
        reject(error);
      } else resolve(stdout);
    });
  });
}

async function renderOne(svg, out) {
  const tmp = `${out}.full.png`;
  await run('rsvg-convert', ['-w', String(IMAGE_SIZE), '-h', String(IMAGE_SIZE), '-f', 'png', '-o', tmp, svg]);
  try {
    await run('pngquant', ['--quality', '60-95', '--speed', '1', '--strip', '--force', '--output', out, tmp]);
    fs.unlinkSync(tmp);
  } catch (error) {
    // 99: the palette would lose too much; keep the full-colour picture.
    if (error.code !== 99) throw error;
    fs.renameSync(tmp, out);
  }
}

async function renderAll(jobs) {
  let next = 0;
  const workers = Array.from({ length: Math.max(1, os.cpus().length) }, async () => {
    while (next < jobs.length) {
      const job = jobs[next++];
      await renderOne(job.svg, job.out);
    }
  });
  await Promise.all(workers);
}

function copyFonts() {
  const fonts = [
    ['@expo-google-fonts/heebo/400Regular/Heebo_400Regular.ttf', 'Heebo-Regular.ttf'],
    ['@expo-google-fonts/heebo/700Bold/Heebo_700Bold.ttf', 'Heebo-Bold.ttf'],
    ['@expo-google-fonts/noto-sans-arabic/400Regular/NotoSansArabic_400Regular.ttf', 'NotoSansArabic-Regular.ttf'],
    ['@expo-google-fonts/noto-sans-arabic/700Bold/NotoSansArabic_700Bold.ttf', 'NotoSansArabic-Bold.ttf'],
    ['@expo-google-fonts/suez-one/400Regular/SuezOne_400Regular.ttf', 'SuezOne-Regular.ttf'],
    ['@expo-google-fonts/lalezar/Lalezar_400Regular.ttf', 'Lalezar-Regular.ttf'],
  ];
  fs.mkdirSync(FONTS_OUT, { recursive: true });
  for (const [from, to] of fonts) fs.copyFileSync(path.join(NM, from), path.join(FONTS_OUT, to));
}

function copyLicences() {
  const dir = path.join(ASSETS, 'licenses');
  fs.mkdirSync(dir, { recursive: true });
  fs.copyFileSync(path.join(NM, 'openmoji', 'LICENSE.txt'), path.join(dir, 'CC-BY-SA-4.0.txt'));
  fs.copyFileSync(path.join(NM, 'cldr-annotations-full', 'LICENSE'), path.join(dir, 'Unicode-3.0.txt'));
  fs.copyFileSync(path.join(NM, 'emojibase-data', 'LICENSE'), path.join(dir, 'MIT-emojibase.txt'));
  const fontsNm = path.join(NM, '@expo-google-fonts');
  for (const [pkg, name] of [['heebo', 'Heebo'], ['noto-sans-arabic', 'NotoSansArabic'], ['suez-one', 'SuezOne']]) {
    fs.copyFileSync(path.join(fontsNm, pkg, 'LICENSE_FONT'), path.join(dir, `OFL-${name}.txt`));
  }
  // The Lalezar package ships no licence file; the font's own name table names the holder and the OFL.
  const ofl = fs.readFileSync(path.join(fontsNm, 'heebo', 'LICENSE_FONT'), 'utf8');
  const body = ofl.slice(ofl.indexOf('This Font Software is licensed'));
  writeFile(
    path.join(dir, 'OFL-Lalezar.txt'),
    `Copyright 2015 by Borna Izadpanah (www.borna.design). All rights reserved.\n\n${body}`,
  );
  fs.copyFileSync(path.join(HERE, 'LICENSES.md'), path.join(ASSETS, 'LICENSES.md'));
}

// An own drawing with OpenMoji parts credits them and their authors too.
function customSource(drawing) {
  if (drawing.parts.length === 0) return [`own drawing: ${drawing.name}`, 'tovaka'];
  const hexes = unique(drawing.parts.map((om) => om.hexcode));
  const authors = unique(drawing.parts.map((om) => om.openmoji_author || 'OpenMoji'));
  return [`own drawing: ${drawing.name}, with OpenMoji ${hexes.join(', ')}`, `tovaka; ${authors.join(', ')}`];
}

// Where every picture comes from, with the OpenMoji author that CC BY-SA asks us to credit.
function writePictureSources() {
  const lines = ['id\tsource\tauthor'];
  const rows = items.map((item) => {
    if (item.kind === 'core' && item.picture.kind === 'custom') return [item.id, ...customSource(item.picture)];
    const om = item.kind === 'core' ? item.picture.om : item.om;
    return [item.id, `OpenMoji ${om.hexcode}`, om.openmoji_author || 'OpenMoji'];
  });
  for (const r of sampleRows) {
    if (r.source.startsWith('custom:')) rows.push([Number(r.id), ...customSource(customDrawing(r.source.slice(7), 'sample-pictures.tsv'))]);
    else {
      const om = openmojiByKey.get(hexKey(r.source));
      rows.push([Number(r.id), `OpenMoji ${om.hexcode}`, om.openmoji_author || 'OpenMoji']);
    }
  }
  rows.sort((a, b) => a[0] - b[0]);
  for (const r of rows) lines.push(r.join('\t'));
  writeFile(path.join(ASSETS, 'licenses', 'PICTURES.tsv'), `${lines.join('\n')}\n`);
}

async function main() {
  copyFonts();
  copyLicences();
  writePictureSources();
  if (!skipImages) {
    for (const tool of ['rsvg-convert', 'pngquant']) {
      try {
        execFileSync(tool, ['--version'], { stdio: 'ignore' });
      } catch {
        die(`${tool} is missing (see README.md)`);
      }
    }
    fs.mkdirSync(IMAGES_OUT, { recursive: true });
    const jobs = items.map((item) => ({ svg: svgOf(item), out: path.join(IMAGES_OUT, `${item.id}.png`) }));
    for (const r of sampleRows) jobs.push({ svg: sampleSvg(r), out: path.join(IMAGES_OUT, `${r.id}.png`) });
    const wanted = new Set(jobs.map((j) => path.basename(j.out)));
    for (const f of fs.readdirSync(IMAGES_OUT)) if (!wanted.has(f)) fs.unlinkSync(path.join(IMAGES_OUT, f));
    await renderAll(jobs);
  }
  const counts = {
    pictures: items.length,
    core: items.filter((i) => i.kind === 'core').length,
    emoji: items.filter((i) => i.kind === 'emoji').length,
    extras: items.filter((i) => i.kind === 'extra').length,
    custom: items.filter((i) => i.kind === 'core' && i.picture.kind === 'custom').length,
    he: catalogs.he.length,
    ar: catalogs.ar.length,
    en: catalogs.en.length,
    concepts: concepts.length,
    nikud: Object.keys(nikudSorted).length,
    idMap: idMapEntries.length,
  };
  console.log(JSON.stringify(counts));
  if (!skipImages) execFileSync(process.execPath, [path.join(HERE, 'check.mjs')], { stdio: 'inherit' });
}

main().catch((error) => {
  console.error(error.stderr || error);
  process.exit(1);
});
