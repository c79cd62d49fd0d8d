// PCX reader. Every read goes through a fixed chunk of the file held on the stack, so no read
// can pass the end of the file, and every write is checked against the caller's room before
// decoding starts.
#include "image/pcx.h"

#include <algorithm>
#include <cstring>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

#include "image/pcx_open.h"

namespace {

// Bytes taken from the stream in one read.
constexpr std::size_t kChunkBytes = 32768;
// Packets are scanned a 64-bit word at a time where the bytes of a word sit in file order.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
constexpr bool kWordScan = false;
#else
constexpr bool kWordScan = true;
#endif
constexpr unsigned kWordBytes = 8;
// Bytes a word scan may touch: the word, and a run packet that starts at its last byte.
constexpr std::size_t kScanReach = kWordBytes + 2;
// Bit 7 of every byte: set in word & word << 1 for each byte with its two top bits set.
constexpr std::uint64_t kTopBits = 0x8080808080808080ull;

// Packet bytes looked at together by the block scan, and the size of the one copy that moves
// the literals before a run packet (it may read and write past them; the packets after them
// rewrite those bytes, so the scan needs this much room left in both chunk and line).
constexpr unsigned kBlockBytes = 64;
constexpr std::size_t kSpill = 16;
// Multiplier that gathers bit 0 of each byte of a word into the word's top byte.
constexpr std::uint64_t kGatherBits = 0x0102040810204080ull;
constexpr std::uint64_t kEvenBits = 0x5555555555555555ull;

// Buffered input over a stream; a read that the file cannot satisfy fails.
struct Input {
  std::FILE* file;                   // the stream read
  const unsigned char* next;         // next unread byte of chunk
  const unsigned char* end;          // one past the last valid byte of chunk
  unsigned char chunk[kChunkBytes];  // bytes read from the stream and not yet consumed
};

// A run whose copies have not all been placed yet; it carries across plane lines and rows.
struct Run {
  unsigned char value;  // the byte repeated
  std::size_t left;     // copies still to place
};

// Decoding buffers of a three-plane picture: one plane line of each colour.
struct PlaneLines {
  unsigned char red[PCX_MAX_PLANE_WIDTH];
  unsigned char green[PCX_MAX_PLANE_WIDTH];
  unsigned char blue[PCX_MAX_PLANE_WIDTH];
};

// Index of the lowest set bit of a non-zero word.
unsigned LowestSetBit(std::uint64_t word) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long index;
  _BitScanForward64(&index, word);
  return static_cast<unsigned>(index);
#else
  return static_cast<unsigned>(__builtin_ctzll(word));
#endif
}

// The scans tell a run packet by its two top bits.
static_assert(PCX_RUN_FLAG == 0xC0 && PCX_RUN_COUNT_MASK == 0x3F, "run packets have two flag bits");

// Bit i set for each of the 64 bytes from p with both top bits set: a run, if it is a packet.
std::uint64_t HighBytes(const unsigned char* p) {
  std::uint64_t mask = 0;
  for (unsigned w = 0; w < kBlockBytes / kWordBytes; ++w) {
    std::uint64_t word;
    std::memcpy(&word, p + w * kWordBytes, kWordBytes);
    const std::uint64_t tops = (word & word << 1 & kTopBits) >> 7;
    mask |= (tops * kGatherBits >> 56) << (w * kWordBytes);
  }
  return mask;
}

// The run packets of a block that starts at a packet, from its high bytes. A high byte that
// follows a low one starts a packet (the low byte ended one: a literal or a run's value), so
// in each stretch of consecutive high bytes, packets and value bytes alternate from its
// first byte on. Stretches that start at an even index have their packets at even indices.
std::uint64_t RunPackets(std::uint64_t high) {
  const std::uint64_t starts = high & ~(high << 1);
  // Adding a stretch's first bit clears the whole stretch, and only that stretch.
  const std::uint64_t evenStretches = high & ~(high + (starts & kEvenBits));
  return (evenStretches & kEvenBits) | (high & ~evenStretches & ~kEvenBits);
}

bool Refill(Input& in) {
  const std::size_t got = std::fread(in.chunk, 1, kChunkBytes, in.file);
  in.next = in.chunk;
  in.end = in.chunk + got;
  return got > 0;
}

// The next byte, or -1 at the end of the file.
int NextByte(Input& in) {
  if (in.next == in.end && !Refill(in)) return -1;
  return *in.next++;
}

// Copies `count` bytes to `out`, or passes over them when `out` is null.
bool ReadBytes(Input& in, unsigned char* out, std::size_t count) {
  while (count > 0) {
    if (in.next == in.end && !Refill(in)) return false;
    const std::size_t n = std::min(count, static_cast<std::size_t>(in.end - in.next));
    if (out) {
      std::memcpy(out, in.next, n);
      out += n;
    }
    in.next += n;
    count -= n;
  }
  return true;
}

// What one decoding step used: bytes taken from the chunk and bytes produced into the line.
struct Used {
  std::size_t in;   // input bytes consumed, whole packets only
  std::size_t out;  // decoded bytes produced (stored, or counted when dropped)
};

// Block scan of the `avail` bytes at `p`, which starts at a packet, into a line with `room`
// bytes left: 64 packet bytes at a time while the chunk holds a block and a spill, and the
// line has room for more than the next literals. The run packets of a block are found from
// masks at once, so finding the next packet does not wait on decoding the one before. A run
// packet in the last byte of a block starts the next block. The scan stops at a packet,
// before the literals or the run that would reach the end of the line, so no run is left
// pending.
template <bool kStore>
Used ScanBlocks(const unsigned char* p, std::size_t avail, unsigned char* out, std::size_t room) {
  std::size_t taken = 0;
  std::size_t pos = 0;
  while (avail - taken >= kBlockBytes + kSpill && room - pos >= kSpill) {
    const unsigned char* block = p + taken;
    std::uint64_t runs = RunPackets(HighBytes(block));
    const unsigned end = runs >> (kBlockBytes - 1) ? kBlockBytes - 1 : kBlockBytes;
    runs &= ~(std::uint64_t{1} << (kBlockBytes - 1));
    unsigned at = 0;  // block index of the next packet
    bool nearEnd = false;
    for (;;) {
      const unsigned k = runs ? LowestSetBit(runs) : end;
      const std::size_t literals = k - at;
      if (room - pos < literals + kSpill) {
        nearEnd = true;
        break;
      }
      if (kStore) {
        std::memcpy(out + pos, block + at, kSpill);
        if (literals > kSpill)
          std::memcpy(out + pos + kSpill, block + at + kSpill, literals - kSpill);
      }
      pos += literals;
      at = k;
      if (!runs) break;
      runs &= runs - 1;
      const std::size_t copies = block[k] & PCX_RUN_COUNT_MASK;
      if (room - pos < copies) {
        nearEnd = true;
        break;
      }
      if (kStore) {
        if (copies == 1) {
          out[pos] = block[k + 1];
        } else {
          std::memset(out + pos, block[k + 1], copies);
        }
      }
      pos += copies;
      at = k + 2;
    }
    taken += at;
    if (nearEnd) break;
  }
  return Used{taken, pos};
}

// Word scan of the `avail` bytes at `p`, which starts at a packet, into a line with `room`
// bytes left: eight bytes at a time while both the chunk and the line have room for a word.
// The literals before the first run packet among them are copied in one store (the bytes
// after them are rewritten by the packets that follow, as the line has room for the word),
// then that run packet is taken. Runs of one, the common run in noisy data, are placed here
// too; a longer run ends the scan and is handed back in `run` with none of its copies placed.
template <bool kStore>
Used ScanWords(const unsigned char* p, std::size_t avail, unsigned char* out, std::size_t room,
               Run& run) {
  std::size_t taken = 0;
  std::size_t pos = 0;
  while (avail - taken >= kScanReach && room - pos >= kWordBytes) {
    std::uint64_t word;
    std::memcpy(&word, p + taken, kWordBytes);
    if (kStore) std::memcpy(out + pos, p + taken, kWordBytes);
    const std::uint64_t runs = word & word << 1 & kTopBits;
    if (runs == 0) {
      pos += kWordBytes;
      taken += kWordBytes;
      continue;
    }
    const unsigned literals = LowestSetBit(runs) / 8;
    pos += literals;
    taken += literals;
    const std::size_t copies = p[taken] & PCX_RUN_COUNT_MASK;
    const unsigned char value = p[taken + 1];
    taken += 2;
    if (copies != 1) {
      run = Run{value, copies};
      break;
    }
    if (kStore) out[pos] = value;
    ++pos;
  }
  return Used{taken, pos};
}

// One packet into a line with room for at least one byte, taken byte by byte so that it may
// cross the end of the chunk. A literal is stored; a run is handed back in `run` with none of
// its copies placed. Used{0, 0} when the file ends first.
template <bool kStore>
Used TakePacket(Input& in, unsigned char* out, Run& run) {
  const int packet = NextByte(in);
  if (packet < 0) return Used{0, 0};
  if (static_cast<unsigned>(packet) < PCX_RUN_FLAG) {
    if (kStore) *out = static_cast<unsigned char>(packet);
    return Used{1, 1};
  }
  const int value = NextByte(in);
  if (value < 0) return Used{0, 0};
  run = Run{static_cast<unsigned char>(value), static_cast<unsigned>(packet) & PCX_RUN_COUNT_MASK};
  return Used{2, 0};
}

// Where the byte at `pos` of the line goes; nowhere when the bytes are dropped (`out` null).
template <bool kStore>
unsigned char* At(unsigned char* out, std::size_t pos) {
  return kStore ? out + pos : nullptr;
}

// Produces `count` decoded bytes into `out` (or drops them, with kStore false). A run that
// does not fit stays pending in `run` for the next call. Each pass places what is left of the
// pending run, then lets the scans take whole packets as far as they can, and takes a single
// packet where they cannot (near the end of the line or of the chunk).
template <bool kStore>
bool DecodeRle(Input& in, Run& run, unsigned char* out, std::size_t count) {
  // The run and the read position are kept in locals while decoding and handed back at the
  // end, as stores through `out` could otherwise alias them.
  Run pending = run;
  std::size_t pos = 0;
  const unsigned char* p = in.next;
  const unsigned char* e = in.end;
  for (;;) {
    if (pending.left > 0) {
      const std::size_t n = std::min(pending.left, count - pos);
      if (kStore) std::memset(out + pos, pending.value, n);
      pos += n;
      pending.left -= n;
    }
    if (pos == count) break;
    if (kWordScan) {
      const Used blocks =
          ScanBlocks<kStore>(p, static_cast<std::size_t>(e - p), At<kStore>(out, pos), count - pos);
      p += blocks.in;
      pos += blocks.out;
      const Used words = ScanWords<kStore>(p, static_cast<std::size_t>(e - p), At<kStore>(out, pos),
                                           count - pos, pending);
      p += words.in;
      pos += words.out;
      if (pending.left > 0 || pos == count) continue;
    }
    in.next = p;
    const Used packet = TakePacket<kStore>(in, At<kStore>(out, pos), pending);
    if (packet.in == 0) return false;
    pos += packet.out;
    p = in.next;
    e = in.end;
  }
  run = pending;
  in.next = p;
  return true;
}

// One plane line: `keep` bytes stored, then the rest of a padded line dropped.
bool DecodeLine(Input& in, bool rle, Run& run, unsigned char* out, std::size_t keep,
                std::size_t drop) {
  if (!rle) return ReadBytes(in, out, keep) && ReadBytes(in, nullptr, drop);
  return DecodeRle<true>(in, run, out, keep) && DecodeRle<false>(in, run, nullptr, drop);
}

bool DecodeIndexed(Input& in, const PcxInfo& info, unsigned char* out) {
  const std::size_t width = static_cast<std::size_t>(info.width);
  const std::size_t drop = static_cast<std::size_t>(info.lineBytes) - width;
  const bool rle = info.encoding != 0;
  Run run{0, 0};
  for (int y = 0; y < info.height; ++y, out += width) {
    if (!DecodeLine(in, rle, run, out, width, drop)) return false;
  }
  return true;
}

bool DecodeRgb(Input& in, const PcxInfo& info, std::uint32_t* out) {
  PlaneLines lines;
  const std::size_t width = static_cast<std::size_t>(info.width);
  const std::size_t drop = static_cast<std::size_t>(info.lineBytes) - width;
  const bool rle = info.encoding != 0;
  Run run{0, 0};
  for (int y = 0; y < info.height; ++y, out += width) {
    if (!DecodeLine(in, rle, run, lines.red, width, drop) ||
        !DecodeLine(in, rle, run, lines.green, width, drop) ||
        !DecodeLine(in, rle, run, lines.blue, width, drop)) {
      return false;
    }
    for (std::size_t x = 0; x < width; ++x) {
      out[x] = static_cast<std::uint32_t>(lines.red[x]) << 16 |
               static_cast<std::uint32_t>(lines.green[x]) << 8 | lines.blue[x];
    }
  }
  return true;
}

// Passes over everything before the first byte 12, then reads the 768 bytes after it.
PcxStatus ReadPalette(Input& in, unsigned char* palette) {
  for (;;) {
    const int b = NextByte(in);
    if (b < 0) return PCX_NO_PALETTE_MARKER;
    if (b == PCX_PALETTE_MARKER) break;
  }
  return ReadBytes(in, palette, PCX_PALETTE_BYTES) ? PCX_OK : PCX_PALETTE_CUT_SHORT;
}

int Field16(const unsigned char* header, int offset) {
  return header[offset] | header[offset + 1] << 8;
}

// Fills *info from the header and says whether a picture of it can be decoded.
PcxStatus ParseHeader(const unsigned char* header, PcxInfo* info) {
  info->encoding = header[PCX_OFF_ENCODING];
  info->bitsPerPixel = header[PCX_OFF_BITS_PER_PIXEL];
  info->width = Field16(header, PCX_OFF_XMAX) - Field16(header, PCX_OFF_XMIN) + 1;
  info->height = Field16(header, PCX_OFF_YMAX) - Field16(header, PCX_OFF_YMIN) + 1;
  info->planes = header[PCX_OFF_PLANES];
  info->bytesPerLine = Field16(header, PCX_OFF_BYTES_PER_LINE);
  info->lineBytes = std::max(info->width, info->bytesPerLine);
  if (info->width < 1 || info->height < 1) return PCX_BAD_BOUNDS;
  if (info->planes != PCX_PLANES_INDEXED && info->planes != PCX_PLANES_RGB) return PCX_BAD_PLANES;
  if (info->planes == PCX_PLANES_RGB && info->width > PCX_MAX_PLANE_WIDTH) return PCX_TOO_WIDE;
  return PCX_OK;
}

int Report(PcxStatus* status, PcxStatus why) {
  if (status) *status = why;
  return why == PCX_OK ? 1 : 0;
}

}  // namespace

std::uint64_t PCX_RoomNeeded(const PcxInfo& info) {
  if (info.width < 1 || info.height < 1) return 0;
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height);
  if (info.planes == PCX_PLANES_INDEXED) return pixels;
  if (info.planes == PCX_PLANES_RGB) return pixels * sizeof(std::uint32_t);
  return 0;
}

int PCX_ReadInfo(const char* fileName, PcxInfo* info, PcxStatus* status) {
  PcxInfo scratch{};
  PcxInfo* const out = info ? info : &scratch;
  *out = PcxInfo{};
  if (!fileName) return Report(status, PCX_BAD_ARGUMENT);
  PcxStatus why = PCX_OK;
  std::FILE* file = PCX_OpenPicture(fileName, &why);
  if (!file) return Report(status, why);
  unsigned char header[PCX_HEADER_BYTES];
  const std::size_t got = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
  if (got != sizeof header) return Report(status, PCX_SHORT_HEADER);
  return Report(status, ParseHeader(header, out));
}

int PCX_LoadStream(std::FILE* file, void* destination, std::size_t roomBytes,
                   unsigned char* palette, PcxInfo* info, PcxStatus* status) {
  PcxInfo scratch{};
  PcxInfo* const header = info ? info : &scratch;
  *header = PcxInfo{};
  if (!file) return Report(status, PCX_BAD_ARGUMENT);

  Input in;
  in.file = file;
  in.next = in.end = in.chunk;
  unsigned char raw[PCX_HEADER_BYTES];
  if (!ReadBytes(in, raw, sizeof raw)) return Report(status, PCX_SHORT_HEADER);
  const PcxStatus why = ParseHeader(raw, header);
  if (why != PCX_OK) return Report(status, why);
  const std::uint64_t needed = PCX_RoomNeeded(*header);
  if (needed > roomBytes) return Report(status, PCX_NO_ROOM);
  if (!destination) return Report(status, PCX_BAD_ARGUMENT);

  const bool decoded = header->planes == PCX_PLANES_RGB
                           ? DecodeRgb(in, *header, static_cast<std::uint32_t*>(destination))
                           : DecodeIndexed(in, *header, static_cast<unsigned char*>(destination));
  PcxStatus tail = decoded ? PCX_OK : PCX_DATA_CUT_SHORT;
  unsigned char colours[PCX_PALETTE_BYTES];
  if (tail == PCX_OK && palette && header->planes == PCX_PLANES_INDEXED) {
    tail = ReadPalette(in, colours);
  }
  if (tail != PCX_OK) {
    // A half-decoded picture must not pass for a picture.
    std::memset(destination, 0, static_cast<std::size_t>(needed));
    return Report(status, tail);
  }
  if (palette && header->planes == PCX_PLANES_INDEXED) {
    std::memcpy(palette, colours, sizeof colours);
  }
  return Report(status, PCX_OK);
}

int PCX_Load(const char* fileName, void* destination, std::size_t roomBytes, unsigned char* palette,
             PcxInfo* info, PcxStatus* status) {
  if (info) *info = PcxInfo{};
  if (!fileName) return Report(status, PCX_BAD_ARGUMENT);
  PcxStatus why = PCX_OK;
  std::FILE* file = PCX_OpenPicture(fileName, &why);
  if (!file) return Report(status, why);
  const int result = PCX_LoadStream(file, destination, roomBytes, palette, info, status);
  std::fclose(file);
  return result;
}

const char* PCX_StatusText(PcxStatus status) {
  switch (status) {
    case PCX_OK:
      return "ok";
    case PCX_BAD_ARGUMENT:
      return "no file name or no destination given";
    case PCX_CANNOT_OPEN:
      return "cannot open the file";
    case PCX_NOT_REGULAR_FILE:
      return "not a regular file";
    case PCX_SHORT_HEADER:
      return "the file ends inside its 128-byte header";
    case PCX_BAD_BOUNDS:
      return "the header's bounds are reversed (xmax below xmin or ymax below ymin)";
    case PCX_BAD_PLANES:
      return "the number of planes is neither 1 (8-bit) nor 3 (three-plane)";
    case PCX_TOO_WIDE:
      return "a three-plane picture wider than 2048 pixels";
    case PCX_NO_ROOM:
      return "the picture is larger than the room given for it";
    case PCX_DATA_CUT_SHORT:
      return "the file ends before the image data is complete";
    case PCX_NO_PALETTE_MARKER:
      return "no palette marker (byte 12) after the image data";
    case PCX_PALETTE_CUT_SHORT:
      return "the file ends inside the 768-byte palette";
  }
  return "unknown failure";
}
