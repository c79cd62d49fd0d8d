// The streaming PNG writer, read back by libpng: the pixels of pictures of several shapes,
// rows asked for once each and in order, the file's bytes handed on whatever the sink's
// answer, and the sizes and stops it must refuse.
#include "platform/kit/png_write.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "png/pngio.h"

namespace {

// Pixels that differ from their neighbours, and rows that compress badly, so that the
// compressed data spans several chunks.
std::uint32_t PixelAt(int x, int y) {
  const auto v = static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u);
  return v & 0x00FFFFFFu;
}

// Writes a picture to a file of the test's and reads it back.
std::vector<std::uint32_t> RoundTrip(plat::PngWriter& writer, int width, int height,
                                     std::vector<int>* asked = nullptr) {
  std::vector<std::uint8_t> bytes;
  const plat::PngWriteResult result = writer.Write(
      width, height,
      [&](int y, std::uint32_t* out) {
        if (asked != nullptr) asked->push_back(y);
        for (int x = 0; x < width; ++x) out[x] = PixelAt(x, y);
      },
      [&](const std::uint8_t* data, std::size_t count) {
        bytes.insert(bytes.end(), data, data + count);
        return true;
      });
  EXPECT_EQ(result.status, plat::PngWriteStatus::kWritten);
  const std::string path =
      std::string(FFX_TEST_WORK_DIR) + "/png_write_test_" + std::to_string(getpid()) + ".png";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return {};
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  std::vector<std::uint32_t> pixels;
  int readWidth = 0;
  int readHeight = 0;
  std::string error;
  EXPECT_TRUE(PNG_ReadPixels(path, &pixels, &readWidth, &readHeight, &error)) << error;
  std::remove(path.c_str());
  EXPECT_EQ(readWidth, width);
  EXPECT_EQ(readHeight, height);
  return pixels;
}

TEST(PngWriter, WritesEveryPixelAsLibpngReadsItBack) {
  plat::PngWriter writer(1024);
  ASSERT_TRUE(writer.Ready());
  const struct {
    int width, height;
  } sizes[] = {{1, 1}, {320, 240}, {1024, 3}, {7, 600}, {1024, 200}};
  // One writer for every file: nothing of one is left in the next.
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    std::vector<int> asked;
    const std::vector<std::uint32_t> pixels = RoundTrip(writer, size.width, size.height, &asked);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size.width) * size.height);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        ASSERT_EQ(pixels[static_cast<std::size_t>(y) * size.width + x], PixelAt(x, y))
            << x << ", " << y;
      }
    }
    std::vector<int> inOrder;
    for (int y = 0; y < size.height; ++y) inOrder.push_back(y);
    EXPECT_EQ(asked, inOrder);
  }
}

TEST(PngWriter, RefusesSizesItCannotHoldAndEndsWhenTheSinkOrTheStopSays) {
  plat::PngWriter writer(64);
  int rows = 0;
  const plat::PngRowSource count = [&rows](int, std::uint32_t* out) {
    ++rows;
    out[0] = 0;
  };
  const plat::PngSink keep = [](const std::uint8_t*, std::size_t) { return true; };
  for (const int width : {0, -1, 65}) {
    EXPECT_EQ(writer.Write(width, 10, count, keep).status, plat::PngWriteStatus::kTooLarge);
  }
  EXPECT_EQ(writer.Write(10, 0, count, keep).status, plat::PngWriteStatus::kTooLarge);
  EXPECT_EQ(rows, 0) << "rows asked for a picture it refused";

  // The sink refuses the first bytes, then those of the third chunk.
  int calls = 0;
  const auto refuseAt = [&calls](int at) {
    return [&calls, at](const std::uint8_t*, std::size_t) { return ++calls < at; };
  };
  EXPECT_EQ(writer.Write(64, 64, count, refuseAt(1)).status, plat::PngWriteStatus::kSinkRefused);
  calls = 0;
  EXPECT_EQ(writer.Write(64, 64, count, refuseAt(7)).status, plat::PngWriteStatus::kSinkRefused);
  EXPECT_EQ(calls, 7) << "bytes handed on after the sink said no";

  rows = 0;
  EXPECT_EQ(writer.Write(64, 64, count, keep, [&rows] { return rows == 5; }).status,
            plat::PngWriteStatus::kStopped);
  EXPECT_EQ(rows, 5);
  // And the writer is whole again for the next file.
  EXPECT_EQ(RoundTrip(writer, 64, 2).size(), 128u);
}

}  // namespace
