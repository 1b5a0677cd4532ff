// frame_drawing_test.cpp: what DrawFrame tells the device, call by call, and
// which camera it sets for the next frame. Against the recording device: the
// order and the arguments are the behaviour here.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "arena/arena.h"
#include "arena_fixture.h"
#include "recording_device.h"
#include "scene/frame_drawing.h"
#include "scene/scene_math.h"
#include "scene/scene_meshes.h"
#include "scene_test_helpers.h"

namespace {

// [SECTION] Expected calls

DeviceCall ClearToBlack() {
  // The four numbers are the rectangle count, the flags, the colour and the stencil value. The
  // only flag is D3DCLEAR_TARGET, so a frame that also cleared a depth buffer would not match. The
  // depth argument is a float and goes into its own field.
  DeviceCall call{DeviceMethod::Clear, {0, D3DCLEAR_TARGET, 0x00000000, 0}};
  call.z = 1.0f;
  return call;
}
DeviceCall Begin() { return {DeviceMethod::BeginScene}; }
DeviceCall End() { return {DeviceMethod::EndScene}; }
DeviceCall NoTexture() { return {DeviceMethod::SetTexture, {0}, {nullptr}}; }

DeviceCall Transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix) {
  DeviceCall call{DeviceMethod::SetTransform, {static_cast<DWORD>(state)}};
  call.matrix = matrix;
  return call;
}

// A pure translation. With Direct3D's row vectors the offset stands in the fourth row, and the
// rest stays the identity, so a rotated or scaled object would not match.
DeviceCall World(float x, float y, float z) {
  D3DMATRIX m;
  BuildIdentityMatrix(m);
  m._41 = x, m._42 = y, m._43 = z;
  return Transform(D3DTRANSFORMSTATE_WORLD, m);
}

// The expected matrix comes from BuildViewMatrix itself, so a test that uses it checks which eye
// and target were chosen, not the matrix arithmetic. The check inside is an EXPECT because an
// ASSERT cannot be used in a function that returns a value.
D3DMATRIX ViewMatrix(D3DVECTOR eye, D3DVECTOR target) {
  D3DMATRIX m;
  EXPECT_EQ(BuildViewMatrix(m, eye, target, Vec(0, 1, 0)), S_OK);
  return m;
}
DeviceCall View(D3DVECTOR eye, D3DVECTOR target) { return Transform(D3DTRANSFORMSTATE_VIEW, ViewMatrix(eye, target)); }

D3DCOLORVALUE Colour(float r, float g, float b, float a) {
  D3DCOLORVALUE c;
  c.r = r, c.g = g, c.b = b, c.a = a;
  return c;
}

DeviceCall Material(D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient, D3DCOLORVALUE specular, float power) {
  DeviceCall call{DeviceMethod::SetMaterial};
  call.material.diffuse = diffuse;
  call.material.ambient = ambient;
  call.material.specular = specular;
  call.material.power = power;
  return call;
}
DeviceCall FloorMaterial() { return Material(Colour(1, 1, 1, 1), Colour(0, 0, 0, 0), Colour(0, 0, 0, 0), 0); }
DeviceCall BallMaterial() {
  return Material(Colour(1, 1, 1, 1), Colour(0.2f, 0.2f, 0.2f, 0.2f), Colour(1, 1, 1, 1), 1);
}
DeviceCall PaddleMaterial(float r, float g, float b) {
  return Material(Colour(r, g, b, 1), Colour(r, g, b, 1), Colour(0, 0, 0, 0), 0);
}

// The order of the fields matters to other code here: number[2] is the vertex count, number[3] the
// index count, and pointer[0] the vertex array, by which WorldsOfBallDraws recognises a ball.
DeviceCall Draw(const Mesh& mesh) {
  return {DeviceMethod::DrawIndexedPrimitive,
          {D3DPT_TRIANGLELIST, D3DFVF_VERTEX, mesh.vertexCount, mesh.indexCount, 0},
          {mesh.vertices, mesh.indices}};
}

const D3DVECTOR StaticEye = Vec(0, 60, -40);
const D3DVECTOR StaticTarget = Vec(0, 1, 0);
const D3DVECTOR PanningEye = Vec(0, 20, 0);

// The paddle part of every drawn frame, for paddles at p0..p3.
std::vector<DeviceCall> PaddleCalls(float p0, float p1, float p2, float p3) {
  // Paddles 0 and 1 slide along z at x = -50 and 50, paddles 2 and 3 along x at z = 50 and -50.
  // Arena positions become world positions by subtracting 50, so p0 = 20 puts the first paddle at
  // (-50, 0, -30).
  return {PaddleMaterial(1, 0, 0), World(-50, 0, p0 - 50), Draw(paddleMeshAlongZ),
          PaddleMaterial(0, 1, 0), World(50, 0, p1 - 50),  Draw(paddleMeshAlongZ),
          PaddleMaterial(0, 0, 1), World(p2 - 50, 0, 50),  Draw(paddleMeshAlongX),
          PaddleMaterial(1, 1, 0), World(p3 - 50, 0, -50), Draw(paddleMeshAlongX)};
}

// Collects the call directly before each ball draw, whatever it is. If something came between the
// world transform and the draw, that call would be collected instead and the comparison would
// fail. The loop starts at 1 so that i - 1 is a valid index.
std::vector<DeviceCall> WorldsOfBallDraws(const RecordingDevice& device) {
  std::vector<DeviceCall> worlds;
  for (std::size_t i = 1; i < device.calls.size(); ++i)
    if (device.calls[i].method == DeviceMethod::DrawIndexedPrimitive && device.calls[i].pointer[0] == ballMesh.vertices)
      worlds.push_back(device.calls[i - 1]);
  return worlds;
}

// Without any view call this returns the empty record, which then fails the comparison with an
// expected view.
DeviceCall LastViewCall(const RecordingDevice& device) {
  DeviceCall last{};
  for (const DeviceCall& call : device.calls)
    if (call.method == DeviceMethod::SetTransform && call.number[0] == D3DTRANSFORMSTATE_VIEW) last = call;
  return last;
}

class DrawFrameTest : public FreshArena {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because StartArena and SetPaddles then work on the arena
    // it has prepared.
    FreshArena::SetUp();
    ASSERT_EQ(StartArena(3, 1), S_OK);  // builds the meshes; the tests place balls and paddles themselves
    SetPaddles(20, 30, 40, 60);
  }
  RecordingDevice device;
};

// [SECTION] The frame's calls

TEST_F(DrawFrameTest, CallsInOrderFromClearToTheViewForTheNextFrame) {
  PlaceBall(0, 30, 40, 0.5f, 0.5f);        // drawn
  PlaceBall(1, -10, 50, 0.5f, 0.5f);       // on the bound: not drawn
  PlaceBall(2, -9.99f, 109.99f, 0.5f, 0.5f);  // just inside both bounds: drawn
  EXPECT_EQ(DrawFrame(&device), S_OK);

  // The ball material and the texture reset come once for all balls, and ball 1 leaves neither a
  // world transform nor a draw behind.
  std::vector<DeviceCall> expected = {ClearToBlack(), Begin(),
                                      FloorMaterial(), World(-50, -2, -50), Draw(floorMesh),
                                      BallMaterial(), NoTexture(),
                                      World(30.0f - 50, 0, 40.0f - 50), Draw(ballMesh),
                                      World(-9.99f - 50, 0, 109.99f - 50), Draw(ballMesh)};
  for (const DeviceCall& call : PaddleCalls(20, 30, 40, 60)) expected.push_back(call);
  // The view is set after the last draw, so this frame is still drawn with the view that was set
  // before it.
  expected.push_back(View(StaticEye, StaticTarget));
  expected.push_back(End());
  EXPECT_EQ(device.calls, expected);

  // Draw copies its counts from the mesh, so comparing calls alone would accept a mesh of any
  // size; these literals pin the sizes. In a triangle list three indices make one triangle: 4802
  // for the floor, 72 for a ball, 12 for a paddle.
  EXPECT_EQ(Draw(floorMesh).number[2], 2500u);  // the counts drawn are the meshes' own
  EXPECT_EQ(Draw(floorMesh).number[3], 14406u);
  EXPECT_EQ(Draw(ballMesh).number[2], 38u);
  EXPECT_EQ(Draw(ballMesh).number[3], 216u);
  EXPECT_EQ(Draw(paddleMeshAlongX).number[3], 36u);
  EXPECT_EQ(theArena.frameCounter, 1.0f);  // the frame was counted
}

TEST_F(DrawFrameTest, BallsShownOnlyStrictlyInsideMinusTenToOneHundredTen) {
  struct Case {
    float x, z;
    bool drawn;
  };
  const Case cases[] = {
      {-10.0f, 50.0f, false}, {110.0f, 50.0f, false}, {50.0f, -10.0f, false}, {50.0f, 110.0f, false},
      {-9.99f, 50.0f, true},  {109.99f, 50.0f, true}, {50.0f, -9.99f, true},  {50.0f, 109.99f, true},
      {-30.0f, 50.0f, false}, {50.0f, 50.0f, true},   {-11.0f, -11.0f, false}, {0.0f, 100.0f, true},
  };
  // One ball for each case, so a single frame tests them all.
  theArena.ballCount = static_cast<int>(std::size(cases));
  std::vector<DeviceCall> expected;
  for (int i = 0; i < theArena.ballCount; ++i) {
    PlaceBall(i, cases[i].x, cases[i].z, 1, 1);
    // Expected in ball order, so the drawing order is checked along with the visibility. The last
    // case, (0, 100), gives the world offset (-50, 0, 50).
    if (cases[i].drawn) expected.push_back(World(cases[i].x - 50, 0, cases[i].z - 50));
  }
  DrawFrame(&device);
  EXPECT_EQ(WorldsOfBallDraws(device), expected);
}

TEST_F(DrawFrameTest, NoBallCountDrawsFloorAndPaddlesOnly) {
  for (int count : {0, -3}) {
    SCOPED_TRACE(count);
    // The device keeps adding to its list, so each pass must begin with an empty one.
    device.calls.clear();
    theArena.ballCount = count;
    theArena.staticView = 0;
    PlaceBall(0, 0, 0, 1, 1);  // the stored position the panning camera still aims at
    DrawFrame(&device);
    std::vector<DeviceCall> expected = {ClearToBlack(), Begin(), FloorMaterial(), World(-50, -2, -50), Draw(floorMesh),
                                        BallMaterial(), NoTexture()};
    for (const DeviceCall& call : PaddleCalls(20, 30, 40, 60)) expected.push_back(call);
    // Ball 0 at arena (0, 0) lies at world (-50, -50), and the camera aims 1 above the plane of
    // the balls.
    expected.push_back(View(PanningEye, Vec(-50, 1, -50)));
    expected.push_back(End());
    EXPECT_EQ(device.calls, expected);
  }
}

TEST_F(DrawFrameTest, FailedBeginSceneStillEndsTheSceneAndCountsNothing) {
  theArena.frameCounter = 999;       // this frame would be the 1000th ...
  PlaceBall(0, 130, 40, 0.5f, 0.5f);  // ... and bring this stray ball back
  for (HRESULT failure : {E_FAIL, DDERR_SURFACELOST, D3DERR_SCENE_IN_SCENE}) {
    device.calls.clear();
    device.beginSceneResult = failure;
    // DrawFrame reports success although BeginScene failed.
    EXPECT_EQ(DrawFrame(&device), S_OK);
    EXPECT_EQ(device.calls, (std::vector<DeviceCall>{ClearToBlack(), Begin(), End()}));
    // The counter and the ball are left alone, so the next failure code starts from the same state
    // without being set up again.
    EXPECT_EQ(theArena.frameCounter, 999.0f);
    EXPECT_EQ(theArena.ballX[0], 130.0f);
  }
}

// [SECTION] Cameras

TEST_F(DrawFrameTest, CameraFromTheViewFlagAndBallZero) {
  struct Case {
    int staticView;
    float ballX, ballZ;
    D3DVECTOR eye, target;
  };
  // The panning target is ball 0 less 50 on both axes: (30, 80) gives (-20, 1, 30). The few frames
  // drawn here stay far from the 1000th, so the stray ball in the last case is not brought back.
  const Case cases[] = {
      {1, 10, 90, StaticEye, StaticTarget},  // the static view ignores the balls
      {1, 70, 20, StaticEye, StaticTarget},
      {-2, 70, 20, StaticEye, StaticTarget},  // any non-zero flag
      {0, 30, 80, PanningEye, Vec(-20, 1, 30)},
      {0, 120, -5, PanningEye, Vec(70, 1, -55)},  // a ball out of sight is still followed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.staticView << " ball " << c.ballX << "," << c.ballZ);
    device.calls.clear();
    theArena.staticView = c.staticView;
    PlaceBall(0, c.ballX, c.ballZ, 0.5f, 0.5f);
    DrawFrame(&device);
    // Without this check, size() - 2 would wrap around for a list of fewer than two calls and
    // index far outside it.
    ASSERT_GE(device.calls.size(), 2u);
    EXPECT_EQ(device.calls[device.calls.size() - 2], View(c.eye, c.target));  // the last call before EndScene
  }
}

TEST_F(DrawFrameTest, PanningStraightDownTakesUpFromTheSecondFallback) {
  theArena.staticView = 0;
  // Arena (50, 50) is the world's centre, so the view runs parallel to the up vector (0, 1, 0),
  // which then cannot be used.
  PlaceBall(0, 50, 50, 0.5f, 0.5f);  // right below the eye
  DrawFrame(&device);
  const D3DMATRIX view = LastViewCall(device).matrix;
  // Columns: X = Y x Z = (1, 0, 0), Y = (0, 0, 1), Z = (0, -1, 0) (looking
  // straight down); the eye 20 above the floor's centre lies 20 along Z.
  const float expected[16] = {1, 0, 0, 0,  0, 0, -1, 0,  0, 1, 0, 0,  0, 0, 20, 1};
  // Reads the matrix as 16 consecutive floats, row by row, in the order of the literal above.
  // These numbers do not come from BuildViewMatrix, unlike the other expected views.
  const float* actual = &view._11;
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "element " << i;
}

TEST_F(DrawFrameTest, PanningAimsAtBallZeroBeforeTheRecoveryMovesIt) {
  theArena.staticView = 0;
  // Makes this the 1000th frame, the one in which stray balls are recovered and the counter goes
  // back to 0.
  theArena.frameCounter = 999;
  PlaceBall(0, 120, 30, 0.75f, -0.5f);  // stray: back to the centre in this frame
  PlaceBall(1, 40, 40, 1, 1);
  PlaceBall(2, 60, 60, 1, 1);
  DrawFrame(&device);
  // The target is still the old position, (120 - 50, 1, 30 - 50), although the ball is already at
  // the centre when DrawFrame returns.
  EXPECT_EQ(LastViewCall(device), View(PanningEye, Vec(70, 1, -20)));
  EXPECT_EQ(theArena.ballX[0], 50.0f);
  EXPECT_EQ(theArena.ballZ[0], 50.0f);
  EXPECT_EQ(theArena.frameCounter, 0.0f);

  // The next frame, one step later, follows the ball from the centre.
  device.calls.clear();
  ASSERT_EQ(StepArena(&device), S_OK);
  DrawFrame(&device);
  // The step adds the speed given to PlaceBall, (0.75, -0.5), to the centre (50, 50), so the
  // recovery moved the ball but kept its speed.
  EXPECT_EQ(LastViewCall(device), View(PanningEye, Vec(50.75f - 50, 1, 49.5f - 50)));
}

}  // namespace
