#include "engine/video_renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QSemaphore>

#include <atomic>

#include "core/utils/log.h"
#include "engine/media_engine.h"
#include "engine/render_context.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace orvane {

namespace {

// How long the UI thread waits for the drawing thread to free the render context.
constexpr int kTearDownWaitMs = 3000;

// A context of its own, current on the drawing thread alone; none where the application has no
// OpenGL (the global share context exists only where it does).
std::unique_ptr<QOpenGLContext> makeContext() {
  const QOpenGLContext* share = QOpenGLContext::globalShareContext();
  if (!share) return nullptr;
  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(share->format());
  if (!context->create()) return nullptr;
  return context;
}

// Whether the context's OpenGL is emulated on the CPU (Mesa's llvmpipe and softpipe, as on a
// machine without a graphics driver). The engine's own software output is far cheaper there: the
// emulated draw of each picture at the view's size and its read-back cost several times the
// software draw straight into the image, and a stream change waited for them.
bool drawsOnCpu(QOpenGLContext& context) {
  const auto* name =
      reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  const QByteArray renderer = QByteArray(name ? name : "").toLower();
  for (const char* cpu : {"llvmpipe", "softpipe", "swr", "software", "gdi generic"}) {
    if (renderer.contains(cpu)) return true;
  }
  return false;
}

}  // namespace

// Lives on the drawing thread: every call of the render context and of the OpenGL context is
// made there.
class VideoRenderer::Worker final : public QObject {
 public:
  explicit Worker(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  // Makes the render context, with OpenGL when `context` is given, works and is not emulated on
  // the CPU, else in software. Returns whether it has one.
  bool setUp(MediaEngine& engine, std::unique_ptr<QOpenGLContext> context,
             QOffscreenSurface* surface) {
    if (context && surface && context->makeCurrent(surface) && drawsOnCpu(*context)) {
      context->doneCurrent();
      context.reset();
    }
    if (context && surface && context->makeCurrent(surface)) {
      gl_ = std::move(context);
      surface_ = surface;
      RenderSetup setup;
      setup.api = RenderSetup::Api::openGl;
      QOpenGLContext* raw = gl_.get();
      setup.glProcAddress = [raw](const char* name) {
        return reinterpret_cast<void*>(raw->getProcAddress(name));
      };
      setup.releaseOnDrawingThread = releaseHook();
      render_ = engine.createRenderContext(setup);
      if (!render_) {
        gl_->doneCurrent();
        gl_.reset();
      }
    }
    if (!render_) {
      RenderSetup setup;
      setup.api = RenderSetup::Api::software;
      setup.releaseOnDrawingThread = releaseHook();
      render_ = engine.createRenderContext(setup);
    }
    if (!render_) return false;
    render_->setUpdateCallback([this] {
      // An engine thread: only queue. The render context is freed before this object goes,
      // after which no callback comes.
      if (!queued_.exchange(true))
        QMetaObject::invokeMethod(this, [this] { draw(false); }, Qt::QueuedConnection);
    });
    return true;
  }

  bool openGl() const { return gl_ != nullptr; }

  void draw(bool force) {
    if (!force) queued_ = false;
    if (!render_ || released_ || (gl_ && !gl_->makeCurrent(surface_))) return;
    // Asking clears the engine's request; a forced draw draws the current picture anyway.
    const bool waiting = render_->frameWaiting();
    if (!waiting && !(force && drawn_)) return;
    QSize size;
    {
      std::lock_guard lock(shared_->mutex);
      size = shared_->target;
    }
    if (size.isEmpty()) return;
    if (gl_) {
      if (!drawOpenGl(size)) return;
    } else {
      render_->renderSoftware(backBuffer(size, QImage::Format_RGB32));
    }
    drawn_ = true;
    std::lock_guard lock(shared_->mutex);
    std::swap(shared_->front, back_);
    ++shared_->frames;
    if (shared_->published) shared_->published();
  }

  // For the engine, when it goes first: the render context is freed here, with the OpenGL
  // context current, and nothing is drawn afterwards. Called on the UI thread, where this object
  // is deleted too once its thread has ended (the context was freed before).
  std::function<void(const std::function<void()>&)> releaseHook() {
    return [self = QPointer<Worker>(this)](const std::function<void()>& release) {
      if (!self) return;
      QMetaObject::invokeMethod(
          self.data(),
          [worker = self.data(), release] {
            if (worker->gl_) worker->gl_->makeCurrent(worker->surface_);
            release();
            worker->released_ = true;
          },
          Qt::QueuedConnection);
    };
  }

  // Frees everything of the drawing thread and hands this object back to `home` for deletion.
  void tearDown(QThread* home) {
    if (gl_) gl_->makeCurrent(surface_);
    render_.reset();
    freeTarget();
    if (gl_) gl_->doneCurrent();
    gl_.reset();
    back_ = QImage();
    moveToThread(home);
  }

 private:
  // The image to draw into: the one the views were given last time, unless a view still holds
  // it (or its size changed).
  QImage& backBuffer(QSize size, QImage::Format format) {
    if (back_.size() != size || back_.format() != format || !back_.isDetached())
      back_ = QImage(size, format);
    return back_;
  }

  // The framebuffer the engine draws into, stored in the order the pixels are read back in
  // (BGRA, the image's RGB32, on desktop OpenGL) so that the read is a plain copy instead of a
  // conversion of every pixel.
  bool ensureTarget(QSize size) {
    if (fbo_ && targetSize_ == size) return true;
    freeTarget();
    QOpenGLFunctions* f = gl_->functions();
    const bool es = gl_->isOpenGLES();
    f->glGenTextures(1, &texture_);
    f->glBindTexture(GL_TEXTURE_2D, texture_);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    f->glTexImage2D(GL_TEXTURE_2D, 0, es ? GL_RGBA : GL_RGBA8, size.width(), size.height(), 0,
                    es ? GL_RGBA : GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    f->glGenFramebuffers(1, &fbo_);
    f->glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const bool complete = f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    f->glBindFramebuffer(GL_FRAMEBUFFER, gl_->defaultFramebufferObject());
    if (!complete) {
      qCWarning(lcPlayer, "the picture's framebuffer of %dx%d is incomplete", size.width(),
                size.height());
      freeTarget();
      return false;
    }
    targetSize_ = size;
    return true;
  }

  void freeTarget() {
    QOpenGLFunctions* f = gl_ ? gl_->functions() : nullptr;
    if (f && fbo_) f->glDeleteFramebuffers(1, &fbo_);
    if (f && texture_) f->glDeleteTextures(1, &texture_);
    fbo_ = 0;
    texture_ = 0;
    targetSize_ = QSize();
  }

  bool drawOpenGl(QSize size) {
    if (!ensureTarget(size)) return false;
    render_->renderOpenGl(fbo_, size);
    // The engine writes the top row first, so the rows come back in the image's order.
    const bool es = gl_->isOpenGLES();
    QImage& image = backBuffer(size, es ? QImage::Format_RGBX8888 : QImage::Format_RGB32);
    QOpenGLFunctions* f = gl_->functions();
    f->glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, size.width(), size.height(), es ? GL_RGBA : GL_BGRA, GL_UNSIGNED_BYTE,
                    image.bits());
    f->glBindFramebuffer(GL_FRAMEBUFFER, gl_->defaultFramebufferObject());
    return true;
  }

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<QOpenGLContext> gl_;
  QOffscreenSurface* surface_ = nullptr;
  GLuint fbo_ = 0;
  GLuint texture_ = 0;
  QSize targetSize_;
  std::unique_ptr<RenderContext> render_;
  QImage back_;
  std::atomic<bool> queued_{false};
  bool drawn_ = false;
  bool released_ = false;
};

VideoRenderer::VideoRenderer(MediaEngine& engine, std::function<void()> published)
    : shared_(std::make_shared<Shared>()),
      thread_(std::make_unique<QThread>()),
      worker_(std::make_unique<Worker>(shared_)) {
  shared_->published = std::move(published);
  thread_->setObjectName(QStringLiteral("video"));
  std::unique_ptr<QOpenGLContext> context = makeContext();
  if (context) {
    // An offscreen surface is made on the UI thread; the context is used on the drawing thread.
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->setFormat(context->format());
    surface_->create();
    if (!surface_->isValid()) {
      context.reset();
      surface_.reset();
    } else {
      context->moveToThread(thread_.get());
    }
  }
  worker_->moveToThread(thread_.get());
  thread_->start();
  Worker* worker = worker_.get();
  QOpenGLContext* handed = context.release();
  // A fresh engine makes its render context at once: this wait is short.
  QMetaObject::invokeMethod(
      worker,
      [&, worker, handed] {
        valid_ = worker->setUp(engine, std::unique_ptr<QOpenGLContext>(handed), surface_.get());
        openGl_ = worker->openGl();
      },
      Qt::BlockingQueuedConnection);
}

VideoRenderer::~VideoRenderer() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->published = nullptr;
  }
  Worker* worker = worker_.get();
  QThread* home = QThread::currentThread();
  auto done = std::make_shared<QSemaphore>();
  QMetaObject::invokeMethod(
      worker,
      [worker, home, done] {
        worker->tearDown(home);
        done->release();
        QThread::currentThread()->quit();
      },
      Qt::QueuedConnection);
  if (!done->tryAcquire(1, kTearDownWaitMs)) {
    // The engine holds the free up (it waits for its own threads): the drawing thread finishes
    // it on its own, and what it needs stays.
    qCWarning(lcPlayer, "the picture output is still letting go of its engine; left to finish");
    (void)worker_.release();
    (void)thread_.release();
    (void)surface_.release();
    return;
  }
  thread_->wait();
  worker_.reset();
  thread_.reset();
  surface_.reset();
}

void VideoRenderer::setTargetSize(QSize size) {
  std::lock_guard lock(shared_->mutex);
  shared_->target = size;
}

void VideoRenderer::redraw() {
  Worker* worker = worker_.get();
  QMetaObject::invokeMethod(worker, [worker] { worker->draw(true); }, Qt::QueuedConnection);
}

QImage VideoRenderer::latest() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->front;
}

quint64 VideoRenderer::frames() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->frames;
}

}  // namespace orvane
