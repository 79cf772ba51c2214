#pragma once

#include <string>

namespace ui {

namespace notify {
inline constexpr const char* kDeviceOrientationDidChange = "DeviceOrientationDidChangeNotification";
}

enum class UserInterfaceIdiom { Phone, Pad };
enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

// The phone the app runs on: an "iPhone" on system "iOS" version "8.0" held upright, unless a
// test says otherwise. Main thread only.
class Device {
 public:
  static Device& current();

  const std::string& systemName() const { return systemName_; }
  const std::string& systemVersion() const { return systemVersion_; }
  // The version read as a number ("8.0" is 8, "7.1.2" is 7.1).
  double systemVersionNumber() const;
  const std::string& model() const { return model_; }
  const std::string& name() const { return name_; }
  UserInterfaceIdiom userInterfaceIdiom() const { return UserInterfaceIdiom::Phone; }
  DeviceOrientation orientation() const { return orientation_; }
  // While on, the screen goes dark when something is near the proximity sensor (in calls).
  bool isProximityMonitoringEnabled() const { return proximityMonitoring_; }
  void setProximityMonitoringEnabled(bool enabled) { proximityMonitoring_ = enabled; }

  // Test side.
  void setSystemVersionForTest(std::string version) { systemVersion_ = std::move(version); }
  void setModelForTest(std::string model) { model_ = std::move(model); }
  void setNameForTest(std::string name) { name_ = std::move(name); }
  void resetForTest() { *this = Device(); }
  // Turns the phone: posts kDeviceOrientationDidChange when the orientation changes.
  void setOrientationForTest(DeviceOrientation orientation);

 private:
  std::string systemName_ = "iOS";
  std::string systemVersion_ = "8.0";
  std::string model_ = "iPhone";
  std::string name_ = "iPhone";
  DeviceOrientation orientation_ = DeviceOrientation::Portrait;
  bool proximityMonitoring_ = false;
};

}  // namespace ui
