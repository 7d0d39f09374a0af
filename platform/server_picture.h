#pragma once
// A picture kept by the X server beside one of our windows, copied into the
// window by the server itself a rectangle at a time. The slide show loads each
// slide into one once and shows every transition step as a few CopyArea
// requests: a step of narrow columns otherwise walks down two or three
// frame-sized grids in this process, a cold cache line and page per row of
// each, every 13 ms.
//
// Only on X11, for a window of a 24-bit TrueColor visual whose pixels are
// 32-bit XRGB in this machine's byte order (QImage::Format_RGB32), through
// MIT-SHM 1.2 (a memfd passed to the server). Anywhere else there is none and
// the caller paints through Qt as before.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <memory>

class QWindow;

namespace orvane::platform {

class ServerPicture {
 public:
  // Null where the window cannot have one: not an X11 window, another visual,
  // no MIT-SHM 1.2, or the server refused a resource.
  static std::unique_ptr<ServerPicture> ForWindow(QWindow* window);
  ~ServerPicture();
  ServerPicture(const ServerPicture&) = delete;
  ServerPicture& operator=(const ServerPicture&) = delete;

  // Makes the server's picture `size` large and puts the pixels of `part` of
  // `image` (Format_RGB32) at `at` in it; what lies outside the image or the
  // picture is left out, and the rest of the picture is undefined. The pixels
  // go through a shared band of at most kBandBytes, a few requests a band.
  // False when the server refused the picture or the connection failed.
  bool Load(const QImage& image, QRect part, QPoint at, QSize size);
  // Copies rectangles of the picture into the window, each to its own place
  // shifted by `offset` (window device pixels), and sends the requests.
  void Show(const QRect* rects, std::size_t count, QPoint offset);
  // Gives the server's picture and the band's pages back (the server frees
  // the picture once the copies sent before are made); the next Load makes
  // them anew. Between transitions neither is needed, and a frame held by
  // the server is a frame of the machine's memory all the same.
  void Release();
  // The native window it draws into.
  quintptr Window() const;

  static constexpr std::size_t kBandBytes = std::size_t(4) << 20;

 private:
  struct Connection;
  explicit ServerPicture(std::unique_ptr<Connection> connection);
  // Waits until the server has read the band the last request put.
  void WaitForBand();

  std::unique_ptr<Connection> x_;
  QSize size_;
};

}  // namespace orvane::platform
