// Unpacks one gzip member (a deflate stream in gzip's frame) into a new Uint8Array, for
// browsers without DecompressionStream. The page's own data is all it ever reads, so it is
// kept short rather than fast, yet it throws a plain Error on data that is cut short or
// malformed instead of reading or writing past an end.
function ffxGunzip(input) {
  "use strict";
  const fail = (why) => { throw new Error(`the program's packed code is damaged: ${why}`); };
  if (input.length < 18 || input[0] !== 0x1f || input[1] !== 0x8b || input[2] !== 8) {
    fail("no gzip header");
  }
  const flags = input[3];
  const end = input.length - 8;  // the CRC and the size follow the stream
  let at = 10;
  const skipName = () => {
    while (at < end && input[at] !== 0) ++at;
    ++at;
  };
  if (flags & 4) at += 2 + (input[at] | (input[at + 1] << 8));  // extra field
  if (flags & 8) skipName();
  if (flags & 16) skipName();  // comment
  if (flags & 2) at += 2;      // header CRC
  const size = (input[end + 4] | (input[end + 5] << 8) | (input[end + 6] << 16) |
                (input[end + 7] << 24)) >>> 0;
  const out = new Uint8Array(size);
  let written = 0;

  let held = 0;   // bits read from the input and not used yet, lowest first
  let count = 0;  // how many of them there are (fewer than 8 between calls)
  const bits = (n) => {
    while (count < n) {
      if (at >= end) fail("it ends early");
      held |= input[at++] << count;
      count += 8;
    }
    const value = held & ((1 << n) - 1);
    held >>>= n;
    count -= n;
    return value;
  };

  // A canonical Huffman code from each symbol's code length: how many codes each length
  // has, and the symbols in code order.
  const code = (lengths) => {
    const perLength = new Uint16Array(16);
    for (const length of lengths) ++perLength[length];
    perLength[0] = 0;
    const next = new Uint16Array(16);
    for (let length = 1; length < 16; ++length) {
      next[length] = next[length - 1] + perLength[length - 1];
    }
    const symbols = new Uint16Array(lengths.length);
    lengths.forEach((length, symbol) => {
      if (length !== 0) symbols[next[length]++] = symbol;
    });
    return { perLength, symbols };
  };
  // Reads one symbol, a bit at a time: codes of each length follow those of the shorter.
  const symbol = ({ perLength, symbols }) => {
    let value = 0, first = 0, index = 0;
    for (let length = 1; length < 16; ++length) {
      value |= bits(1);
      const n = perLength[length];
      if (value - first < n) return symbols[index + value - first];
      index += n;
      first = (first + n) << 1;
      value <<= 1;
    }
    return fail("a code that is not in its table");
  };

  // Lengths 3 to 258 and distances 1 to 32768: a base and a number of extra bits each.
  const lengthExtra = [], lengthBase = [], distanceExtra = [], distanceBase = [];
  for (let i = 0, base = 3; i < 28; ++i) {
    lengthExtra.push(i < 8 ? 0 : (i >> 2) - 1);
    lengthBase.push(base);
    base += 1 << lengthExtra[i];
  }
  lengthExtra.push(0);
  lengthBase.push(258);
  for (let i = 0, base = 1; i < 30; ++i) {
    distanceExtra.push(i < 4 ? 0 : (i >> 1) - 1);
    distanceBase.push(base);
    base += 1 << distanceExtra[i];
  }
  const put = (byte) => {
    if (written >= size) fail("it holds more than its size says");
    out[written++] = byte;
  };

  const fixedLiterals = code(Array.from({ length: 288 },
                                        (_, s) => (s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8)));
  const fixedDistances = code(new Array(30).fill(5));
  const CODE_LENGTH_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];

  let last = 0;
  while (!last) {
    last = bits(1);
    const type = bits(2);
    if (type === 0) {
      held = 0;
      count = 0;
      if (at + 4 > end) fail("it ends early");
      const length = input[at] | (input[at + 1] << 8);
      if ((length ^ (input[at + 2] | (input[at + 3] << 8))) !== 0xffff) fail("a stored block");
      at += 4;
      if (at + length > end) fail("it ends early");
      for (let i = 0; i < length; ++i) put(input[at++]);
      continue;
    }
    let literals = fixedLiterals, distances = fixedDistances;
    if (type === 2) {
      const literalCount = bits(5) + 257;
      const distanceCount = bits(5) + 1;
      const lengthCount = bits(4) + 4;
      const lengthLengths = new Array(19).fill(0);
      for (let i = 0; i < lengthCount; ++i) lengthLengths[CODE_LENGTH_ORDER[i]] = bits(3);
      const lengthCode = code(lengthLengths);
      const lengths = [];
      while (lengths.length < literalCount + distanceCount) {
        const s = symbol(lengthCode);
        if (s < 16) {
          lengths.push(s);
          continue;
        }
        if (s === 16 && lengths.length === 0) fail("a repeat with nothing before it");
        const repeated = s === 16 ? lengths[lengths.length - 1] : 0;
        const times = s === 16 ? 3 + bits(2) : s === 17 ? 3 + bits(3) : 11 + bits(7);
        for (let i = 0; i < times; ++i) lengths.push(repeated);
      }
      if (lengths.length > literalCount + distanceCount) fail("too many code lengths");
      literals = code(lengths.slice(0, literalCount));
      distances = code(lengths.slice(literalCount));
    } else if (type !== 1) {
      fail("a block of an unknown kind");
    }
    for (;;) {
      const s = symbol(literals);
      if (s < 256) {
        put(s);
        continue;
      }
      if (s === 256) break;
      if (s > 285) fail("a length out of range");
      const length = lengthBase[s - 257] + bits(lengthExtra[s - 257]);
      const d = symbol(distances);
      if (d > 29) fail("a distance out of range");
      const distance = distanceBase[d] + bits(distanceExtra[d]);
      if (distance > written) fail("a distance before the start");
      for (let i = 0; i < length; ++i) put(out[written - distance]);
    }
  }
  if (written !== size) fail("it holds less than its size says");
  return out;
}
