// The PCX reader on files built packet by packet: what each kind of picture decodes to, what
// it refuses, and that it never writes outside the room it was given.
#include "image/pcx.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/image/pcx_fixture.h"

namespace {

using pcxtest::Bytes;
using pcxtest::Header;
using pcxtest::PcxHeader;

constexpr std::uint8_t kUntouched = 0xA5;  // fill of destination bytes before a call
constexpr std::uint8_t kPaletteFill = 0x5A;
constexpr std::size_t kCanaryBytes = 64;  // checked bytes after the room

// A file name of this test's own, so that tests running side by side do not collide.
std::string TestFile(const char* suffix = "") {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name() + suffix + ".pcx";
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

struct Outcome {
  int result = -1;
  PcxStatus status = PCX_OK;
  PcxInfo info{};
  Bytes room;     // the destination's room, as the call left it
  Bytes canary;   // the bytes right after the room
  Bytes palette;  // the palette destination
};

Outcome Load(const Bytes& file, std::size_t roomBytes, bool withPalette) {
  const std::string path = TestFile();
  EXPECT_TRUE(pcxtest::WriteFile(path, file));
  Bytes dest(roomBytes + kCanaryBytes, kUntouched);
  Outcome out;
  out.palette.assign(PCX_PALETTE_BYTES, kPaletteFill);
  out.result = PCX_Load(path.c_str(), dest.data(), roomBytes,
                        withPalette ? out.palette.data() : nullptr, &out.info, &out.status);
  out.room.assign(dest.begin(), dest.begin() + static_cast<std::ptrdiff_t>(roomBytes));
  out.canary.assign(dest.begin() + static_cast<std::ptrdiff_t>(roomBytes), dest.end());
  return out;
}

std::vector<std::uint32_t> AsPixels(const Bytes& bytes) {
  std::vector<std::uint32_t> pixels(bytes.size() / 4);
  std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
  return pixels;
}

PcxHeader WithLine(PcxHeader h, int bytesPerLine) {
  h.bytesPerLine = bytesPerLine;
  return h;
}

PcxHeader Shifted(PcxHeader h, int dx, int dy) {
  h.xmin += dx;
  h.xmax += dx;
  h.ymin += dy;
  h.ymax += dy;
  return h;
}

// ---- Three-plane pictures ------------------------------------------------------------------

struct RgbCase {
  const char* name;
  PcxHeader header;
  Bytes body;
  std::vector<std::uint32_t> want;
};

// Cases print as their names.
void PrintTo(const RgbCase& c, std::ostream* os) { *os << c.name; }

class RgbDecode : public ::testing::TestWithParam<RgbCase> {};

TEST_P(RgbDecode, FillsExactlyThePicture) {
  const RgbCase& c = GetParam();
  const Outcome out = Load(pcxtest::File(c.header, c.body), c.want.size() * 4, false);
  ASSERT_EQ(out.result, 1) << PCX_StatusText(out.status);
  EXPECT_EQ(out.status, PCX_OK);
  EXPECT_EQ(AsPixels(out.room), c.want);
  EXPECT_EQ(out.canary, Bytes(kCanaryBytes, kUntouched));
}

// Bodies are written packet by packet: 0xC0 | n starts a run of n copies of the next byte.
const RgbCase kRgbCases[] = {
    {"literals", Header(3, 2, 1), {1, 2, 3, 4, 5, 6}, {0x010305, 0x020406}},
    {"run_red_line_into_green_line",
     Header(3, 3, 1),
     {0xC4, 0x10, 0x20, 0x21, 1, 2, 3},
     {0x101001, 0x102002, 0x102103}},
    {"run_blue_line_into_next_rows_red_line",
     Header(3, 2, 2),
     {1, 2, 3, 4, 0xC3, 0x50, 6, 7, 8, 9, 10},
     {0x010350, 0x020450, 0x500709, 0x06080A}},
    {"run_through_many_plane_lines_of_a_narrow_picture",
     Header(3, 1, 3),
     {0xC7, 0x33, 0x44, 0x55},
     {0x333333, 0x333333, 0x334455}},
    {"final_run_past_last_blue_line_is_dropped", Header(3, 1, 1), {0xFF, 0x09}, {0x090909}},
    {"run_of_zero_produces_nothing",
     Header(3, 2, 1),
     {0xC0, 0x77, 1, 2, 0xC0, 0xFF, 3, 4, 5, 6},
     {0x010305, 0x020406}},
    {"encoding_2_is_run_length",
     Header(3, 2, 1, 2),
     {0xC2, 0x11, 0xC2, 0x22, 0xC2, 0x33},
     {0x112233, 0x112233}},
    {"raw_takes_every_byte_as_data",
     Header(3, 2, 2, 0),
     {0xC1, 0x02, 0x03, 0x04, 0xFF, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0xC0},
     {0xC103FF, 0x020406, 0x07090B, 0x080AC0}},
    {"only_the_difference_of_the_bounds_counts",
     Shifted(Header(3, 2, 1), 10, 7),
     {1, 2, 3, 4, 5, 6},
     {0x010305, 0x020406}},
    {"padded_lines_drop_their_extra_byte",
     WithLine(Header(3, 3, 1), 4),
     {1, 2, 3, 0xC1, 0xEE, 4, 5, 6, 0xC1, 0xEE, 7, 8, 9, 0xC1, 0xEE},
     {0x010407, 0x020508, 0x030609}},
    {"run_over_padding_goes_on_into_the_next_line",
     WithLine(Header(3, 3, 1), 4),
     {1, 2, 0xC3, 3, 5, 6, 0, 7, 8, 9, 0},
     {0x010307, 0x020508, 0x030609}},
    {"padded_raw_lines",
     WithLine(Header(3, 1, 2, 0), 2),
     {1, 9, 2, 9, 3, 9, 4, 9, 5, 9, 6, 9},
     {0x010203, 0x040506}},
    {"bytes_per_line_below_width_is_ignored",
     WithLine(Header(3, 2, 1), 1),
     {1, 2, 3, 4, 5, 6},
     {0x010305, 0x020406}},
    {"bytes_per_line_zero_is_ignored",
     WithLine(Header(3, 2, 1), 0),
     {1, 2, 3, 4, 5, 6},
     {0x010305, 0x020406}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RgbDecode, ::testing::ValuesIn(kRgbCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Whole pictures of the demo's sizes, raw and run-length: each fills exactly its pixels, and
// both encodings give the source back.
struct SizeCase {
  int width;
  int height;
  int encoding;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.width << " x " << c.height; }

class RgbPicture : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RgbPicture, DecodesToTheSourcePixels) {
  const SizeCase& c = GetParam();
  const auto pixels = pcxtest::TestPixels(c.width, c.height);
  const Outcome out =
      Load(pcxtest::RgbFile(pixels, c.width, c.height, c.encoding), pixels.size() * 4, false);
  ASSERT_EQ(out.result, 1) << PCX_StatusText(out.status);
  EXPECT_EQ(AsPixels(out.room), pixels);
  EXPECT_EQ(out.canary, Bytes(kCanaryBytes, kUntouched));
  EXPECT_EQ(out.info.width, c.width);
  EXPECT_EQ(out.info.height, c.height);
  EXPECT_EQ(out.info.planes, PCX_PLANES_RGB);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RgbPicture,
                         ::testing::Values(SizeCase{320, 240, 1}, SizeCase{320, 240, 0},
                                           SizeCase{300, 12, 1}, SizeCase{300, 12, 0},
                                           SizeCase{2048, 3, 1}, SizeCase{1, 1, 0}),
                         [](const auto& p) {
                           return std::to_string(p.param.width) + "x" +
                                  std::to_string(p.param.height) +
                                  (p.param.encoding ? "_rle" : "_raw");
                         });

TEST(RgbDecode, LongestLinesOfPaddingAreDecodedAndDropped) {
  // Bytes per line 65535 for a picture one pixel wide: every plane line carries 65534 bytes of
  // padding, here in runs that also cross from one line into the next.
  const int kLine = 65535;
  const std::vector<std::uint32_t> pixels = {0x123456, 0xABCDEF};
  const Bytes stream = pcxtest::PlaneStream(pixels, 1, 2, kLine);
  Bytes body;
  pcxtest::Encode(body, stream);
  const Outcome out = Load(pcxtest::File(WithLine(Header(3, 1, 2), kLine), body), 8, false);
  ASSERT_EQ(out.result, 1) << PCX_StatusText(out.status);
  EXPECT_EQ(AsPixels(out.room), pixels);
  EXPECT_EQ(out.info.lineBytes, kLine);
}

TEST(RgbDecode, NeverTouchesThePaletteDestination) {
  const Outcome out =
      Load(pcxtest::File(Header(3, 1, 1), {1, 2, 3, 12, 1, 2, 3}), 4, /*withPalette=*/true);
  ASSERT_EQ(out.result, 1);
  EXPECT_EQ(out.palette, Bytes(PCX_PALETTE_BYTES, kPaletteFill));
}

// ---- 8-bit pictures ------------------------------------------------------------------------

struct IndexedCase {
  const char* name;
  PcxHeader header;
  Bytes body;
  Bytes want;
  bool withPalette;
  Bytes wantPalette;  // empty: the palette destination stays untouched
};

// Cases print as their names.
void PrintTo(const IndexedCase& c, std::ostream* os) { *os << c.name; }

class IndexedDecode : public ::testing::TestWithParam<IndexedCase> {};

TEST_P(IndexedDecode, FillsExactlyThePicture) {
  const IndexedCase& c = GetParam();
  const Outcome out = Load(pcxtest::File(c.header, c.body), c.want.size(), c.withPalette);
  ASSERT_EQ(out.result, 1) << PCX_StatusText(out.status);
  EXPECT_EQ(out.room, c.want);
  EXPECT_EQ(out.canary, Bytes(kCanaryBytes, kUntouched));
  EXPECT_EQ(out.palette,
            c.wantPalette.empty() ? Bytes(PCX_PALETTE_BYTES, kPaletteFill) : c.wantPalette);
}

// A palette whose entries hold the marker value here and there.
Bytes SamplePalette() {
  Bytes p(PCX_PALETTE_BYTES);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i % 7 == 0 ? 12 : i);
  return p;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const IndexedCase kIndexedCases[] = {
    {"run_crosses_from_row_to_row", Header(1, 3, 2), {0xC5, 7, 8}, {7, 7, 7, 7, 7, 8}, false, {}},
    {"final_run_past_the_picture_is_dropped", Header(1, 2, 1), {0xCA, 1}, {1, 1}, false, {}},
    {"run_of_zero_produces_nothing",
     Header(1, 2, 1),
     {0xC0, 9, 0xC1, 0xC8, 3},
     {0xC8, 3},
     false,
     {}},
    {"raw_takes_every_byte_as_data",
     Header(1, 3, 1, 0),
     {0xC5, 7, 0xFF},
     {0xC5, 7, 0xFF},
     false,
     {}},
    {"padded_rows_drop_their_extra_byte",
     WithLine(Header(1, 3, 2), 4),
     {1, 2, 3, 9, 4, 5, 6, 9},
     {1, 2, 3, 4, 5, 6},
     false,
     {}},
    {"palette_right_after_the_image_data",
     Header(1, 2, 1),
     Concat({1, 2, 12}, SamplePalette()),
     {1, 2},
     true,
     SamplePalette()},
    {"bytes_before_the_marker_are_passed_over",
     Header(1, 2, 1),
     Concat({1, 2, 0x55, 0, 0xC3, 12}, SamplePalette()),
     {1, 2},
     true,
     SamplePalette()},
    {"palette_after_padded_rows",
     WithLine(Header(1, 1, 2, 0), 2),
     Concat({7, 12, 8, 12, 12}, SamplePalette()),
     {7, 8},
     true,
     SamplePalette()},
    {"without_palette_destination_no_tail_is_needed", Header(1, 2, 1), {1, 2}, {1, 2}, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, IndexedDecode, ::testing::ValuesIn(kIndexedCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(IndexedDecode, HasNoWidthLimitOfItsOwn) {
  const int kWidth = 5000;
  Bytes body;
  for (int i = 0; i < kWidth / 50; ++i) pcxtest::Run(body, 50, i);
  const Outcome out = Load(pcxtest::File(Header(1, kWidth, 1), body), kWidth, false);
  ASSERT_EQ(out.result, 1) << PCX_StatusText(out.status);
  EXPECT_EQ(out.room[0], 0);
  EXPECT_EQ(out.room[kWidth - 1], kWidth / 50 - 1);
}

TEST(IndexedDecode, PacketSplitAcrossReadsOfTheFile) {
  // The file is read in chunks; a run whose count byte ends one chunk and whose value byte
  // starts the next must decode as one run. Splits at every power-of-two chunk size that a
  // reader might use are tried in one picture.
  const std::size_t kSplits[] = {4095, 8191, 16383, 32767, 65535, 131071};
  const int kWidth = 50000;
  const int kHeight = 3;
  const std::size_t kBytes = static_cast<std::size_t>(kWidth) * kHeight;
  Bytes body;
  Bytes want;
  for (const std::size_t split : kSplits) {
    while (PCX_HEADER_BYTES + body.size() < split) {
      body.push_back(static_cast<std::uint8_t>(body.size() % 97));
      want.push_back(body.back());
    }
    pcxtest::Run(body, 5, 0xE0);
    want.insert(want.end(), 5, 0xE0);
  }
  while (want.size() < kBytes) {
    body.push_back(3);
    want.push_back(3);
  }
  const Outcome out = Load(pcxtest::File(Header(1, kWidth, kHeight), body), kBytes, false);
  ASSERT_EQ(out.result, 1) << PCX_StatusText(out.status);
  ASSERT_EQ(out.room.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(out.room[i], want[i]) << "byte " << i;
  }
}

// ---- Files the reader refuses --------------------------------------------------------------

struct RefusalCase {
  const char* name;
  Bytes file;
  std::size_t room;
  bool withPalette;
  PcxStatus want;
  bool cleared;  // the picture's extent is cleared (data cut short) rather than untouched
};

// Cases print as their names.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, ReturnsZeroAndLeavesNoPicture) {
  const RefusalCase& c = GetParam();
  const Outcome out = Load(c.file, c.room, c.withPalette);
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.status, c.want) << PCX_StatusText(out.status);
  const std::size_t extent = c.cleared ? static_cast<std::size_t>(PCX_RoomNeeded(out.info)) : 0;
  ASSERT_LE(extent, c.room);
  EXPECT_EQ(Bytes(out.room.begin(), out.room.begin() + static_cast<std::ptrdiff_t>(extent)),
            Bytes(extent, 0));
  EXPECT_EQ(Bytes(out.room.begin() + static_cast<std::ptrdiff_t>(extent), out.room.end()),
            Bytes(c.room - extent, kUntouched));
  EXPECT_EQ(out.canary, Bytes(kCanaryBytes, kUntouched));
  EXPECT_EQ(out.palette, Bytes(PCX_PALETTE_BYTES, kPaletteFill));
}

PcxHeader Planes(int planes) { return Header(planes, 2, 2); }

PcxHeader Bounds(int xmin, int ymin, int xmax, int ymax, int planes = 3) {
  PcxHeader h = Header(planes, 1, 1);
  h.xmin = xmin;
  h.ymin = ymin;
  h.xmax = xmax;
  h.ymax = ymax;
  return h;
}

Bytes Cut(const Bytes& file, std::size_t size) { return Bytes(file.begin(), file.begin() + size); }

const Bytes kGoodRgb = pcxtest::File(Header(3, 2, 1), {1, 2, 3, 4, 5, 6});

const RefusalCase kRefusals[] = {
    {"empty_file", {}, 64, false, PCX_SHORT_HEADER, false},
    {"header_cut_short", Cut(kGoodRgb, 127), 64, false, PCX_SHORT_HEADER, false},
    {"xmax_below_xmin", pcxtest::File(Bounds(5, 0, 4, 0), {1, 2, 3}), 64, false, PCX_BAD_BOUNDS,
     false},
    {"ymax_below_ymin", pcxtest::File(Bounds(0, 1, 0, 0), {1, 2, 3}), 64, false, PCX_BAD_BOUNDS,
     false},
    {"planes_0", pcxtest::File(Planes(0), Bytes(12, 1)), 64, false, PCX_BAD_PLANES, false},
    {"planes_2", pcxtest::File(Planes(2), Bytes(12, 1)), 64, false, PCX_BAD_PLANES, false},
    {"planes_4", pcxtest::File(Planes(4), Bytes(12, 1)), 64, false, PCX_BAD_PLANES, false},
    {"planes_255", pcxtest::File(Planes(255), Bytes(12, 1)), 64, false, PCX_BAD_PLANES, false},
    {"three_plane_wider_than_2048", pcxtest::File(Header(3, 2049, 1), Bytes(6147, 1)), 2049 * 4,
     false, PCX_TOO_WIDE, false},
    {"room_one_pixel_short", kGoodRgb, 7, false, PCX_NO_ROOM, false},
    {"eight_bit_room_one_byte_short", pcxtest::File(Header(1, 3, 3), Bytes(9, 1)), 8, false,
     PCX_NO_ROOM, false},
    {"huge_bounds_tiny_body", pcxtest::File(Bounds(0, 0, 2047, 65535), {1, 2, 3}), 4096, false,
     PCX_NO_ROOM, false},
    {"widest_bounds_tiny_body", pcxtest::File(Bounds(0, 0, 65535, 0, 1), {0xC5, 1}), 65536, false,
     PCX_DATA_CUT_SHORT, true},
    {"bytes_per_line_65535_tiny_body", pcxtest::File(WithLine(Header(3, 1, 1), 65535), {1, 2, 3}),
     4, false, PCX_DATA_CUT_SHORT, true},
    {"cut_after_a_runs_count_byte", Cut(pcxtest::File(Header(3, 2, 1), {0xC6, 7}), 129), 8, false,
     PCX_DATA_CUT_SHORT, true},
    {"cut_inside_the_literals", Cut(kGoodRgb, 133), 8, false, PCX_DATA_CUT_SHORT, true},
    {"cut_inside_the_last_row", pcxtest::File(Header(3, 2, 2), {0xC6, 1, 2, 3}), 16, false,
     PCX_DATA_CUT_SHORT, true},
    {"raw_cut_short", Cut(pcxtest::File(Header(3, 2, 1, 0), Bytes(6, 1)), 133), 8, false,
     PCX_DATA_CUT_SHORT, true},
    {"eight_bit_cut_short", pcxtest::File(Header(1, 4, 2), {0xC5, 3}), 8, false, PCX_DATA_CUT_SHORT,
     true},
    {"no_palette_marker", pcxtest::File(Header(1, 2, 1), {1, 2, 0, 13, 255}), 2, true,
     PCX_NO_PALETTE_MARKER, true},
    {"palette_cut_short", pcxtest::File(Header(1, 2, 1), Concat({1, 2, 12}, Bytes(767, 3))), 2,
     true, PCX_PALETTE_CUT_SHORT, true},
};

INSTANTIATE_TEST_SUITE_P(Files, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Refusal, MissingFileCannotBeOpened) {
  std::uint32_t dest[4] = {7, 7, 7, 7};
  PcxStatus status = PCX_OK;
  errno = 0;
  EXPECT_EQ(PCX_Load("no-such-picture.pcx", dest, sizeof dest, nullptr, nullptr, &status), 0);
  EXPECT_EQ(errno, ENOENT) << "errno tells the caller why";
  EXPECT_EQ(status, PCX_CANNOT_OPEN);
  for (std::uint32_t p : dest) EXPECT_EQ(p, 7u);
}

TEST(Refusal, NoDestinationForAPicture) {
  const std::string path = TestFile();
  ASSERT_TRUE(pcxtest::WriteFile(path, kGoodRgb));
  PcxStatus status = PCX_OK;
  EXPECT_EQ(PCX_Load(path.c_str(), nullptr, 64, nullptr, nullptr, &status), 0);
  EXPECT_EQ(status, PCX_BAD_ARGUMENT);
  EXPECT_EQ(PCX_Load(path.c_str(), nullptr, 0, nullptr, nullptr, &status), 0);
  EXPECT_EQ(status, PCX_NO_ROOM);
}

// ---- Names that are not picture files ------------------------------------------------------

// Only a regular file is a picture. A FIFO with no writer would hold a plain open for ever, so
// the alarm turns such a hang into a failure; a refusal must come at once and write nothing.
struct NotAFileCase {
  const char* name;
  bool (*make)(const std::string& path);  // makes the thing at path; false if it could not
};

void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.name; }

class NotAFile : public ::testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFile, IsRefusedAtOnceAndNothingIsWritten) {
  const std::string path = TestFile();
  std::filesystem::remove_all(path);
  ASSERT_TRUE(GetParam().make(path)) << path;
  constexpr unsigned kHangSeconds = 20;
  alarm(kHangSeconds);
  std::uint32_t dest[4] = {7, 7, 7, 7};
  Bytes palette(PCX_PALETTE_BYTES, kPaletteFill);
  PcxInfo info{};
  PcxStatus status = PCX_OK;
  EXPECT_EQ(PCX_Load(path.c_str(), dest, sizeof dest, palette.data(), &info, &status), 0);
  EXPECT_EQ(status, PCX_NOT_REGULAR_FILE);
  status = PCX_OK;
  EXPECT_EQ(PCX_ReadInfo(path.c_str(), &info, &status), 0);
  EXPECT_EQ(status, PCX_NOT_REGULAR_FILE);
  alarm(0);
  for (std::uint32_t p : dest) EXPECT_EQ(p, 7u);
  EXPECT_EQ(palette, Bytes(PCX_PALETTE_BYTES, kPaletteFill));
  EXPECT_STREQ(PCX_StatusText(status), "not a regular file");
  std::filesystem::remove_all(path);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotAFile,
    ::testing::Values(
        NotAFileCase{"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        NotAFileCase{"directory",
                     [](const std::string& p) { return std::filesystem::create_directory(p); }},
        NotAFileCase{"device",
                     [](const std::string& p) {
                       std::error_code failed;
                       std::filesystem::create_symlink("/dev/zero", p, failed);
                       return !failed;
                     }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(NotAFile, LinkToAPictureIsAPicture) {
  const std::string target = TestFile("-target");
  const std::string link = TestFile();
  ASSERT_TRUE(pcxtest::WriteFile(target, kGoodRgb));
  std::filesystem::remove(link);
  std::filesystem::create_symlink(std::filesystem::absolute(target), link);
  std::uint32_t dest[2] = {};
  PcxStatus status = PCX_BAD_ARGUMENT;
  EXPECT_EQ(PCX_Load(link.c_str(), dest, sizeof dest, nullptr, nullptr, &status), 1);
  EXPECT_EQ(status, PCX_OK);
  EXPECT_EQ(dest[0], 0x010305u);
}

// ---- What the caller learns about a file ---------------------------------------------------

TEST(Info, HeaderIsReportedEvenWhenThePictureIsRefused) {
  PcxHeader h = WithLine(Shifted(Header(3, 321, 5, 2), 3, 4), 322);
  const Outcome out = Load(pcxtest::File(h, {}), 16, false);
  EXPECT_EQ(out.status, PCX_NO_ROOM);
  EXPECT_EQ(out.info.planes, 3);
  EXPECT_EQ(out.info.encoding, 2);
  EXPECT_EQ(out.info.width, 321);
  EXPECT_EQ(out.info.height, 5);
  EXPECT_EQ(out.info.bytesPerLine, 322);
  EXPECT_EQ(out.info.lineBytes, 322);
  EXPECT_EQ(PCX_RoomNeeded(out.info), 321u * 5u * 4u);

  const std::string path = TestFile("-header");
  ASSERT_TRUE(pcxtest::WriteFile(path, pcxtest::File(h, {})));
  PcxInfo info{};
  PcxStatus status = PCX_BAD_ARGUMENT;
  EXPECT_EQ(PCX_ReadInfo(path.c_str(), &info, &status), 1) << "the header alone is sound";
  EXPECT_EQ(status, PCX_OK);
  EXPECT_EQ(info.width, 321);
  EXPECT_EQ(info.height, 5);
}

TEST(Info, ReadInfoRefusesWhatLoadRefusesByHeader) {
  const struct {
    Bytes file;
    PcxStatus want;
  } cases[] = {
      {Cut(kGoodRgb, 100), PCX_SHORT_HEADER},
      {pcxtest::File(Bounds(3, 0, 2, 0), {}), PCX_BAD_BOUNDS},
      {pcxtest::File(Planes(4), {}), PCX_BAD_PLANES},
      {pcxtest::File(Header(3, 4096, 1), {}), PCX_TOO_WIDE},
  };
  const std::string path = TestFile();
  for (const auto& c : cases) {
    ASSERT_TRUE(pcxtest::WriteFile(path, c.file));
    PcxStatus status = PCX_OK;
    EXPECT_EQ(PCX_ReadInfo(path.c_str(), nullptr, &status), 0);
    EXPECT_EQ(status, c.want);
  }
  PcxStatus status = PCX_OK;
  EXPECT_EQ(PCX_ReadInfo("no-such-picture.pcx", nullptr, &status), 0);
  EXPECT_EQ(status, PCX_CANNOT_OPEN);
}

// ---- The writer the tools use ---------------------------------------------------------------

TEST(Writer, OddAndEvenWidthsComeBackThroughTheReader) {
  for (const int width : {1, 2, 7, 63, 64, 65, 321}) {
    const auto pixels = pcxtest::TestPixels(width, 3, static_cast<std::uint32_t>(width));
    const std::string path = TestFile(("-" + std::to_string(width)).c_str());
    ASSERT_EQ(PCX_SaveRgb(path.c_str(), pixels.data(), width, 3), 1);
    std::vector<std::uint32_t> back(pixels.size(), 0xDEADBEEF);
    PcxInfo info{};
    ASSERT_EQ(PCX_Load(path.c_str(), back.data(), back.size() * 4, nullptr, &info, nullptr), 1);
    EXPECT_EQ(back, pixels) << "width " << width;
    EXPECT_EQ(info.bytesPerLine % 2, 0) << "width " << width;
    EXPECT_NE(info.encoding, 0);
  }
}

TEST(Writer, RefusesSizesAPcxHeaderCannotHold) {
  const std::uint32_t pixel = 0;
  EXPECT_EQ(PCX_SaveRgb(TestFile().c_str(), &pixel, 0, 1), 0);
  EXPECT_EQ(PCX_SaveRgb(TestFile().c_str(), &pixel, 1, 0), 0);
  EXPECT_EQ(PCX_SaveRgb(TestFile().c_str(), &pixel, 65535, 1), 0);
  EXPECT_EQ(PCX_SaveRgb("no-such-dir/x.pcx", &pixel, 1, 1), 0);
}

}  // namespace
