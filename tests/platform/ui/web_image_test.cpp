#include "platform/ui/web_image.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/files.h"
#include "platform/net/image_loader.h"
#include "platform/testing/harness.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"

namespace {

using foundation::make;

std::string pngOf(double width, double height) {
  return ui::Image::filled(ui::Color::red(), {width, height})->pngData();
}

class WebPictures : public ::testing::Test {
 protected:
  // Answers the oldest fetch of the address with a picture of that size.
  bool answer(const std::string& url, double width, double height) {
    auto call = h.http().expect(url);
    if (!call) return false;
    call.respond(200, {{"Content-Type", "image/png"}}, pngOf(width, height));
    h.runUntilIdle();
    return true;
  }

  testkit::Harness h;
  std::shared_ptr<ui::Image> placeholder = ui::Image::filled(ui::Color::white(), {8, 8});
};

TEST_F(WebPictures, ThePlaceholderShowsUntilThePictureArrives) {
  auto view = make<ui::ImageView>();
  std::shared_ptr<ui::Image> delivered;
  int calls = 0;
  ui::WebImage::setImage(*view, "http://img.velqo.cn/a.png", placeholder, [&](const auto& image) {
    delivered = image;
    ++calls;
  });
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(ui::WebImage::url(*view), "http://img.velqo.cn/a.png");
  ASSERT_TRUE(answer("http://img.velqo.cn/a.png", 30, 20));
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->size(), (ui::Size{30, 20}));
  EXPECT_EQ(delivered, view->image());
  EXPECT_EQ(calls, 1);

  auto again = make<ui::ImageView>();
  ui::WebImage::setImage(*again, "http://img.velqo.cn/a.png", placeholder);
  ASSERT_TRUE(again->image()) << "a picture fetched before shows at once";
  EXPECT_EQ(again->image()->size(), (ui::Size{30, 20}));
  EXPECT_EQ(h.http().requests().size(), 1u);
}

TEST_F(WebPictures, ANewAddressWinsOverTheOldOne) {
  auto button = make<ui::Button>();
  ui::WebImage::setBackgroundImage(*button, "https://img.velqo.cn/old.png", placeholder);
  ui::WebImage::setBackgroundImage(*button, "https://img.velqo.cn/new.png", placeholder);
  ASSERT_TRUE(answer("https://img.velqo.cn/new.png", 40, 40));
  ASSERT_TRUE(answer("https://img.velqo.cn/old.png", 10, 10));
  ASSERT_TRUE(button->backgroundImage());
  EXPECT_EQ(button->backgroundImage()->size(), (ui::Size{40, 40}));
}

TEST_F(WebPictures, WhatDoesNotArriveLeavesThePlaceholder) {
  struct Case {
    const char* name;
    const char* url;
    int status;  // 0: nothing is fetched
    std::string body;
  };
  const Case cases[] = {
      {"not found", "http://img.velqo.cn/missing.png", 404, pngOf(5, 5)},
      {"not a picture", "http://img.velqo.cn/page.png", 200, "<html></html>"},
      {"a local file is not fetched", "file:///etc/passwd", 0, ""},
      {"neither is another scheme", "ftp://img.velqo.cn/a.png", 0, ""},
      {"no address", "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = make<ui::ImageView>();
    bool called = false;
    ui::WebImage::setImage(*view, c.url, placeholder, [&](const auto& image) {
      called = true;
      EXPECT_FALSE(image);
    });
    if (c.status != 0) {
      auto call = h.http().expect(c.url);
      ASSERT_TRUE(call);
      call.respond(c.status, {}, c.body);
    }
    h.runUntilIdle();
    EXPECT_TRUE(called);
    EXPECT_EQ(view->image(), placeholder);
  }
  EXPECT_EQ(h.http().requests().size(), 2u);
}

TEST_F(WebPictures, AViewReleasedMeanwhileIsLeftAlone) {
  auto view = make<ui::ImageView>();
  bool called = false;
  ui::WebImage::setImage(*view, "http://img.velqo.cn/b.png", placeholder, [&](const auto&) { called = true; });
  view.reset();
  ASSERT_TRUE(answer("http://img.velqo.cn/b.png", 4, 4));
  EXPECT_FALSE(called);
  EXPECT_TRUE(net::ImageLoader::shared()->cached("http://img.velqo.cn/b.png"));
}

TEST_F(WebPictures, TheMemoryKeepsTheNewestWithinItsLimit) {
  auto loader = net::ImageLoader::shared();
  const std::string third(net::ImageLoader::kMemoryLimit / 3 + 1, 'x');
  for (const char* url : {"http://h/1", "http://h/2", "http://h/3"}) {
    loader->load(url, {});
    h.http().expect(url).respond(200, {}, third);
  }
  h.runUntilIdle();
  EXPECT_FALSE(loader->cached("http://h/1"));
  EXPECT_TRUE(loader->cached("http://h/2"));
  EXPECT_TRUE(loader->cached("http://h/3"));
  EXPECT_LE(loader->memorySize(), net::ImageLoader::kMemoryLimit);

  loader->load("http://h/huge", {});
  h.http().expect("http://h/huge").respond(200, {}, std::string(net::ImageLoader::kMemoryLimit + 1, 'x'));
  h.runUntilIdle();
  EXPECT_FALSE(loader->cached("http://h/huge"));
  EXPECT_TRUE(loader->cached("http://h/3"));
}

TEST_F(WebPictures, ANextRunReadsWhatAnEarlierOneFetchedFromTheDisk) {
  const std::string url = "http://img.velqo.cn/c.png";
  net::ImageLoader::shared()->load(url, {});
  ASSERT_TRUE(answer(url, 6, 6));

  // Counts fetches of the address and tells what one load of a new loader (a new run) delivers.
  auto loadInANewRun = [&] {
    auto loader = std::make_shared<net::ImageLoader>();
    net::ImageLoader::Data delivered;
    loader->load(url, [&](net::ImageLoader::Data data, const auto&) { delivered = data; });
    h.runUntilIdle();
    if (auto call = h.http().expect(url)) {
      call.respond(200, {}, pngOf(6, 6));
      h.runUntilIdle();
    }
    EXPECT_TRUE(delivered);
    return delivered;
  };
  auto fromDisk = loadInANewRun();
  ASSERT_TRUE(fromDisk);
  EXPECT_EQ(*fromDisk, pngOf(6, 6));
  EXPECT_EQ(h.http().requests().size(), 1u) << "read from the disk, not fetched again";

  net::ImageLoader::clearDisk();
  loadInANewRun();
  EXPECT_EQ(h.http().requests().size(), 2u) << "a cleared cache fetches again";

  for (const auto& entry : std::filesystem::directory_iterator(net::ImageLoader::diskFolder())) {
    ASSERT_TRUE(foundation::files::writeAtomic(entry.path().string(), ""));
  }
  loadInANewRun();
  EXPECT_EQ(h.http().requests().size(), 3u) << "an empty file is no picture";
}

}  // namespace
