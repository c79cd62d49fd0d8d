/*
 * Converts between 32-bit pixels and PNG files by way of libpng, with 8-bit RGB rows in between.
 * Each public function opens the file and owns the buffers, then hands the libpng calls to a
 * helper that holds the setjmp. A libpng error runs ErrorFn, which stores the message and jumps
 * back into that helper, so it comes out as a plain false. The caller then destroys the libpng
 * structs on success and failure alike.
 */
#include "png/pngio.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void ErrorFn(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  // Copied before the jump, since control never comes back here; libpng does not allow an error
  // handler to return.
  if (error) *error = message;
  png_longjmp(png, 1);
}

void WarningFn(png_structp, png_const_charp) {}

// The libpng calls of a write to where the io is set, kept apart so that nothing live
// across setjmp changes.
bool EncodeRows(png_structp png, png_infop info, const std::uint32_t* pixels, int width, int height,
                int pitchPixels, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // The pitch counts pixels, not bytes, and is widened first so that the row offset is not
    // computed in int.
    const std::uint32_t* src = pixels + static_cast<size_t>(y) * pitchPixels;
    for (int x = 0; x < width; ++x) {
      // The casts keep the low byte of each shift: 0x00FF8000 gives FF, 80, 00. The top byte is
      // never written.
      row[x * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

// False, with the reason in *err, for a size no picture has.
bool SizeIsGood(int width, int height, int pitchPixels, std::string* err) {
  if (width > 0 && height > 0 && pitchPixels >= width) return true;
  *err = "bad picture size";
  return false;
}

// Encodes the picture through a write struct whose output `setOutput` sets; false with the
// reason in *err.
template <typename SetOutput>
bool Encode(const std::uint32_t* pixels, int width, int height, int pitchPixels, std::string* err,
            SetOutput setOutput) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, err, ErrorFn, WarningFn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    // Serves both failures: with png null it does nothing, with only info missing it frees png.
    png_destroy_write_struct(&png, nullptr);
    *err = "out of memory";
    return false;
  }
  // Owned here, outside the setjmp function, so that a jump skips no destructor and the row is
  // freed normally.
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  setOutput(png);
  const bool ok = EncodeRows(png, info, pixels, width, height, pitchPixels, row.data());
  png_destroy_write_struct(&png, &info);
  return ok;
}

// The libpng calls of a read into 8-bit RGB rows; the size is checked before any row is read.
bool DecodeRows(png_structp png, png_infop info, std::FILE* file, std::vector<png_byte>* image,
                png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // The caller has already read the 8 signature bytes, so libpng must be told to go on after them.
  png_set_sig_bytes(png, 8);
  // At most 32768 each way; a larger header makes png_read_info fail, before the buffer is sized
  // from it.
  png_set_user_limits(png, 1 << 15, 1 << 15);
  png_read_info(png, info);
  // Together these four bring palette, grey, 16-bit and alpha pictures to three 8-bit channels.
  // They must precede png_read_update_info, which makes the getters below report the converted
  // layout.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_channels(png, info) != 3 || png_get_bit_depth(png, info) != 8) {
    png_error(png, "unsupported PNG layout");
  }
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  image->resize(static_cast<size_t>(*width) * *height * 3);
  // An interlaced picture takes several passes over the same rows, each filling in more pixels, so
  // the buffer must persist between them.
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < *height; ++y) {
      png_read_row(png, image->data() + static_cast<size_t>(y) * *width * 3, nullptr);
    }
  }
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool PNG_WritePixels(const std::string& path, const std::uint32_t* pixels, int width, int height,
                     int pitchPixels, std::string* error) {
  std::string scratch;
  std::string* const err = error ? error : &scratch;
  if (!SizeIsGood(width, height, pitchPixels, err)) return false;
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *err = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = Encode(pixels, width, height, pitchPixels, err,
                         [&file](png_structp png) { png_init_io(png, file.get()); });
  // Buffered bytes may fail only now, and the closer ignores what fclose returns.
  if (ok && std::fflush(file.get()) != 0) {
    *err = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return ok;
}

bool PNG_ReadPixels(const std::string& path, std::vector<std::uint32_t>* pixels, int* width,
                    int* height, std::string* error) {
  std::string scratch;
  std::string* const err = error ? error : &scratch;
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *err = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    *err = path + " is not a PNG file";
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, err, ErrorFn, WarningFn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *err = "out of memory";
    return false;
  }
  std::vector<png_byte> image;
  png_uint_32 w = 0;
  png_uint_32 h = 0;
  const bool ok = DecodeRows(png, info, file.get(), &image, &w, &h);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    *err = path + ": " + *err;
    return false;
  }
  // Reached only after a full decode, so a failed read leaves the caller's pixels and size
  // untouched.
  pixels->resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < pixels->size(); ++i) {
    (*pixels)[i] = static_cast<std::uint32_t>(image[i * 3]) << 16 |
                   static_cast<std::uint32_t>(image[i * 3 + 1]) << 8 | image[i * 3 + 2];
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}
