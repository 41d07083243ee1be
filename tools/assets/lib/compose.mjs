// Our own drawings may place OpenMoji drawings as parts, so that a word that no single emoji shows (“thank
// you”, “go up”) is drawn from the pieces users already know. A part is an empty element in the source SVG:
//
//   <g data-openmoji="1F64F" data-box="x y size"/>           the 72 × 72 drawing scaled into that square
//   optional: data-flip="x" (mirrored), data-rotate="deg" (about its centre), data-stroke="px"
//
// Strokes keep OpenMoji's 2 px at any size (data-stroke changes that), so small parts match the rest.

const PART = /<g\s+([^>]*data-openmoji="[^"]*"[^>]*?)\/>/g;
const ATTR = /([a-z-]+)="([^"]*)"/g;

function attributes(text) {
  const out = {};
  for (const m of text.matchAll(ATTR)) out[m[1]] = m[2];
  return out;
}

function number(text, what) {
  const n = Number(text);
  if (!Number.isFinite(n)) throw new Error(`${what}: "${text}" is not a number`);
  return n;
}

// The inside of an OpenMoji file: its groups without ids, which would repeat once two parts share a file.
export function openmojiBody(svgText, hex) {
  if (/url\(#|xlink:href|href="#/.test(svgText)) throw new Error(`OpenMoji ${hex} refers to its own ids`);
  const start = svgText.indexOf('>', svgText.indexOf('<svg')) + 1;
  const end = svgText.lastIndexOf('</svg>');
  return svgText.slice(start, end).replace(/\s+id="[^"]*"/g, '').replace(/\n\s*/g, '');
}

function fmt(n) {
  return String(Math.round(n * 10000) / 10000);
}

// readPart(hex) → { hexcode, svg }; returns the composed SVG text and the OpenMoji hexcodes it used.
export function composeDrawing(source, readPart, where) {
  const parts = [];
  const svg = source.replace(PART, (whole, attrText) => {
    const a = attributes(attrText);
    const box = (a['data-box'] ?? '').trim().split(/\s+/).map((v) => number(v, `${where} data-box`));
    if (box.length !== 3 || box[2] <= 0) throw new Error(`${where}: data-box needs "x y size"`);
    const [x, y, size] = box;
    const scale = size / 72;
    const part = readPart(a['data-openmoji']);
    parts.push(part.hexcode);
    const transform = [`translate(${fmt(x)} ${fmt(y)})`, `scale(${fmt(scale)})`];
    if (a['data-flip'] === 'x') transform.push('translate(72 0) scale(-1 1)');
    else if (a['data-flip'] !== undefined) throw new Error(`${where}: data-flip must be "x"`);
    if (a['data-rotate'] !== undefined) transform.push(`rotate(${fmt(number(a['data-rotate'], where))} 36 36)`);
    const stroke = a['data-stroke'] !== undefined ? number(a['data-stroke'], where) : 2;
    const body = openmojiBody(part.svg, part.hexcode).replace(
      /stroke-width="([0-9.]+)"/g,
      (_, w) => `stroke-width="${fmt((Number(w) * stroke) / 2 / scale)}"`,
    );
    return `<g transform="${transform.join(' ')}">${body}</g>`;
  });
  if (/data-openmoji/.test(svg)) throw new Error(`${where}: a part must be an empty <g data-openmoji=… data-box=…/>`);
  return { svg, parts };
}
