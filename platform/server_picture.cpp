/*
 * Keeps a pixmap on the X server beside a Qt window and fills it from a QImage through one
 * shared-memory segment, so that later copies into the window are made by the server. ForWindow
 * checks the window's visual and MIT-SHM 1.2, maps a memfd band, attaches it as a segment and
 * makes a graphics context; any failure returns null, and the Connection's destructor frees what
 * was already made. Load makes the pixmap at the requested size and sends rows through the band,
 * waiting on a round trip before each refill while an earlier put may still read it. Show issues
 * CopyArea requests from the pixmap, and Release gives back the pixmap and the band's pages until
 * the next Load.
 */
#include "platform/server_picture.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace orvane::platform {

namespace {

// Depth of the pixmap and of every put; PlainXrgbWindow requires it to be stored as 32 bits per
// pixel.
constexpr std::uint8_t kDepth = 24;

// The visual of the window, if it is 24-bit TrueColor with 8-bit red, green
// and blue in the low three bytes of a 32-bit pixel (QImage::Format_RGB32).
bool PlainXrgbWindow(xcb_connection_t* c, xcb_window_t window) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  // A Format_RGB32 pixel sits in memory as the server reads it only when both the server's image
  // order and this machine are little-endian.
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || std::endian::native != std::endian::little)
    return false;
  bool thirtyTwoBits = false;
  // The last depth-24 format listed decides: its pixels must be 32 bits, so an image row goes to
  // the server byte for byte.
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
    if (f.data->depth == kDepth) thirtyTwoBits = f.data->bits_per_pixel == 32;
  if (!thirtyTwoBits) return false;

  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  if (!attributes) return false;
  const xcb_visualid_t visual = attributes->visual;
  std::free(attributes);
  // The window's visual is looked up in every screen's allowed depths, and the first match
  // decides.
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
        if (v.data->visual_id == visual)
          return d.data->depth == kDepth && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                 v.data->red_mask == 0xFF0000u && v.data->green_mask == 0xFF00u &&
                 v.data->blue_mask == 0xFFu;
  return false;
}

// MIT-SHM 1.2 or later: segments passed as file descriptors.
bool HasShmFd(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  if (!shm || !shm->present) return false;
  xcb_shm_query_version_reply_t* version =
      xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
  if (!version) return false;
  // For example, 1.1 gives false, while 1.2 and 2.0 give true.
  const bool fd = version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2);
  std::free(version);
  return fd;
}

// True when the checked request went through.
bool Succeeded(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  // xcb_request_check waits for a round trip, so it is used only for the requests whose failure
  // must be known at once.
  xcb_generic_error_t* error = xcb_request_check(c, cookie);
  if (!error) return true;
  std::free(error);
  return false;
}

}  // namespace

// Qt's own connection: requests on it keep their order with the window's
// paints, and the server's resources go with the program.
struct ServerPicture::Connection {
  xcb_connection_t* c = nullptr;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  xcb_pixmap_t pixmap = 0;
  xcb_shm_seg_t segment = 0;
  std::uint8_t* band = nullptr;
  bool bandPending = false;  // a request of the server's may still read the band

  // Requests are sent only on a healthy connection, and the connection itself is left open; the
  // band is unmapped in either case.
  ~Connection() {
    if (c && !xcb_connection_has_error(c)) {
      if (segment) xcb_shm_detach(c, segment);
      if (pixmap) xcb_free_pixmap(c, pixmap);
      if (gc) xcb_free_gc(c, gc);
      xcb_flush(c);
    }
    if (band) ::munmap(band, kBandBytes);
  }
};

std::unique_ptr<ServerPicture> ServerPicture::ForWindow(QWindow* window) {
  if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || xcb_connection_has_error(c)) return nullptr;
  auto x = std::make_unique<Connection>();
  x->c = c;
  x->window = xcb_window_t(window->winId());
  // Nothing is allocated yet, so the early return frees nothing on the server.
  if (!PlainXrgbWindow(c, x->window) || !HasShmFd(c)) return nullptr;

  const int fd = ::memfd_create("orvane-slide-band", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (::ftruncate(fd, off_t(kBandBytes)) != 0) {
    ::close(fd);
    return nullptr;
  }
  // MAP_SHARED makes this process's writes visible through the server's mapping of the same memfd.
  void* band = ::mmap(nullptr, kBandBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (band == MAP_FAILED) {
    ::close(fd);
    return nullptr;
  }
  x->band = static_cast<std::uint8_t*>(band);
  x->segment = xcb_generate_id(c);
  // The request takes the descriptor and closes it once sent.
  if (!Succeeded(c, xcb_shm_attach_fd_checked(c, x->segment, fd, 1))) {
    // Zeroed so that the destructor does not detach a segment the server never attached; it still
    // unmaps the band.
    x->segment = 0;
    return nullptr;
  }
  x->gc = xcb_generate_id(c);
  // No GraphicsExpose or NoExpose events for the copies: the picture is whole.
  const std::uint32_t noExposures = 0;
  if (!Succeeded(c, xcb_create_gc_checked(c, x->gc, x->window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures))) {
    x->gc = 0;
    return nullptr;
  }
  return std::unique_ptr<ServerPicture>(new ServerPicture(std::move(x)));
}

ServerPicture::ServerPicture(std::unique_ptr<Connection> connection) : x_(std::move(connection)) {}

ServerPicture::~ServerPicture() = default;

quintptr ServerPicture::Window() const { return x_->window; }

void ServerPicture::WaitForBand() {
  if (!x_->bandPending) return;
  // The server answers in order: once this is answered, the puts before it are done.
  std::free(xcb_get_input_focus_reply(x_->c, xcb_get_input_focus(x_->c), nullptr));
  x_->bandPending = false;
}

bool ServerPicture::Load(const QImage& image, QRect part, QPoint at, QSize size) {
  xcb_connection_t* c = x_->c;
  if (xcb_connection_has_error(c) || image.format() != QImage::Format_RGB32 || size.isEmpty() ||
      size.width() > 32767 || size.height() > 32767)
    return false;
  // size_ is cleared before the pixmap is made, so a refused pixmap leaves no stale size for Show
  // to clip against.
  if (size != size_ || !x_->pixmap) {
    if (x_->pixmap) xcb_free_pixmap(c, x_->pixmap);
    size_ = QSize();
    x_->pixmap = xcb_generate_id(c);
    if (!Succeeded(c, xcb_create_pixmap_checked(c, kDepth, x_->pixmap, x_->window,
                                                std::uint16_t(size.width()), std::uint16_t(size.height())))) {
      x_->pixmap = 0;
      return false;
    }
    size_ = size;
  }
  // The part inside the image, and of that what lands inside the picture.
  const QRect inImage = part.intersected(image.rect());
  // For example, a part at (100, 50) placed at (0, 0) gives a shift of (-100, -50), so image pixel
  // (100, 50) lands at picture pixel (0, 0).
  const QPoint shift = at - part.topLeft();  // from the image's pixels to the picture's
  const QRect placed = inImage.translated(shift).intersected(QRect(QPoint(), size));
  if (placed.isEmpty()) return true;
  // The clipped area mapped back into the image: the first image pixel to send.
  const QPoint from = placed.topLeft() - shift;

  const std::size_t rowBytes = std::size_t(placed.width()) * 4;
  // Rows per band: a width of 3840 gives 15360 bytes a row and 273 rows of 4 MiB. Any width up to
  // 32767 fits one row, and the max keeps the count at least 1.
  const int bandRows = int(std::max<std::size_t>(1, kBandBytes / rowBytes));
  for (int y = 0; y < placed.height(); y += bandRows) {
    const int rows = std::min(bandRows, placed.height() - y);
    // The band is rewritten only after the server has read the previous put from it.
    WaitForBand();
    for (int k = 0; k < rows; ++k)
      std::memcpy(x_->band + std::size_t(k) * rowBytes, image.constScanLine(from.y() + y + k) + from.x() * 4,
                  rowBytes);
    // The band is read from its start as a packed image of rows × width pixels and placed at the
    // band's first row inside the picture.
    xcb_shm_put_image(c, x_->pixmap, x_->gc, std::uint16_t(placed.width()), std::uint16_t(rows), 0, 0,
                      std::uint16_t(placed.width()), std::uint16_t(rows), std::int16_t(placed.x()),
                      std::int16_t(placed.y() + y), kDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, x_->segment, 0);
    x_->bandPending = true;
  }
  // bandPending stays set, so the next write to the band waits for these puts.
  xcb_flush(c);
  return !xcb_connection_has_error(c);
}

void ServerPicture::Release() {
  xcb_connection_t* c = x_->c;
  if (xcb_connection_has_error(c)) return;
  WaitForBand();
  ::madvise(x_->band, kBandBytes, MADV_REMOVE);
  if (x_->pixmap) {
    xcb_free_pixmap(c, x_->pixmap);
    x_->pixmap = 0;
    size_ = QSize();
    xcb_flush(c);
  }
}

void ServerPicture::Show(const QRect* rects, std::size_t count, QPoint offset) {
  xcb_connection_t* c = x_->c;
  if (!x_->pixmap || xcb_connection_has_error(c)) return;
  for (std::size_t i = 0; i < count; ++i) {
    // Each rectangle is clipped to the picture, and only the destination is shifted by offset.
    const QRect r = rects[i].intersected(QRect(QPoint(), size_));
    if (r.isEmpty()) continue;
    xcb_copy_area(c, x_->pixmap, x_->window, x_->gc, std::int16_t(r.x()), std::int16_t(r.y()),
                  std::int16_t(r.x() + offset.x()), std::int16_t(r.y() + offset.y()),
                  std::uint16_t(r.width()), std::uint16_t(r.height()));
  }
  xcb_flush(c);
}

}  // namespace orvane::platform
