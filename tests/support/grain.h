#pragma once
// A grain picture for tests that compare a screen with a slide pixel for
// pixel: every pixel its own colour, each channel in [lowest, lowest + span).
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <filesystem>

#include "imaging/imaging.h"

namespace orvane::test {

inline void WriteGrain(const std::filesystem::path& file, int width, int height, int lowest, int span) {
  const imaging::Handle buffer = imaging::CreateWorkBuff(width, height, 0, 0);
  QImage image = imaging::WorkBuffImage(buffer);
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return lowest + int((seed >> 8) % std::uint32_t(span));
  };
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int r = next(), g = next(), b = next();
      row[x] = qRgb(r, g, b);
    }
  }
  ASSERT_TRUE(imaging::SaveBitmap(file.string(), buffer));
  imaging::DestroyWorkBuff(buffer);
}

}  // namespace orvane::test
