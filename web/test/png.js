// Reads the PNG files the browser writes (8 bits a channel, grey, RGB or RGBA, not interlaced) into
// their pixels, and tells a picture from a blank one.
'use strict';
const zlib = require('zlib');

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// { width, height, channels, data } with the rows unfiltered; throws on what it cannot read.
function decode(buf) {
  if (buf.length < 8 || buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at + 8 <= buf.length) {
    const len = buf.readUInt32BE(at), type = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace !== 0) throw new Error('unsupported PNG layout');
    } else if (type === 'IDAT') idat.push(body);
    else if (type === 'IEND') break;
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, data = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], src = y * (stride + 1) + 1, row = y * stride;
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? data[row + x - channels] : 0, b = y > 0 ? data[row - stride + x] : 0;
      const c = x >= channels && y > 0 ? data[row - stride + x - channels] : 0;
      const v = raw[src + x];
      data[row + x] = (filter === 0 ? v : filter === 1 ? v + a : filter === 2 ? v + b
        : filter === 3 ? v + ((a + b) >> 1) : v + paeth(a, b, c)) & 255;
    }
  }
  return { width, height, channels, data };
}

// How much there is to see: the spread of brightness (0-255) and the share of the commonest colour.
// A canvas that never drew, or drew one flat colour, has no spread and one colour everywhere.
function contrast(img) {
  const counts = new Map();
  let n = 0, sum = 0, sum2 = 0;
  for (let i = 0; i + 2 < img.data.length; i += img.channels * 3) {  // every third pixel is plenty
    const r = img.data[i], g = img.channels >= 3 ? img.data[i + 1] : r, b = img.channels >= 3 ? img.data[i + 2] : r;
    const lum = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    sum += lum;
    sum2 += lum * lum;
    n++;
    const key = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  const mean = sum / n;
  const top = Math.max(...counts.values());
  return { spread: Math.sqrt(Math.max(0, sum2 / n - mean * mean)), commonest: top / n, mean };
}

function isBlank(c) {
  return c.spread < 5 || c.commonest > 0.99;
}

module.exports = { decode, contrast, isBlank };
