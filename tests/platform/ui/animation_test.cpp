#include "platform/ui/animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "platform/ui/layer.h"
#include "platform/ui/view.h"

namespace {

using foundation::make;

struct StopRecorder : ui::AnimationDelegate {
  std::vector<std::string> events;
  void animationDidStart(ui::Animation& a) override { events.push_back("start " + a.keyPath); }
  void animationDidStop(ui::Animation& a, bool finished) override {
    events.push_back("stop " + a.keyPath + (finished ? " finished" : " cut"));
  }
};

class Animations : public ::testing::Test {
 protected:
  std::shared_ptr<ui::BasicAnimation> basic(const std::string& path, double duration) {
    auto animation = make<ui::BasicAnimation>(path);
    animation->duration = duration;
    animation->delegate = recorder;
    return animation;
  }

  testkit::Harness h;
  std::shared_ptr<StopRecorder> recorder = std::make_shared<StopRecorder>();
  std::shared_ptr<ui::Layer> layer = make<ui::Layer>();
};

TEST_F(Animations, EndOnTheClockAfterDelayRepeatsAndReversal) {
  const struct {
    const char* name;
    double duration;
    double delay;
    double repeats;
    bool reverses;
    double end;
  } cases[] = {
      {"default duration", 0, 0, 0, false, 0.25},
      {"own duration", 0.8, 0, 0, false, 0.8},
      {"delayed", 0.5, 0.2, 0, false, 0.7},
      {"repeated and reversed", 0.5, 0, 2, true, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto animation = basic("opacity", c.duration);
    animation->beginDelay = c.delay;
    animation->repeatCount = c.repeats;
    animation->autoreverses = c.reverses;
    layer->addAnimation(animation, "fade");
    h.advance(c.end - 0.01);
    EXPECT_EQ(layer->animationForKey("fade"), animation);
    h.advance(0.01);
    EXPECT_EQ(layer->animationForKey("fade"), nullptr);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start opacity", "stop opacity finished"}));
    recorder->events.clear();
  }
}

TEST_F(Animations, KeptAtTheEndOrCutShortOrEndless) {
  auto kept = basic("position", 0.8);
  kept->removedOnCompletion = false;
  kept->fillMode = ui::FillMode::Forwards;
  layer->addAnimation(kept, "buy");
  h.advance(1);
  EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"buy"})) << "kept after its end";
  layer->removeAnimation("buy");
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start position", "stop position finished"}))
      << "told once, at its end";

  recorder->events.clear();
  layer->addAnimation(basic("transform.scale", 1), "SHOW");
  layer->addAnimation(basic("transform", 1), "SHOW");  // replaces it
  auto endless = basic("transform.rotation", 1);
  endless->repeatCount = ui::Animation::kRepeatForever;
  layer->addAnimation(endless, "");
  h.advance(100);
  EXPECT_EQ(layer->animationKeys().size(), 1u) << "only the endless one is left";
  layer->removeAllAnimations();
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"start transform.scale", "stop transform.scale cut", "start transform",
                                      "start transform.rotation", "stop transform finished",
                                      "stop transform.rotation cut"}));
}

TEST_F(Animations, ALayerGoneBeforeTheEndTellsNobody) {
  layer->addAnimation(basic("opacity", 1), "fade");
  layer.reset();
  h.advance(2);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start opacity"}));
}

TEST_F(Animations, ViewAnimationsApplyAtOnceAndCompleteOnTheClock) {
  auto view = make<ui::View>(ui::Rect{0, 0, 10, 10});
  std::vector<double> doneAt;
  ui::View::animate(
      0.3, 0.1, ui::AnimationOptions::CurveEaseIn, [&] { view->setAlpha(0); },
      [&](bool finished) {
        EXPECT_TRUE(finished);
        doneAt.push_back(h.now() - testkit::Harness::kStart);
      });
  EXPECT_EQ(view->alpha(), 0) << "the model holds the final value at once";
  ui::View::animate(0.7, 0.2, ui::AnimationOptions::Repeat | ui::AnimationOptions::Autoreverse,
                    [&] { view->setTransform(ui::AffineTransform::identity()); }, [&](bool) { doneAt.push_back(-1); });
  h.advance(10);
  ASSERT_EQ(doneAt.size(), 1u) << "a repeating animation never completes";
  EXPECT_NEAR(doneAt[0], 0.4, 1e-6) << "seconds since 1970 carry about 1e-7 of rounding";

  const auto& records = h.animations();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].changed(*view, "alpha"));
  EXPECT_EQ(records[0].delay, 0.1);
  EXPECT_EQ(records[1].delay, 0.2);
  EXPECT_TRUE(ui::has(records[1].options, ui::AnimationOptions::Repeat));
}

}  // namespace
