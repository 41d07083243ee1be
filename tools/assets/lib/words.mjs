// Picks a short everyday word out of a CLDR name and its keywords.
//
// CLDR names are descriptive phrases ("red apple", "grinning face"); the short word is usually one of the
// keywords that also occurs in the name. English puts the head noun last, Hebrew and Arabic put it first.

const STOP = {
  en: new Set([
    'face', 'person', 'man', 'woman', 'people', 'sign', 'symbol', 'button', 'with', 'of', 'the', 'a', 'an', 'and',
    'in', 'on', 'at', 'for', 'to', 'mark', 'emoji', 'open', 'closed', 'medium', 'large', 'small', 'light', 'dark',
    'getting', 'wearing', 'playing', 'taking', 'holding', 'doing',
  ]),
  he: new Set([
    'פרצוף', 'פנים', 'אדם', 'איש', 'אישה', 'גבר', 'סימן', 'כפתור', 'עם', 'של', 'על', 'ב', 'ו', 'סמל', 'אנשים',
  ]),
  ar: new Set([
    'وجه', 'شخص', 'رجل', 'امرأة', 'علامة', 'رمز', 'زر', 'مع', 'في', 'على', 'من', 'و', 'سيدة', 'أشخاص',
  ]),
};

export function tokens(text) {
  return text
    .toLowerCase()
    .replace(/[:,;“”"()!?.]/g, ' ')
    .split(/\s+/)
    .filter((t) => t.length > 0);
}

function findPhrase(haystack, needle) {
  for (let i = 0; i + needle.length <= haystack.length; i++) {
    let ok = true;
    for (let j = 0; j < needle.length; j++) {
      if (haystack[i + j] !== needle[j]) {
        ok = false;
        break;
      }
    }
    if (ok) return i;
  }
  return -1;
}

export function pickShortWord(lang, name, keywords, headFirst = lang !== 'en') {
  const stop = STOP[lang];
  const nameTokens = tokens(name);
  if (nameTokens.length === 1 && !stop.has(nameTokens[0])) return name.trim();

  const candidates = [];
  for (const kw of keywords) {
    const kwTokens = tokens(kw);
    if (kwTokens.length === 0) continue;
    if (kwTokens.every((t) => stop.has(t))) continue;
    if (kwTokens.length === nameTokens.length) continue; // the whole name is not short
    const start = findPhrase(nameTokens, kwTokens);
    if (start < 0) continue;
    candidates.push({ kw: kwTokens.join(' '), start, end: start + kwTokens.length - 1, size: kwTokens.length });
  }
  if (candidates.length > 0) {
    candidates.sort((a, b) => {
      if (!headFirst) {
        if (a.end !== b.end) return b.end - a.end;
        return b.size - a.size;
      }
      if (a.start !== b.start) return a.start - b.start;
      return a.size - b.size;
    });
    return candidates[0].kw;
  }
  const rest = nameTokens.filter((t) => !stop.has(t));
  if (rest.length === 0) return name.trim().replace(/\s+/g, ' ');
  return headFirst ? rest[0] : rest[rest.length - 1];
}
