// The show on a real X server, where each transition step is the server's copy
// from the slide it was given: a step of column blinds puts only the slide's
// own pixels on the screen, in their places; the finished transition leaves
// the whole slide there, at 100 %, 200 % and 150 %; and a window that was over
// the show and goes leaves the slide behind it, not what Qt's backing store
// held before the steps. The slide is a grain picture of the screen's size, so
// every pixel differs from its neighbours. Needs Xvfb (xrdb for 200 %).
#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "core/Utils.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "tests/support/grain.h"
#include "tests/support/testenv.h"
#include "tests/support/xvfb.h"

namespace pf = orvane::platform;
namespace fs = std::filesystem;

namespace {

using orvane::test::WaitFor;
using namespace std::chrono_literals;

// A client of the test's own on the server: the screen's pixels, and a window
// of its own put over the show and taken away.
class Client {
 public:
  explicit Client(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  }
  ~Client() { xcb_disconnect(c_); }
  bool Connected() const { return screen_ != nullptr; }

  QImage Screen() const {
    const int w = screen_->width_in_pixels, h = screen_->height_in_pixels;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, 0, 0, std::uint16_t(w), std::uint16_t(h), ~0u),
        nullptr);
    if (!reply) return {};
    QImage image(w, h, QImage::Format_RGB32);
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
    if (xcb_get_image_data_length(reply) == w * h * 4) {
      for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | data[std::size_t(y) * w + x];
      }
    } else {
      image = QImage();
    }
    std::free(reply);
    return image;
  }

  // Maps a window over the given area, waits until the server has drawn it,
  // then destroys it: what was under it is exposed.
  void CoverAndUncover(int x, int y, int width, int height) {
    const xcb_window_t window = xcb_generate_id(c_);
    const std::uint32_t values[] = {screen_->white_pixel, 1};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen_->root, std::int16_t(x), std::int16_t(y),
                      std::uint16_t(width), std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c_, window);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    // The window is on the screen: the centre of its area is white.
    WaitFor([&] { return Screen().pixel(x + width / 2, y + height / 2) == 0xFFFFFFFFu; }, 5000ms, 20ms);
    xcb_destroy_window(c_, window);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }

 private:
  xcb_connection_t* c_;
  xcb_screen_t* screen_ = nullptr;
};

// Pixels of `shown` that are neither the slide's nor black (the screen before
// the first slide).
int Misplaced(const QImage& shown, const QImage& slide) {
  int wrong = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb p = shown.pixel(x, y);
      if (p != slide.pixel(x, y) && p != 0xFF000000u) ++wrong;
    }
  return wrong;
}

int Differing(const QImage& shown, const QImage& slide) {
  int wrong = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) wrong += shown.pixel(x, y) != slide.pixel(x, y);
  return wrong;
}

struct Scale {
  const char* name;
  int width, height;       // the server's screen
  const char* resources;   // X resources merged before the show
  const char* scaleFactor; // QT_SCALE_FACTOR, empty for none
};

void PrintTo(const Scale& scale, std::ostream* out) { *out << scale.name; }

class ServerSlide : public ::testing::TestWithParam<Scale> {};

TEST_P(ServerSlide, ColumnBlindsShowTheSlideAndAnExposeDoesNotBringBackOldPixels) {
  const Scale& scale = GetParam();
  for (const char* tool : {"Xvfb", "xrdb"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
  const fs::path root = orvane::test::MakeTempDir("program");
  ASSERT_TRUE(pf::RegSetValue(pf::Hive::LocalMachine, orvane::core::kProgramPathKey, "", root.string() + "/"));
  const fs::path set = root / "Grain";
  orvane::test::WriteFile(set / "images.ini", "[SetDescriptions]\r\nGrain=Grain/\r\n\r\n[Grain]\r\nGrain=grain.bmp\r\n");
  orvane::test::WriteFile(set / "company.ini", "[TitlePage]\r\nuserControl=1\r\n[Sound]\r\nHasSound=0\r\n");
  // Never black, which the screen is before the first slide.
  orvane::test::WriteGrain(set / "grain.bmp", scale.width, scale.height, 20, 200);
  const std::string settings = pf::LocalAppDataFolder();
  // Column blinds, then the slide for ten minutes: no panel, title, calendar or sound.
  orvane::test::WriteFile(settings + "ScreenSaver.ini",
                          "[ScreenSaver]\r\nSetup=1\r\n"
                          "[PrefsSS]\r\nchange=600s\r\nRandom=0\r\nCurrentSet=Grain\r\nstretch=1\r\nsound=0\r\n"
                          "[transition]\r\ndefaultTransition=2\r\n[CalendarSS]\r\nenable=0\r\n"
                          "[InfoPanel]\r\nshowText=0\r\nshowTitle=0\r\n[Panoramic]\r\nenable=0\r\n");

  orvane::test::Xvfb server(scale.width, scale.height);
  ASSERT_TRUE(server.Running()) << "Xvfb did not start";
  if (*scale.resources) {
    ASSERT_TRUE(server.MergeResources(scale.resources));
  }
  Client client(server.Display());
  ASSERT_TRUE(client.Connected());

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(server.Display()));
  env.remove("QT_QPA_PLATFORM");
  env.remove("QT_SCALE_FACTOR");
  if (*scale.scaleFactor) env.insert("QT_SCALE_FACTOR", scale.scaleFactor);
  const fs::path trace = orvane::test::TempRoot() / "trace.txt";
  env.insert("ORVANE_TRACE", QString::fromStdString(trace.string()));
  QProcess show;
  show.setProcessEnvironment(env);
  show.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  show.start(QString::fromStdString(orvane::test::OrvaneExe().string()), {"/s"});
  ASSERT_TRUE(show.waitForStarted(10000));
  struct Ender {
    QProcess& show;
    ~Ender() {
      kill(pid_t(show.processId()), SIGTERM);
      show.waitForFinished(30000);
    }
  } ender{show};

  // The screen while the steps run: each pixel the slide's or still black.
  // The slide is read as soon as it is prepared (ssprep.bmp, kept until the next).
  const fs::path prepared = fs::path(settings) / "ssprep.bmp";
  QImage slide;
  int steps = 0;
  const bool finished = WaitFor([&] {
    const std::string events = orvane::test::ReadFile(trace);
    if (events.find("transstart ") == std::string::npos) return false;
    if (slide.isNull()) slide = QImage(QString::fromStdString(prepared.string())).convertToFormat(QImage::Format_RGB32);
    const bool done = events.find("trans ") != std::string::npos;
    const QImage shown = client.Screen();
    if (!done && !shown.isNull() && !slide.isNull()) {
      ++steps;
      EXPECT_EQ(Misplaced(shown, slide), 0) << "a step put pixels that are not the slide's";
    }
    return done;
  }, 60000ms, 10ms);
  ASSERT_TRUE(finished) << "no transition finished";
  ASSERT_EQ(slide.size(), QSize(scale.width, scale.height)) << "the slide is not in device pixels";
  RecordProperty("screens_during_the_steps", steps);
  EXPECT_TRUE(WaitFor([&] { return Differing(client.Screen(), slide) == 0; }, 5000ms, 50ms))
      << Differing(client.Screen(), slide) << " pixels are not the slide's after the transition";

  // A window over the middle of the show goes: the slide is there again.
  client.CoverAndUncover(scale.width / 4, scale.height / 4, scale.width / 2, scale.height / 2);
  EXPECT_TRUE(WaitFor([&] { return Differing(client.Screen(), slide) == 0; }, 10000ms, 50ms))
      << Differing(client.Screen(), slide) << " pixels are not the slide's after an expose";
}

INSTANTIATE_TEST_SUITE_P(Scales, ServerSlide,
                         ::testing::Values(Scale{"At100", 1024, 768, "", ""},
                                           Scale{"At200", 2048, 1536, "Xft.dpi: 192\n", ""},
                                           Scale{"At150", 1536, 1152, "", "1.5"}),
                         [](const ::testing::TestParamInfo<Scale>& info) { return info.param.name; });

}  // namespace
