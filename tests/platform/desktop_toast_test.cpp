// Toasts on screen: the text, over everything, gone after their time, one at a time.
#include "platform/desktop_toast.h"

#include <gtest/gtest.h>

#include "engine/components.h"
#include "support/harness.h"

namespace qm {
namespace {

TEST(DesktopToast, ShowsItsTextOverEverythingForItsTime) {
  qmtest::Harness h;
  DesktopToast toast;
  toast.Show("Successful purchase 500 coins!", 3, kToastGreen);
  h.Frames(1);
  EXPECT_EQ(h.Text("Toast/Strip/Text"), "Successful purchase 500 coins!");
  EXPECT_EQ(h.Sorting("Toast/Strip/Text"), DesktopToast::kSortingOrder);
  EXPECT_EQ(h.Find("Toast/Strip")->Get<eng::Image>()->color, kToastGreen);
  EXPECT_TRUE(h.Log().Contains("toast: Successful purchase 500 coins!"));
  h.Engine().GetTime().SetTimeScale(0);  // a paused game still counts the toast down
  h.Seconds(2.9);
  EXPECT_TRUE(h.Exists("Toast"));
  EXPECT_LT(h.Find("Toast")->Get<eng::CanvasGroup>()->alpha, 1.0f) << "fading out";
  h.Seconds(0.2);
  EXPECT_FALSE(h.Exists("Toast"));
}

TEST(DesktopToast, DrawnByTheCameraThatDrawsLast) {
  qmtest::Harness h;
  for (float depth : {5.0f, 40.0f, 10.0f}) h.World().CreateNode("Camera")->Add<eng::Camera>()->depth = depth;
  DesktopToast toast;
  toast.Show("over everything", 3, kToastGreen);
  eng::Camera* camera = h.Find("Toast")->Get<eng::Canvas>()->camera;
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->depth, 40.0f);
}

TEST(DesktopToast, ANewToastReplacesTheOneOnScreen) {
  qmtest::Harness h;
  DesktopToast toast;
  toast.Show("first", 3, kToastGreen);
  h.Frames(1);
  toast.Show("second", 3, kToastGreen);
  h.Frames(1);
  EXPECT_EQ(h.Text("Toast/Strip/Text"), "second");
  int toasts = 0;
  for (size_t i = 0; i < h.World().RootCount(); ++i)
    if (h.World().Root(i)->Name() == "Toast" && !h.World().Root(i)->IsDestroyed()) ++toasts;
  EXPECT_EQ(toasts, 1);
}

}  // namespace
}  // namespace qm
