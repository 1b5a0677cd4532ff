// pending_work_test.cpp: work put off on a surface's memory (the software
// device's deferred Clear): which calls run it, that it runs once and before
// the call touches the memory, that it may use the surface itself, and when a
// surface refuses it; and a neighbour's own loss of a surface (SurfaceLoss),
// which loses its chain until Restore tells the neighbour.
#include "ddraw_test_support.h"

namespace {

// The value is non-zero, so it differs from a fresh surface, and its top byte, unused in X8R8G8B8,
// is 0.
constexpr DWORD kMarker = 0x00C0FFEE;
constexpr DWORD kSide = 8;

// Pending work that paints its surface with kMarker through Lock, as a
// neighbour writing the memory would (the hook is gone by then, or the Lock
// would run it again).
struct Painter {
  IDirectDrawSurface7* surface = nullptr;
  int runs = 0;
  // Starts as a failure, so finding DD_OK proves that Run got as far as Lock and was let in.
  HRESULT lockResult = E_FAIL;

  // Static because the hook is a plain function pointer plus a context pointer. The Painter must
  // outlive any work it has pending, since self is used whenever the surface decides to run it.
  static void Run(void* self) {
    auto* p = static_cast<Painter*>(self);
    ++p->runs;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    p->lockResult = p->surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
    if (FAILED(p->lockResult)) return;
    // lPitch is in bytes, so the row offset is added to a BYTE pointer before the cast to DWORD.
    for (DWORD y = 0; y < d.dwHeight; ++y)
      for (DWORD x = 0; x < d.dwWidth; ++x)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(d.lpSurface) + std::ptrdiff_t(y) * d.lPitch)[x] = kMarker;
    p->surface->Unlock(nullptr);
  }
  // Returns false when the surface refuses. Passing this as the context also identifies the owner,
  // which is how ClearSurfacePendingWork tells one painter's work from another's.
  bool Pend() { return SetSurfacePendingWork(surface, &Run, this); }
};

class PendingWorkTest : public DirectDrawTest {
 protected:
  IDirectDrawSurface7* Plain() { return Create(DescribeOf(PixelFormatId::X8R8G8B8, kSide, kSide)); }
};

TEST_F(PendingWorkTest, LockRunsItOnceBeforeHandingOutTheMemory) {
  Painter painter{Plain()};
  ASSERT_TRUE(painter.Pend());
  EXPECT_EQ(painter.runs, 0) << "put off, not done";
  // PixelAt does not trigger the work: it still reads 0, and the count reaches only 1 after the
  // Lock below.
  EXPECT_EQ(PixelAt(painter.surface, 3, 3), 0u);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  ASSERT_EQ(painter.surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(painter.runs, 1);
  EXPECT_EQ(painter.lockResult, DD_OK) << "the work may lock the surface itself";
  EXPECT_EQ(static_cast<const DWORD*>(d.lpSurface)[0], kMarker);
  ASSERT_EQ(painter.surface->Unlock(nullptr), DD_OK);
  ASSERT_EQ(painter.surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(painter.runs, 1) << "forgotten once run";
  painter.surface->Unlock(nullptr);
  painter.surface->Release();
}

TEST_F(PendingWorkTest, BltRunsItOnEitherSide) {
  Painter source{Plain()}, target{Plain()};
  IDirectDrawSurface7* copy = Plain();
  ASSERT_TRUE(source.Pend());
  ASSERT_EQ(copy->Blt(nullptr, source.surface, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(source.runs, 1);
  EXPECT_EQ(PixelAt(copy, 7, 7), kMarker) << "the copy has what the work wrote";

  // As the destination: the work comes before the fill, which stays on top.
  ASSERT_TRUE(target.Pend());
  // The fill covers columns and rows 0 and 1. If the work ran after it, pixel (1, 1) would hold
  // the marker instead of the fill colour.
  RECT part{0, 0, 2, 2};
  ASSERT_EQ(Fill(target.surface, 0x00123456, &part), DD_OK);
  EXPECT_EQ(target.runs, 1);
  EXPECT_EQ(PixelAt(target.surface, 1, 1), 0x00123456u);
  EXPECT_EQ(PixelAt(target.surface, 5, 5), kMarker);
  copy->Release();
  source.surface->Release();
  target.surface->Release();
}

TEST_F(PendingWorkTest, GetDCRunsIt) {
  Painter painter{Plain()};
  ASSERT_TRUE(painter.Pend());
  HDC dc = nullptr;
  ASSERT_EQ(painter.surface->GetDC(&dc), DD_OK);
  EXPECT_EQ(painter.runs, 1);
  EXPECT_EQ(painter.lockResult, DD_OK) << "run before the context made the surface busy";
  EXPECT_FALSE(SetSurfacePendingWork(painter.surface, &Painter::Run, &painter)) << "refused while the context is out";
  ASSERT_EQ(painter.surface->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(PixelAt(painter.surface, 0, 0), kMarker);
  painter.surface->Release();
}

TEST_F(PendingWorkTest, RefusedWhileLockedOrForSurfacesNotOurs) {
  Painter painter{Plain()};
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  ASSERT_EQ(painter.surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_FALSE(painter.Pend()) << "whoever holds the lock may be reading: the work must be done now";
  painter.surface->Unlock(nullptr);
  EXPECT_TRUE(painter.Pend());
  EXPECT_FALSE(SetSurfacePendingWork(nullptr, &Painter::Run, &painter));
  EXPECT_FALSE(SetSurfacePendingWork(painter.surface, nullptr, &painter));
  painter.surface->Release();
  // A count of exactly 1 also shows that the two refused calls above neither ran nor dropped the
  // work already pending.
  EXPECT_EQ(painter.runs, 1) << "the final release ran it";
}

TEST_F(PendingWorkTest, OneHookPerSurfaceAndClearingTakesOnlyOwnWork) {
  IDirectDrawSurface7* surface = Plain();
  // Both painters share the function Run, so only the context pointer sets their work apart.
  Painter first{surface}, second{surface};
  ASSERT_TRUE(first.Pend());
  ASSERT_TRUE(first.Pend());
  EXPECT_EQ(first.runs, 0) << "the same work again is the same hook";
  ASSERT_TRUE(second.Pend());
  EXPECT_EQ(first.runs, 1) << "replaced work is done first, not lost";
  // The surface now holds second's work, so a clear naming first finds nothing of its own to
  // remove.
  ClearSurfacePendingWork(surface, &first);
  RunSurfacePendingWork(surface);
  EXPECT_EQ(second.runs, 1) << "another context's clear leaves it";
  ASSERT_TRUE(second.Pend());
  // Clearing discards the work without running it, so second.runs stays at 1 from the earlier run.
  ClearSurfacePendingWork(surface, &second);
  RunSurfacePendingWork(surface);
  EXPECT_EQ(second.runs, 1) << "its owner took it back";
  surface->Release();
}

TEST_F(PendingWorkTest, FinalReleaseRunsItWhileTheMemoryIsThere) {
  IDirectDrawSurface7* surface = Plain();
  struct Probe {
    IDirectDrawSurface7* surface;
    int runs = 0;
    bool memory = false;
  } probe{surface};
  ASSERT_TRUE(SetSurfacePendingWork(
      surface,
      [](void* self) {
        auto* p = static_cast<Probe*>(self);
        ++p->runs;
        SurfaceMemory m{};
        p->memory = GetSurfaceMemory(p->surface, m) && m.bits != nullptr;
      },
      &probe));
  // The count goes from 1 to 2 and back to 1, so the work must stay pending until the second
  // Release.
  surface->AddRef();
  surface->Release();
  EXPECT_EQ(probe.runs, 0) << "not the final release";
  surface->Release();
  EXPECT_EQ(probe.runs, 1);
  EXPECT_TRUE(probe.memory);
}

TEST_F(PendingWorkTest, RestoreAndRestoreAllSurfacesRunIt) {
  Painter one{Plain()}, two{Plain()};
  ASSERT_TRUE(one.Pend());
  ASSERT_TRUE(two.Pend());
  // Restore on one surface runs only that surface's work; two stays pending until
  // RestoreAllSurfaces reaches it.
  ASSERT_EQ(one.surface->Restore(), DD_OK);
  EXPECT_EQ(one.runs, 1);
  EXPECT_EQ(two.runs, 0);
  ASSERT_EQ(dd_->RestoreAllSurfaces(), DD_OK);
  EXPECT_EQ(two.runs, 1);
  one.surface->Release();
  two.surface->Release();
}

// The desktop has the size and depth of the mode opened below, so a screen pixel maps directly to
// the same surface pixel.
class PendingWorkFlipTest : public DirectDrawTest {
 protected:
  PendingWorkFlipTest() : DirectDrawTest(OffscreenDisplayConfig{64, 48, 32, 0}) {}
};

TEST_F(PendingWorkFlipTest, FlipRunsItOnEitherBufferAndEndingTheChainRunsTheBackBuffers) {
  IDirectDrawSurface7 *front = nullptr, *back = nullptr;
  OpenFullScreen(64, 48, 32, &front, &back);
  Painter onBack{back};
  ASSERT_TRUE(onBack.Pend());
  // The work must run before the buffers trade places. Run later, its Lock through back would
  // paint the memory that had just left the screen, and the marker would not be shown.
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(onBack.runs, 1);
  EXPECT_EQ(display_.ScreenPixel(10, 10), kMarker) << "what the work wrote was flipped onto the screen";

  Painter onFront{front};
  ASSERT_TRUE(onFront.Pend());
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(onFront.runs, 1);
  EXPECT_EQ(PixelAt(back, 3, 3), kMarker) << "done on the front before it became the back buffer";

  // The back buffer still referenced when the chain ends loses its memory:
  // the work is run before that.
  onBack.runs = 0;
  // The count was reset, so the 1 expected below belongs to this run alone.
  ASSERT_TRUE(onBack.Pend());
  // Releasing the front ends the chain although the test still holds back. The back interface
  // stays callable, refuses new work and still needs its own Release.
  front->Release();
  EXPECT_EQ(onBack.runs, 1);
  EXPECT_EQ(onBack.lockResult, DD_OK);
  EXPECT_FALSE(onBack.Pend()) << "a dead surface takes no work";
  back->Release();
}

}  // namespace

// A back buffer's presenter, as the hardware device is one: it keeps its
// drawing as pending work on the back buffer (a Painter), and when it shows
// the frame itself it drops that work and puts work on the front that
// makes the front's memory read as the frame shown.
struct Presenter {
  Painter* work = nullptr;            // its pending work on the back buffer
  Painter* shown = nullptr;           // its work on the front, once it has shown a frame
  bool answer = true;                 // what it answers Flip
  int calls = 0;
  IDirectDrawSurface7* front = nullptr;
  unsigned long window = 0;
  int workRunsWhenCalled = -1;        // the work's runs at the call: it must come first

  static bool Present(void* self, IDirectDrawSurface7* front, const HostNativeWindow& window) {
    auto* p = static_cast<Presenter*>(self);
    ++p->calls;
    p->front = front;
    p->window = window.x11Window;
    p->workRunsWhenCalled = p->work->runs;
    if (!p->answer) return false;
    ClearSurfacePendingWork(p->work->surface, p->work);
    return p->shown->Pend();
  }
};

constexpr unsigned long kOfferedX11Window = 0x1400007;

// A pixel as a reader sees it: through Lock, which runs pending work first.
DWORD LockedPixel(IDirectDrawSurface7* surface, DWORD x, DWORD y) {
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return 0;
  const DWORD value = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(d.lpSurface) + std::ptrdiff_t(y) * d.lPitch)[x];
  surface->Unlock(nullptr);
  return value;
}

TEST_F(PendingWorkFlipTest, APresenterThatShowsTheFrameTakesThePlaceOfReadBackAndPresent) {
  IDirectDrawSurface7 *front = nullptr, *back = nullptr;
  OpenFullScreen(64, 48, 32, &front, &back);
  ASSERT_EQ(Fill(front, 0x00ABCDEF), DD_OK);
  display_.OfferNativeWindow(TestWindow(), kOfferedX11Window);
  Painter drawing{back}, shown{front};
  Presenter presenter{&drawing, &shown};
  ASSERT_TRUE(SetSurfacePresenter(back, &Presenter::Present, &presenter));
  ASSERT_TRUE(drawing.Pend());
  const DWORD presents = display_.PresentCount();

  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(presenter.calls, 1);
  EXPECT_EQ(presenter.front, front);
  EXPECT_EQ(presenter.window, kOfferedX11Window) << "the window the host offers for the exclusive owner's";
  EXPECT_EQ(presenter.workRunsWhenCalled, 0) << "asked before the read-back";
  EXPECT_EQ(drawing.runs, 0) << "the work it dropped is not run";
  EXPECT_EQ(display_.PresentCount(), presents) << "no copy through the host";
  EXPECT_EQ(display_.NativePresentCount(), 1u) << "the host is told, for its pacing";
  EXPECT_EQ(PixelAt(back, 5, 5), 0x00ABCDEFu) << "the memory still changes places";
  // A second presented Flip leaves the presenter's work on the front alone:
  // run by every Flip, it would be a read-back per frame.
  ASSERT_TRUE(drawing.Pend());
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(presenter.calls, 2);
  EXPECT_EQ(shown.runs, 0);
  EXPECT_EQ(LockedPixel(front, 5, 5), kMarker) << "a reader of the front gets what the presenter's work gives";
  EXPECT_EQ(shown.runs, 1);

  // Refused, it leaves the Flip as it was: read-back, then Present.
  presenter.answer = false;
  ASSERT_TRUE(drawing.Pend());
  const DWORD beforeRefused = display_.PresentCount();  // the painters' own Unlocks of the primary present too
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(presenter.calls, 3);
  EXPECT_EQ(drawing.runs, 1);
  EXPECT_EQ(display_.PresentCount(), beforeRefused + 1);
  EXPECT_EQ(display_.ScreenPixel(10, 10), kMarker);
  EXPECT_EQ(display_.NativePresentCount(), 2u);

  ClearSurfacePresenter(back, &drawing);  // another context's: the presenter stays
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(presenter.calls, 4);
  ClearSurfacePresenter(back, &presenter);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(presenter.calls, 4) << "forgotten";
  front->Release();
  back->Release();
}

// Where the host offers no window, or the Flip is refused, the presenter is
// never asked, and the work still runs as before.
TEST_F(PendingWorkFlipTest, APresenterIsNotAskedWithoutAWindowOrWhenTheFlipIsRefused) {
  IDirectDrawSurface7 *front = nullptr, *back = nullptr;
  OpenFullScreen(64, 48, 32, &front, &back);
  Painter drawing{back}, shown{front};
  Presenter presenter{&drawing, &shown};
  ASSERT_TRUE(SetSurfacePresenter(back, &Presenter::Present, &presenter));
  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof locked;
  struct Case {
    const char* what;
    HWND offered;
    HRESULT flip;
  };
  const Case cases[] = {
      {"no window offered", nullptr, DD_OK},
      {"another window offered", TestWindow(0x5B00), DD_OK},
      {"the display taken", TestWindow(), DDERR_SURFACELOST},
      {"the front locked", TestWindow(), DDERR_SURFACEBUSY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    display_.OfferNativeWindow(c.offered, c.offered ? kOfferedX11Window : 0);
    if (c.flip == DDERR_SURFACELOST) display_.TakeDisplay();
    ASSERT_TRUE(drawing.Pend());
    if (c.flip == DDERR_SURFACEBUSY) {
      ASSERT_EQ(front->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    }
    const int runs = drawing.runs;
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), c.flip);
    EXPECT_EQ(presenter.calls, 0);
    EXPECT_EQ(drawing.runs, runs + 1) << "a refused Flip runs the work too";
    if (c.flip == DDERR_SURFACEBUSY) front->Unlock(nullptr);
    if (c.flip == DDERR_SURFACELOST) {
      display_.GiveBackDisplay();
      ASSERT_EQ(dd_->RestoreAllSurfaces(), DD_OK);
    }
  }
  EXPECT_EQ(display_.NativePresentCount(), 0u);
  front->Release();
  back->Release();
}

// A neighbour that lost its copy of a surface until told it was restored.
struct Neighbour {
  bool lost = false;
  int restores = 0;
  static bool Lost(void* self) { return static_cast<Neighbour*>(self)->lost; }
  static void Restored(void* self) {
    auto* n = static_cast<Neighbour*>(self);
    n->lost = false;
    ++n->restores;
  }
  SurfaceLoss Hook() { return SurfaceLoss{&Lost, &Restored, this}; }
};

TEST_F(PendingWorkFlipTest, ANeighboursLossLosesTheChainUntilRestoreTellsIt) {
  IDirectDrawSurface7 *front = nullptr, *back = nullptr;
  OpenFullScreen(64, 48, 32, &front, &back);
  IDirectDrawSurface7* plain = Create(DescribeOf(PixelFormatId::X8R8G8B8, kSide, kSide));
  Neighbour neighbour;
  ASSERT_TRUE(SetSurfaceLoss(back, neighbour.Hook()));
  EXPECT_FALSE(SetSurfaceLoss(back, SurfaceLoss{&Neighbour::Lost, nullptr, &neighbour})) << "both hooks wanted";
  ASSERT_EQ(front->IsLost(), DD_OK);

  neighbour.lost = true;
  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof locked;
  EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(front->IsLost(), DDERR_SURFACELOST) << "the chain is lost whole";
  EXPECT_EQ(back->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
  EXPECT_EQ(plain->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  SurfaceMemory memory{};
  ASSERT_TRUE(GetSurfaceMemory(back, memory));
  EXPECT_TRUE(memory.lost);
  EXPECT_EQ(memory.bits, nullptr);
  EXPECT_EQ(plain->IsLost(), DD_OK) << "another surface of the object";

  // Not told while the display is taken and the memory cannot come back.
  display_.TakeDisplay();
  EXPECT_NE(back->Restore(), DD_OK);
  EXPECT_EQ(neighbour.restores, 0);
  display_.GiveBackDisplay();
  ASSERT_EQ(dd_->RestoreAllSurfaces(), DD_OK);
  EXPECT_EQ(neighbour.restores, 1) << "once for the chain, though both its surfaces are restored";
  EXPECT_EQ(front->IsLost(), DD_OK);
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);

  ClearSurfaceLoss(back, &memory);  // another context's: the hook stays
  neighbour.lost = true;
  EXPECT_EQ(front->IsLost(), DDERR_SURFACELOST);
  ClearSurfaceLoss(back, &neighbour);
  EXPECT_EQ(front->IsLost(), DD_OK);
  plain->Release();
  front->Release();
  back->Release();
}
