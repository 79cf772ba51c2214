#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>

#include "app/account/AccountClasses.h"
#include "app/calls/CallsClasses.h"
#include "app/chat/ChatClasses.h"
#include "app/discovery/DiscoveryClasses.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ShellClasses.h"
#include "app/shell/models/UserModel.h"
#include "platform/testing/harness.h"
#include "platform/ui/application.h"
#include "platform/ui/render/render.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace {

constexpr double kScale = 2;

// Drawing the logged-in root screen (the first tab and the tab bar) at the phone's scale, from
// the built bundle, pictures and all, as the app shows it. "stand_in_images" counts the
// pictures that were missing and drawn as grey boxes instead (none, when the bundle is whole).
void BM_RenderRootScreen(benchmark::State& state) {
  shell::registerClasses();
  chat::registerClasses();
  account::registerClasses();
  calls::registerClasses();
  discovery::registerClasses();
  testkit::Harness h({.bundleRoot = VELQO_APP_RESOURCES});
  UserModel::SaveLogIN(true);
  h.launch<AppDelegate>();
  h.becomeActive();
  h.runUntilIdle();
  auto window = ui::Application::shared().keyWindow();
  if (!window) {
    state.SkipWithError("the app shows no window");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ui::renderWindow(*window, kScale));
  state.counters["stand_in_images"] = static_cast<double>(ui::countStandInImages(*window));
}
BENCHMARK(BM_RenderRootScreen)->Unit(benchmark::kMillisecond);

// The baseline: filling a surface of the same size with cairo, and nothing else.
void BM_CairoFillOfTheScreensSize(benchmark::State& state) {
  const ui::Size size = ui::Screen::main().bounds().size;
  const int width = static_cast<int>(std::ceil(size.width * kScale));
  const int height = static_cast<int>(std::ceil(size.height * kScale));
  for (auto _ : state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
  }
}
BENCHMARK(BM_CairoFillOfTheScreensSize)->Unit(benchmark::kMillisecond);

}  // namespace
