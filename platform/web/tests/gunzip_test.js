// The page's own gzip unpacker (gunzip.js), which browsers without DecompressionStream use
// for the program's code, against node's zlib: every kind of deflate block and header that
// gzip writes, and damaged data, which must fail with the unpacker's message, not a wrong
// result or another error.
//   node gunzip_test.js path/to/gunzip.js
"use strict";
const assert = require("assert");
const crypto = require("crypto");
const fs = require("fs");
const vm = require("vm");
const zlib = require("zlib");

const sandbox = {};
vm.runInNewContext(`${fs.readFileSync(process.argv[2], "utf8")}\nthis.gunzip = ffxGunzip;`,
                   sandbox);
const { gunzip } = sandbox;

// Text, noise (which deflate leaves in literals) and long runs (matches reaching far back).
const random = crypto.createHash("sha256");
const noise = Buffer.alloc(40000);
for (let at = 0; at < noise.length; at += 32) {
  random.update(String(at));
  random.copy().digest().copy(noise, at);
}
const text = Buffer.from("fondo.pcx pista1.pcx pista2.pcx pista3.pcx ".repeat(2000));
const mixed = Buffer.concat([text, noise, Buffer.alloc(70000, 7), text.subarray(0, 999)]);

// gzip's optional header fields: a file name and a comment (flags 8 and 16), an extra field
// (4) and the header's CRC (2), put into a member zlib wrote without them.
function withHeaderFields(member) {
  const extra = Buffer.from([4, 0, 1, 2, 3, 4]);
  const fields = Buffer.concat([extra, Buffer.from("name.wasm\0a comment\0"), Buffer.from([0, 0])]);
  const header = Buffer.from(member.subarray(0, 10));
  header[3] = 4 | 8 | 16 | 2;
  return Buffer.concat([header, fields, member.subarray(10)]);
}

const unpacks = [
  ["stored blocks", mixed, { level: 0 }],
  ["fixed codes", mixed, { strategy: zlib.constants.Z_FIXED }],
  ["codes of its own, best compression", mixed, { level: 9 }],
  ["codes of its own, no matches", mixed, { strategy: zlib.constants.Z_HUFFMAN_ONLY }],
  ["many small blocks", mixed, { level: 6, memLevel: 1 }],
  ["nothing", Buffer.alloc(0), {}],
  ["one byte", Buffer.from([42]), {}],
];
for (const [what, data, options] of unpacks) {
  const out = gunzip(new Uint8Array(zlib.gzipSync(data, options)));
  assert.ok(Buffer.from(out).equals(data), `${what}: unpacked differently`);
}
const fielded = gunzip(new Uint8Array(withHeaderFields(zlib.gzipSync(text))));
assert.ok(Buffer.from(fielded).equals(text), "header fields: unpacked differently");

// A member by hand, of one block with fixed codes: `codes` are [code, bits] as the format
// writes Huffman codes (first bit highest), `size` the size its trailer gives.
function fixedBlock(codes, size) {
  const bytes = [];
  let held = 0, count = 0;
  const put = (value, bits) => {
    for (let bit = 0; bit < bits; ++bit) {
      held |= ((value >> bit) & 1) << count;
      if (++count === 8) {
        bytes.push(held);
        held = count = 0;
      }
    }
  };
  put(1, 1);  // the last block
  put(1, 2);  // of fixed codes
  for (const [code, bits] of codes) {
    for (let bit = bits - 1; bit >= 0; --bit) put((code >> bit) & 1, 1);
  }
  if (count > 0) bytes.push(held);
  const trailer = Buffer.alloc(8);
  trailer.writeUInt32LE(size, 4);
  return Buffer.concat([Buffer.from([0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3]), Buffer.from(bytes),
                        trailer]);
}
const LENGTH_3 = [0b0000001, 7], DISTANCE_1 = [0, 5], END = [0, 7], LETTER_A = [0x30 + 0x61, 8];
assert.deepStrictEqual(Array.from(gunzip(fixedBlock([LETTER_A, LENGTH_3, DISTANCE_1, END], 4))),
                       [0x61, 0x61, 0x61, 0x61], "a match of the byte before it");

const good = zlib.gzipSync(mixed, { level: 9 });
const stored = zlib.gzipSync(text.subarray(0, 500), { level: 0 });
const damaged = (member, change) => {
  const copy = Buffer.from(member);
  change(copy);
  return copy;
};
const sizeSays = (member, size) => damaged(member, (m) => m.writeUInt32LE(size, m.length - 4));
const failures = [
  ["empty", Buffer.alloc(0)],
  ["not gzip", Buffer.from(mixed.subarray(0, 100))],
  ["cut in half", Buffer.concat([good.subarray(0, good.length >> 1), good.subarray(-8)])],
  ["cut after the header", Buffer.concat([good.subarray(0, 12), good.subarray(-8)])],
  ["a block of the reserved kind", damaged(good, (m) => { m[10] = 0x07; })],
  ["a stored block's length not matching its complement", damaged(stored, (m) => { m[12] ^= 1; })],
  ["a size larger than the data", sizeSays(good, mixed.length + 1)],
  ["a size smaller than the data", sizeSays(good, mixed.length - 1)],
  ["a size of zero", sizeSays(good, 0)],
  ["a match before the start", fixedBlock([LENGTH_3, DISTANCE_1, END], 3)],
  ["a block with no end", fixedBlock([LETTER_A], 1)],
];
for (const [what, member] of failures) {
  assert.throws(() => gunzip(new Uint8Array(member)), /packed code is damaged/, what);
}
// Damage anywhere in the stream gives the message or, where the stream stays well formed,
// other bytes; never another error, a hang or an overread.
for (let at = 10; at < good.length - 8; at += 97) {
  const member = damaged(good, (m) => { m[at] ^= 0x5a; });
  try {
    gunzip(new Uint8Array(member));
  } catch (error) {
    assert.match(String(error), /packed code is damaged/, `damage at byte ${at}`);
  }
}
console.log("gunzip: every case passed");
