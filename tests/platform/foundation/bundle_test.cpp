#include "platform/foundation/bundle.h"

#include <string>
#include <vector>

#include "platform/foundation/plist.h"
#include "tests/platform/foundation/sandbox_fixture.h"

using foundation::Bundle;
using foundation::Value;

namespace {

std::string png(std::uint32_t width, std::uint32_t height) {
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (const std::uint32_t n : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(n >> shift & 0xff);
  }
  return bytes + std::string("\x08\x06\0\0\0", 5);
}

std::string jpeg(std::uint16_t width, std::uint16_t height) {
  std::string bytes("\xff\xd8", 2);
  bytes += std::string("\xff\xe0\x00\x06JFIF", 8);  // An APP0 segment to skip.
  bytes += std::string("\xff\xff", 2);              // A fill byte.
  bytes += std::string("\xff\xc2\x00\x11\x08", 5);  // Progressive start of frame.
  bytes += static_cast<char>(height >> 8);
  bytes += static_cast<char>(height & 0xff);
  bytes += static_cast<char>(width >> 8);
  bytes += static_cast<char>(width & 0xff);
  return bytes + std::string(10, '\0');
}

class Bundles : public Sandbox {};

TEST_F(Bundles, ReadsItsInformationList) {
  installBundleInfo(foundation::plist::write(
      Value{{"CFBundleShortVersionString", "2.0.1"}, {"CFBundleName", "Velqo"}, {"CFBundleIdentifier", "com.velqo.app"}}));
  EXPECT_EQ(Bundle::main().shortVersion(), "2.0.1");
  EXPECT_EQ(Bundle::main().name(), "Velqo");
  EXPECT_EQ(Bundle::main().identifier(), "com.velqo.app");
  EXPECT_EQ(Bundle::main().path(), bundleDir());
}

TEST_F(Bundles, WithoutInformationEverythingIsEmpty) {
  EXPECT_EQ(Bundle::main().shortVersion(), "");
  EXPECT_TRUE(Bundle::main().info().is_object());
  Bundle::setMainRoot(root_ + "/nowhere");
  EXPECT_EQ(Bundle::main().name(), "");
  EXPECT_EQ(Bundle::main().pathForResource("CustomTabBarList", "plist"), "");
}

TEST_F(Bundles, FindsResourcesAndReadsPropertyLists) {
  const Value tabs = Value::array({Value{{"controllerName", "HomeVC"}, {"imageName", "tab_home"}}});
  writeBundleFile("CustomTabBarList.plist", foundation::plist::write(tabs));
  writeBundleFile("ring.wav", "RIFF");
  writeBundleFile("broken.plist", "<plist><dict>");
  const Bundle& bundle = Bundle::main();
  EXPECT_EQ(bundle.pathForResource("ring", "wav"), bundleDir() + "/ring.wav");
  EXPECT_EQ(bundle.pathForResource("ring.wav", ""), bundleDir() + "/ring.wav");
  EXPECT_EQ(bundle.pathForResource("busy", "wav"), "");
  EXPECT_EQ(bundle.plistResource("CustomTabBarList"), tabs);
  EXPECT_TRUE(bundle.plistResource("broken").is_null());
  EXPECT_TRUE(bundle.plistResource("missing").is_null());
}

TEST_F(Bundles, NestedBundleByPath) {
  writeBundleFile("KRTSDKBundle.bundle/ServerAddr.xml", "<ServerAddr/>");
  const auto sdk = Bundle::at(Bundle::main().pathForResource("KRTSDKBundle", "bundle"));
  ASSERT_TRUE(sdk);
  EXPECT_EQ(sdk->pathForResource("ServerAddr", "xml"), bundleDir() + "/KRTSDKBundle.bundle/ServerAddr.xml");
  EXPECT_FALSE(Bundle::at(bundleDir() + "/Missing.bundle"));
  EXPECT_FALSE(Bundle::at(""));
}

TEST_F(Bundles, ImageSizesFromRegistrationManifestOrHeaders) {
  writeBundleFile("images.json",
                  R"({"logo": {"width": 60, "height": 40, "scale": 2}, "X": {"width": 10, "height": 12},
                      "shade": {"width": 20, "height": 10, "scale": 2}})");
  writeBundleFile("shade@2x.png", png(8, 8));
  writeBundleFile("tab_home@2x.png", png(50, 98));
  writeBundleFile("gift.png", png(30, 20));
  writeBundleFile("photo.jpg", jpeg(640, 480));
  writeBundleFile("bad.png", "not an image");
  Bundle& bundle = Bundle::main();
  bundle.registerImage("refresh", 22, 22, 2);
  struct Case {
    const char* name;
    double width, height, scale;
    std::string path;
  };
  const Case cases[] = {
      {"refresh", 22, 22, 2, ""},
      {"logo", 60, 40, 2, ""},
      {"logo.png", 60, 40, 2, ""},
      {"X", 10, 12, 1, ""},
      // A listed image keeps the list's size and takes its pixels from its file.
      {"shade", 20, 10, 2, bundleDir() + "/shade@2x.png"},
      {"tab_home", 25, 49, 2, bundleDir() + "/tab_home@2x.png"},
      {"tab_home.png", 25, 49, 2, bundleDir() + "/tab_home@2x.png"},
      {"gift", 30, 20, 1, bundleDir() + "/gift.png"},
      {"photo", 640, 480, 1, bundleDir() + "/photo.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = bundle.imageInfo(c.name);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_EQ(info->scale, c.scale);
    EXPECT_EQ(info->path, c.path);
  }
  for (const char* missing : {"bad", "nothing", "", "gift.jpg"}) {
    EXPECT_FALSE(bundle.imageInfo(missing)) << missing;
  }
}

TEST_F(Bundles, TheImagesAskedForAndNotFoundAreKeptOnceEach) {
  writeBundleFile("images.json", R"({"logo": {"width": 60, "height": 40, "scale": 2}})");
  Bundle& bundle = Bundle::main();
  for (const char* name : {"logo", "gift_2", "logo.png", "gift_2.png", "nothing", "gift_2", ""}) bundle.imageInfo(name);
  EXPECT_EQ(bundle.unknownImages(), (std::vector<std::string>{"gift_2", "nothing"}));
}

}  // namespace
