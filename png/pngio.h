// Reading and writing PNG pictures of 0x00RRGGBB pixels, for the tools, tests and the
// capture back end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes width x height pixels, rows `pitchPixels` apart, as an 8-bit RGB PNG.
// On failure returns false and says why in *error.
bool PNG_WritePixels(const std::string& path, const std::uint32_t* pixels, int width, int height,
                     int pitchPixels, std::string* error);

// Reads a PNG of any colour type into packed 0x00RRGGBB pixels (alpha is dropped).
bool PNG_ReadPixels(const std::string& path, std::vector<std::uint32_t>* pixels, int* width,
                    int* height, std::string* error);
